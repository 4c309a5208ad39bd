#include "monitor/windows/tfmaddplan.h"

namespace corvane {

TfmAddPlan::TfmAddPlan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddPlan"));
    setWindowTitle(QStringLiteral("Событие"));
}

}  // namespace corvane
