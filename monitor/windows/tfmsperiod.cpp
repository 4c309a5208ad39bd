#include "monitor/windows/tfmsperiod.h"

namespace corvane {

TfmSPeriod::TfmSPeriod(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSPeriod"));
    setWindowTitle(QStringLiteral("Постановка/снятие объекта на расписание за период"));
}

}  // namespace corvane
