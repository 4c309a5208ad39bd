/*
 * Lets the user pick one of five download ranges and returns the pick as a DownloadChoice. The
 * radio buttons carry the tags 0 to 4 in a property; rb2Click uses the clicked tag to enable the
 * matching inputs, and choice turns the place of the checked button into the kind. ask runs the
 * dialog, and choice reads the widgets as they stand, so its result counts once ask has returned
 * true.
 */
#include "intake/windows/tfmselect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/daycount.h"

namespace corvane {

namespace {

// choiceButton writes the property under this key and the click handler reads it back. The two
// must agree: a property that is not found reads as 0, which is itself a valid choice.
const char kTag[] = "tag";

QRadioButton* choiceButton(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty(kTag, tag);
    return b;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

}  // namespace

TfmSelect::TfmSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelect"));
    setWindowTitle(QStringLiteral("Выбор интервала"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    rb1 = choiceButton(this, "rb1", QStringLiteral("Загрузить все НОВЫЕ данные"), 0);
    rb2 = choiceButton(this, "rb2", QStringLiteral("Загрузить данные за последние"), 1);
    rb3 = choiceButton(this, "rb3", QStringLiteral("Загрузить всю базу данных"), 2);
    rb4 = choiceButton(this, "rb4", QStringLiteral("Загрузить все новые данные по объекту:"), 3);
    rb5 = choiceButton(this, "rb5", QStringLiteral("Загрузить данные за период:"), 4);
    rb1->setChecked(true);

    spInterval = new QSpinBox(this);
    spInterval->setObjectName(QStringLiteral("spInterval"));
    spInterval->setRange(1, 1000);
    spInterval->setValue(10);
    cbObjects = new QComboBox(this);
    cbObjects->setObjectName(QStringLiteral("cbObjects"));
    cbObjects->setPlaceholderText(QStringLiteral("Выберите нужный объект"));
    cbObjects->setMinimumWidth(220);
    dtp1 = dateEdit(this, "dtp1");
    dtp2 = dateEdit(this, "dtp2");
    chSync = new QCheckBox(QStringLiteral("Выполнить синхронизацию объектов"), this);
    chSync->setObjectName(QStringLiteral("chSync"));
    chSync->setChecked(true);
    chLoadData = new QCheckBox(QStringLiteral("Скачать данные по объектам"), this);
    chLoadData->setObjectName(QStringLiteral("chLoadData"));
    chLoadData->setChecked(true);

    auto* box = new QVBoxLayout(this);
    box->addWidget(rb1);
    auto* days = new QHBoxLayout;
    days->addWidget(rb2);
    days->addWidget(spInterval);
    auto* lbDays = new QLabel(QStringLiteral("суток"), this);
    lbDays->setObjectName(QStringLiteral("lbDays"));
    days->addWidget(lbDays);
    days->addStretch(1);
    box->addLayout(days);
    box->addWidget(rb3);
    box->addWidget(rb4);
    box->addWidget(cbObjects);
    box->addWidget(rb5);
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtp1);
    dates->addWidget(dtp2);
    dates->addStretch(1);
    box->addLayout(dates);
    box->addWidget(chSync);
    box->addWidget(chLoadData);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);

    // clicked is not emitted by setChecked, so code that checks a button itself has to set the
    // inputs separately, as the disableExtras call below does for rb1.
    for (QRadioButton* b : {rb1, rb2, rb3, rb4, rb5})
        connect(b, &QRadioButton::clicked, this, [this, b] { rb2Click(b->property(kTag).toInt()); });
    // activated reports a choice made by the user, not a setCurrentIndex, so the reset to -1 in
    // rb2Click does not emit objectChosen.
    connect(cbObjects, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            emit objectChosen(index);
    });
    disableExtras();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Enables the inputs of one choice and disables those of the others: with tag 4 both dates are on
// while spInterval and cbObjects are off, and tags 0 and 2 need no input, so all four go off. A
// tag outside 0 to 4 leaves everything as it was.
void TfmSelect::rb2Click(int tag)
{
    if (tag < 0 || tag > 4)
        return;
    spInterval->setEnabled(tag == 1);
    cbObjects->setEnabled(tag == 3);
    // Each click on this choice drops the earlier object, even if the button was already checked,
    // so the placeholder shows until the user picks one.
    if (tag == 3)
        cbObjects->setCurrentIndex(-1);
    dtp1->setEnabled(tag == 4);
    dtp2->setEnabled(tag == 4);
}

void TfmSelect::disableExtras()
{
    for (QWidget* w : std::initializer_list<QWidget*>{spInterval, cbObjects, dtp1, dtp2})
        w->setEnabled(false);
}

// exec runs a nested event loop until the dialog closes, so objectChosen can arrive elsewhere
// while ask is still running.
bool TfmSelect::ask()
{
    return exec() == QDialog::Accepted;
}

// The days and both dates are filled whichever button is checked, disabled inputs included, so the
// kind decides which of them mean something.
DownloadChoice TfmSelect::choice(int* objectPosition) const
{
    DownloadChoice c;
    const QRadioButton* buttons[] = {rb1, rb2, rb3, rb4, rb5};
    // The array must keep the order of the tags and of DownloadChoiceKind, since the index is cast
    // directly: with rb4 checked, tag 3 gives DownloadChoiceKind(3).
    for (int tag = 0; tag < 5; ++tag)
        if (buttons[tag]->isChecked())
            c.kind = DownloadChoiceKind(tag);
    c.days = spInterval->value();
    const QDate d1 = dtp1->date();
    const QDate d2 = dtp2->date();
    c.date1 = EncodeDate(d1.year(), d1.month(), d1.day());
    c.date2 = EncodeDate(d2.year(), d2.month(), d2.day());
    c.sync = chSync->isChecked();
    c.loadData = chLoadData->isChecked();
    // A caller that needs no position may pass null. The position is -1 for the other kinds, and
    // also for this kind while no object is selected.
    if (objectPosition)
        *objectPosition = c.kind == DownloadChoiceKind::NewForObject ? cbObjects->currentIndex() : -1;
    return c;
}

void TfmSelect::syncDone()
{
    // Nothing else in this class changes the tick after construction, so it stays off at later
    // showings until the user sets it.
    chSync->setChecked(false);
}

void TfmSelect::checkNewData()
{
    rb1->setChecked(true);
}

void TfmSelect::showEvent(QShowEvent* event)
{
    // Undoes an untick left from an earlier showing; chSync is deliberately not touched here,
    // since syncDone controls it.
    chLoadData->setChecked(true);
    QDialog::showEvent(event);
}

}  // namespace corvane
