#include "analysis/windows/tfmfueldiagram.h"

namespace corvane {

TfmFuelDiagram::TfmFuelDiagram(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFuelDiagram"));
    setWindowTitle(QStringLiteral("Диаграмма уровня топлива"));
}

}  // namespace corvane
