#include "monitor/windows/tfmspeeddiag.h"

namespace corvane {

TfmSpeedDiag::TfmSpeedDiag(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSpeedDiag"));
    setWindowTitle(QStringLiteral("Диаграмма скорости движения"));
}

}  // namespace corvane
