#include "monitor/windows/tfmschedulepoints2.h"

namespace corvane {

TfmSchedulePoints2::TfmSchedulePoints2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSchedulePoints2"));
    setWindowTitle(QStringLiteral("Промежуточная точка (остановка)"));
}

}  // namespace corvane
