/*
 * Lets the user settle when an object leaves its schedule, starting from a suggested moment.
 * setup() has to come first: it stores the base and runs suggest(), which fills the pickers, and
 * from then on a change of spTime runs suggest() again. The caller reads the outcome with
 * stopValue(), as a day count like the base.
 */
#include "monitor/windows/tfmstopschedule.h"

#include "monitor/windows/schedule_time_fields.h"
#include "shell/windows/dialog_buttons.h"
#include "monitor/schedule_run_plan.h"
#include "shell/daycount.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corvane {

TfmStopSchedule::TfmStopSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStopSchedule"));
    setWindowTitle(QStringLiteral("Снять объект с расписания"));
    auto* top = new QVBoxLayout(this);
    const ScheduleMomentFields moment
        = addScheduleMomentGrid(this, top, "lbStop", QStringLiteral("Время снятия с расписания:"),
                                QStringLiteral("Снимать с расписания по окончании всех рейсов через"));
    dtDate = moment.date;
    dtTime = moment.time;
    spTime = moment.minutes;
    std::tie(btOk, btCancel)
        = addDialogButtons(this, top, "btOk", QStringLiteral("OK"), "btCancel", QStringLiteral("Отмена"), false);
    connect(spTime, &QSpinBox::valueChanged, this, &TfmStopSchedule::suggest);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmStopSchedule::setup(double newBase, bool timesAllowed)
{
    if (newBase > 0)
        base = newBase;
    dtDate->setEnabled(timesAllowed);
    dtTime->setEnabled(timesAllowed);
    // Called directly because spTime sends valueChanged only when its own number changes, not when
    // the base does.
    suggest();
}

// Overwrites both pickers, so a stop corrected by hand gives way to the suggestion once spTime
// changes.
void TfmStopSchedule::suggest()
{
    const QDateTime v = fromDayCount(suggestedStop(base, spTime->value()));
    dtDate->setDate(v.date());
    dtTime->setTime(v.time());
}

double TfmStopSchedule::stopValue() const
{
    // Built as UTC, so no local zone or daylight-saving shift gets into the day count.
    return toDayCount(QDateTime(dtDate->date(), dtTime->time(), Qt::UTC));
}

}  // namespace corvane
