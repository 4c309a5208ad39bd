/*
 * Edits one service-plan item in a dialog. The caller fills the object list with setObjects, then
 * calls resetForAdd or showItem, since both work on the rows already there. The two check boxes
 * are the source of the item's conditions and also switch their fields on and off through
 * syncEnabled. The apply button checks the input before accepting, and value() builds the item
 * from the widgets.
 */
#include "monitor/windows/tfmaddplan.h"

#include "shell/daycount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

TfmAddPlan::TfmAddPlan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddPlan"));
    setWindowTitle(QStringLiteral("Событие"));
    auto* top = new QVBoxLayout(this);
    auto* objLabel = new QLabel(QStringLiteral("Объект:"), this);
    objLabel->setObjectName(QStringLiteral("lbObjects"));
    top->addWidget(objLabel);
    cbObjects = new QComboBox(this);
    cbObjects->setObjectName(QStringLiteral("cbObjects"));
    top->addWidget(cbObjects);
    auto* grid = new QGridLayout;
    chDate = new QCheckBox(QStringLiteral("Наступление события по дате:"), this);
    chDate->setObjectName(QStringLiteral("chDate"));
    dp = new QDateEdit(this);
    dp->setObjectName(QStringLiteral("dp"));
    dp->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dp->setCalendarPopup(true);
    chKm = new QCheckBox(QStringLiteral("Наступление события по пробегу:"), this);
    chKm->setObjectName(QStringLiteral("chKm"));
    edKm = new QLineEdit(this);
    edKm->setObjectName(QStringLiteral("edKm"));
    grid->addWidget(chDate, 0, 0);
    grid->addWidget(dp, 0, 1);
    grid->addWidget(chKm, 1, 0);
    grid->addWidget(edKm, 1, 1);
    top->addLayout(grid);
    auto* memoLabel = new QLabel(QStringLiteral("Описание события:"), this);
    memoLabel->setObjectName(QStringLiteral("lbMemo"));
    top->addWidget(memoLabel);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    top->addWidget(Memo, 1);
    auto* buttons = new QHBoxLayout;
    TeButton151 = new QPushButton(QStringLiteral("Применить"), this);
    TeButton151->setObjectName(QStringLiteral("TeButton151"));
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    buttons->addStretch();
    buttons->addWidget(TeButton151);
    buttons->addWidget(TeButton1);
    top->addLayout(buttons);

    connect(chDate, &QCheckBox::toggled, this, &TfmAddPlan::syncEnabled);
    connect(chKm, &QCheckBox::toggled, this, &TfmAddPlan::syncEnabled);
    connect(TeButton151, &QPushButton::clicked, this, [this] { TeButton151Click(); });
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::reject);
    syncEnabled();
}

// Also called directly after the boxes are set from code, because toggled is emitted only when a
// state really changes.
void TfmAddPlan::syncEnabled()
{
    dp->setEnabled(chDate->isChecked());
    edKm->setEnabled(chKm->isChecked());
}

void TfmAddPlan::setObjects(const QStringList& items)
{
    // Holds back the combo box's signals while its rows are replaced.
    const QSignalBlocker quiet(cbObjects);
    cbObjects->clear();
    cbObjects->addItems(items);
    // Filling an empty combo box selects its first row; this undoes it, so that an object has to
    // be chosen on purpose.
    cbObjects->setCurrentIndex(-1);
}

void TfmAddPlan::resetForAdd(double today)
{
    cbObjects->setCurrentIndex(-1);
    Memo->clear();
    chDate->setChecked(false);
    chKm->setChecked(false);
    edKm->clear();
    dp->setDate(fromDayCount(today).date());
    syncEnabled();
}

void TfmAddPlan::showItem(const PlanItem& item, double today)
{
    int row = -1;
    // The id is the text before the first colon, so "17: Van" matches object 17. If no row
    // matches, row stays -1 and the apply button refuses until an object is chosen.
    for (int i = 0; i < cbObjects->count(); ++i)
        if (cbObjects->itemText(i).section(u':', 0, 0).trimmed().toInt() == item.idObj)
            row = i;
    cbObjects->setCurrentIndex(row);
    Memo->setPlainText(item.descriptions);
    // Conditions are 1 for mileage, 2 for date, 3 for both and 0 for neither; value() encodes them
    // the same way.
    chKm->setChecked(item.conditions == 1 || item.conditions == 3);
    edKm->setText(QString::number(item.distances));
    chDate->setChecked(item.conditions == 2 || item.conditions == 3);
    // An item without a date condition carries 0 as its date, so the picker shows today instead.
    dp->setDate(fromDayCount(item.dates > 0 ? item.dates : today).date());
    syncEnabled();
}

PlanItem TfmAddPlan::value() const
{
    PlanItem p;
    p.idObj = cbObjects->currentText().section(u':', 0, 0).trimmed().toInt();
    p.descriptions = Memo->toPlainText();
    p.conditions = chKm->isChecked() ? (chDate->isChecked() ? 3 : 1) : (chDate->isChecked() ? 2 : 0);
    // The date is taken at midnight UTC and floored to a whole day count; without its tick it is
    // 0, whatever the picker shows.
    p.dates = chDate->isChecked() ? std::floor(toDayCount(QDateTime(dp->date(), QTime(0, 0), Qt::UTC))) : 0;
    bool ok = false;
    const qint64 km = edKm->text().trimmed().toLongLong(&ok);
    // An unticked box or a text that does not parse gives 0, so a leftover number in the disabled
    // field does not reach the item.
    p.distances = chKm->isChecked() && ok ? km : 0;
    return p;
}

bool TfmAddPlan::TeButton151Click()
{
    bool ok = false;
    const qint64 km = edKm->text().trimmed().toLongLong(&ok);
    // A bad mileage drops its condition but not the whole input: with "abc" and the date ticked,
    // the item is still accepted with condition 2. With no date ticked, the test below refuses it.
    if (chKm->isChecked() && (!ok || km <= 0)) {
        chKm->setChecked(false);
        syncEnabled();
    }
    if ((!chKm->isChecked() && !chDate->isChecked()) || cbObjects->currentIndex() < 0
        || Memo->toPlainText().isEmpty())
        return false;
    accept();
    return true;
}

}  // namespace corvane
