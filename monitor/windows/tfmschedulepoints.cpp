/*
 * Builds the timetable point dialog by adding a time editor and a no/yes choice to the form
 * inherited from SchedulePointDialog.
 */
#include "monitor/windows/tfmschedulepoints.h"

#include <QComboBox>
#include <QFormLayout>
#include <QTimeEdit>

namespace corvane {

TfmSchedulePoints::TfmSchedulePoints(QWidget* parent)
    : SchedulePointDialog("fmSchedulePoints", QStringLiteral("Точка расписания"), 128, parent)
{
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbEndRace = new QComboBox(this);
    cbEndRace->setObjectName(QStringLiteral("cbEndRace"));
    // The order sets the index: 0 is no, 1 is yes, and 0 is selected at first.
    cbEndRace->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
    form_->addRow(QStringLiteral("Время точки:"), dtpTime);
    form_->addRow(QStringLiteral("Окончание рейса:"), cbEndRace);
    addButtons();
}

}  // namespace corvane
