#include "monitor/windows/tfmplan.h"

namespace corvane {

TfmPlan::TfmPlan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPlan"));
    setWindowTitle(QStringLiteral("Календарь событий"));
}

}  // namespace corvane
