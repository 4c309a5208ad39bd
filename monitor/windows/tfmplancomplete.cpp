#include "monitor/windows/tfmplancomplete.h"

namespace corvane {

TfmPlanComplete::TfmPlanComplete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPlanComplete"));
    setWindowTitle(QStringLiteral("Завершить событие"));
}

}  // namespace corvane
