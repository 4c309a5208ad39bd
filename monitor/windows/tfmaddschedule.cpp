#include "monitor/windows/tfmaddschedule.h"

namespace corvane {

TfmAddSchedule::TfmAddSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddSchedule"));
    setWindowTitle(QStringLiteral("Расписание"));
}

}  // namespace corvane
