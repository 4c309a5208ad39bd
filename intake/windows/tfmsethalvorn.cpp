#include "intake/windows/tfmsethalvorn.h"

namespace corvane {

TfmSetHalvorn::TfmSetHalvorn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSetHalvorn"));
    setWindowTitle(QStringLiteral("Настройки Halvorn"));
}

}  // namespace corvane
