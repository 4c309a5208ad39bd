#include "geo/windows/tfmhatch.h"

namespace corvane {

TfmHatch::TfmHatch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmHatch"));
    setWindowTitle(QStringLiteral("Стиль заливки фигуры"));
}

}  // namespace corvane
