#include "monitor/windows/tfmstopschedule.h"

namespace corvane {

TfmStopSchedule::TfmStopSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStopSchedule"));
    setWindowTitle(QStringLiteral("Снять объект с расписания"));
}

}  // namespace corvane
