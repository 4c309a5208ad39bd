#include "monitor/windows/tfmschedulegroup.h"

namespace corvane {

TfmScheduleGroup::TfmScheduleGroup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmScheduleGroup"));
    setWindowTitle(QStringLiteral("Справочник групп расписаний"));
}

}  // namespace corvane
