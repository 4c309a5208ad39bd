/*
 * Sets up the shared point dialog for an intermediate stop and adds its buttons.
 */
#include "monitor/windows/tfmschedulepoints2.h"

namespace corvane {

TfmSchedulePoints2::TfmSchedulePoints2(QWidget* parent)
    : SchedulePointDialog("fmSchedulePoints2", QStringLiteral("Промежуточная точка (остановка)"), 255, parent)
{
    addButtons();
}

}  // namespace corvane
