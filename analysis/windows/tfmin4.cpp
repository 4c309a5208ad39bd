#include "analysis/windows/tfmin4.h"

namespace corvane {

TfmIn4::TfmIn4(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIn4"));
    setWindowTitle(QStringLiteral("Диаграмма входа №4"));
}

}  // namespace corvane
