#include "monitor/windows/tfmschedulepoints.h"

namespace corvane {

TfmSchedulePoints::TfmSchedulePoints(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSchedulePoints"));
    setWindowTitle(QStringLiteral("Точка расписания"));
}

}  // namespace corvane
