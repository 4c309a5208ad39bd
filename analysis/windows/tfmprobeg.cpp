/*
 * Edits two odometer readings with their times and can have the second one recalculated from
 * stored data. The rules live in edit_; the dialog copies picker times into it with syncTimes,
 * passes on typed text and answers from store_, and writes the results back to the fields. Both
 * store reads are asynchronous, each with its own AwaitedAnswer, and both answers pass through
 * taken. The caller is expected to call setValues first and to read values() after the dialog was
 * accepted.
 */
#include "analysis/windows/tfmprobeg.h"

#include "shell/daycount.h"
#include "shell/numtext.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QTimeEdit* timeEdit(QWidget* parent, const char* name)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog an auto-default button is pressed by Enter; switched off, Enter in a reading
    // field does not reset, apply or close.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfmProbeg::TfmProbeg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmProbeg"));
    setWindowTitle(QStringLiteral("Пробег"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    grid->addWidget(label(this, "lbTime1", QStringLiteral("Пробег на время:")), 0, 0);
    dt1 = dateEdit(this, "dt1");
    tm1 = timeEdit(this, "tm1");
    grid->addWidget(dt1, 0, 1);
    grid->addWidget(tm1, 0, 2);
    grid->addWidget(label(this, "lbWas1", QStringLiteral("составил")), 0, 3);
    edPr1 = new QLineEdit(this);
    edPr1->setObjectName(QStringLiteral("edPr1"));
    grid->addWidget(edPr1, 0, 4);
    grid->addWidget(label(this, "lbKm1", QStringLiteral("километров")), 0, 5);

    grid->addWidget(label(this, "lbTime2", QStringLiteral("Пробег на момент\nпоследнего расчета:")), 1, 0);
    dt2 = dateEdit(this, "dt2");
    tm2 = timeEdit(this, "tm2");
    grid->addWidget(dt2, 1, 1);
    grid->addWidget(tm2, 1, 2);
    grid->addWidget(label(this, "lbIs2", QStringLiteral("составляет")), 1, 3);
    edPr2 = new QLineEdit(this);
    edPr2->setObjectName(QStringLiteral("edPr2"));
    grid->addWidget(edPr2, 1, 4);
    grid->addWidget(label(this, "lbKm2", QStringLiteral("километров")), 1, 5);

    grid->addWidget(label(this, "lbTime3", QStringLiteral("Дата последнего\nсообщения в базе:")), 2, 0);
    dt3 = dateEdit(this, "dt3");
    tm3 = timeEdit(this, "tm3");
    dt3->setReadOnly(true);
    // The third pair only displays the newest stored position, which endsRead fills in.
    tm3->setReadOnly(true);
    grid->addWidget(dt3, 2, 1);
    grid->addWidget(tm3, 2, 2);

    edpr3 = new QLabel(this);
    edpr3->setObjectName(QStringLiteral("edpr3"));
    QFont bold = edpr3->font();
    bold.setBold(true);
    edpr3->setFont(bold);
    layout->addWidget(edpr3);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    AdvGlowButton3 = button(this, "AdvGlowButton3", QStringLiteral("Сброс на \"0\""));
    btRecalculate = button(this, "btRecalculate", QStringLiteral("Пересчитать"));
    btApply = button(this, "btApply", QStringLiteral("Применить"));
    btClose = button(this, "btClose", QStringLiteral("Закрыть"));
    buttons->addWidget(AdvGlowButton3);
    buttons->addWidget(btRecalculate);
    buttons->addStretch();
    buttons->addWidget(btApply);
    buttons->addWidget(btClose);

    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(btRecalculate, &QPushButton::clicked, this, [this] { btRecalculateClick(); });
    recalcWait_.setControl(btRecalculate);
    connect(&store_, &OdometerStore::endsRead, this, &TfmProbeg::endsRead);
    connect(&store_, &OdometerStore::recalculated, this, &TfmProbeg::recalculated);
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    // Closing rejects the dialog, so the caller can tell it from btApply, which accepts.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // Only what the user types: the texts the dialog puts there itself do
    // not run the rule.
    connect(edPr2, &QLineEdit::textEdited, this, [this](const QString& t) { edPr2Change(t); });
}

void TfmProbeg::showTime(QDateEdit* date, QTimeEdit* time, double t)
{
    const QDateTime dt = fromDayCount(t);
    date->setDate(dt.date());
    time->setTime(dt.time());
}

// The inverse of showTime: the whole days of the date plus the time as a fraction of a day, so
// 18:00:00 adds 64800000 / 86400000 = 0.75.
double TfmProbeg::shownTime(const QDateEdit* date, const QTimeEdit* time)
{
    // Int(date) + (time - Int(time)).
    return toDayCount(QDateTime(date->date(), QTime(0, 0))) + time->time().msecsSinceStartOfDay() / 86400000.0;
}

void TfmProbeg::setValues(const OdometerValues& values)
{
    bool ok1 = false, ok2 = false;
    const double km1 = parseDouble(values.prkm1.trimmed(), &ok1);
    const double km2 = parseDouble(values.prkm2.trimmed(), &ok2);
    // A reading that does not parse counts as 0 in edit_, while its field below still shows the
    // text as given.
    edit_.start(values.prtm1, ok1 ? km1 : 0, values.prtm2, ok2 ? km2 : 0);
    showTime(dt1, tm1, values.prtm1);
    showTime(dt2, tm2, values.prtm2);
    edPr1->setText(values.prkm1);
    edPr2->setText(values.prkm2);
}

// Read from the fields, not from edit_, so whatever is to be returned must be on display first.
OdometerValues TfmProbeg::values() const
{
    return OdometerValues{shownTime(dt1, tm1), shownTime(dt2, tm2), edPr1->text(), edPr2->text()};
}

void TfmProbeg::syncTimes()
{
    edit_.setTimes(shownTime(dt1, tm1), shownTime(dt2, tm2));
}

void TfmProbeg::showStatus()
{
    // While the status is unknown the label keeps its last text, but the field and the button
    // still follow edit_.
    if (edit_.status() != OdometerEdit::Status::Unknown)
        edpr3->setText(edit_.statusText());
    edPr2->setEnabled(edit_.readingEditable());
    btRecalculate->setEnabled(edit_.canRecalculate());
}

void TfmProbeg::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfmProbeg::hideEvent(QHideEvent* event)
{
    // Closed: the reads awaited are not shown when they answer.
    if (!event->spontaneous()) {
        // Only for a real hide; when the window is merely minimised, the answers are still wanted.
        endsWait_.drop();
        recalcWait_.drop();
    }
    QDialog::hideEvent(event);
}

void TfmProbeg::FormShow()
{
    syncTimes();
    // Typing and recalculation stay locked until endsRead has the stored positions and showStatus
    // decides. Without a host, without a query or after a failed read they remain locked.
    edPr2->setEnabled(false);
    btRecalculate->setEnabled(false);
    if (!host_)
        return;
    const std::optional<MileageQuery> query = host_->odometerQuery();
    if (!query)
        return;
    // Kept for endsRead, which must convert the positions with the offset that belonged to this
    // query, although the answer arrives later.
    awaitedTz_ = query->tzOffset;
    endsWait_.await(store_.readEnds(host_->odometerConnection(), query->source, query->idObj));
}

// Shared gate for both answers: true only for the awaited ticket without an error. An outdated
// answer is dropped silently even if it carries an error; an error of the awaited one goes to the
// host.
bool TfmProbeg::taken(AwaitedAnswer& wait, quint64 ticket, const QString& error)
{
    if (!wait.take(ticket))
        return false;
    if (error.isEmpty())
        return true;
    if (host_)
        host_->odometerMessage(error);
    return false;
}

void TfmProbeg::endsRead(quint64 ticket, const PositionEnds& ends, const QString& error)
{
    if (!taken(endsWait_, ticket, error))
        return;
    if (!ends.any)
        return;  // the fields and the status keep what they showed
    edit_.positions(ends.oldest, ends.newest, awaitedTz_);
    // Read back from edit_, because the stored positions may have changed the first time there.
    showTime(dt1, tm1, edit_.prtm1());
    showTime(dt3, tm3, edit_.newest());
    // Comes last, since the status and the locks depend on the positions just taken in.
    showStatus();
}

void TfmProbeg::btRecalculateClick()
{
    if (!host_ || !edit_.canRecalculate())
        return;
    const std::optional<MileageQuery> query = host_->odometerQuery();
    if (!query)
        return;
    // The user may have changed the pickers since FormShow, and the recalculation works with the
    // times held in edit_.
    syncTimes();
    recalcWait_.await(store_.recalculate(host_->odometerConnection(), edit_.recalculation(*query)));
}

void TfmProbeg::recalculated(quint64 ticket, const probeg_result& r, const QString& error)
{
    if (!taken(recalcWait_, ticket, error))
        return;
    edit_.recalculated(r);
    // The recalculation replaces the second reading and its time on display; the first pair is
    // left as it is.
    edPr2->setText(NumText(edit_.prkm2()));
    showTime(dt2, tm2, edit_.prtm2());
    showStatus();
}

// Zeroes both readings but leaves the pickers alone. Nothing reaches the caller until btApply
// accepts the dialog.
void TfmProbeg::AdvGlowButton3Click()
{
    edit_.reset();
    edPr1->setText(QStringLiteral("0"));
    edPr2->setText(QStringLiteral("0"));
}

void TfmProbeg::edPr2Change(const QString& text)
{
    // Typing in the second field can change the first reading; its field is rewritten only when
    // edit_ reports that. The text being typed is not touched, so the cursor stays in place.
    if (edit_.typed(text))
        edPr1->setText(NumText(edit_.prkm1()));
}

void TfmProbeg::btApplyClick()
{
    QString why;
    // A refused pair leaves the dialog open with the fields unchanged, and the reason goes to the
    // host.
    if (!edit_.accept(edPr1->text(), edPr2->text(), &why)) {
        if (host_)
            host_->odometerMessage(why);
        return;
    }
    // Must come before accept(): values() takes the readings from these fields, so the caller gets
    // the numbers edit_ accepted and not the raw typing.
    edPr1->setText(NumText(edit_.prkm1()));
    edPr2->setText(NumText(edit_.prkm2()));
    accept();
}

}  // namespace corvane
