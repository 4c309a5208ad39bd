#include "geo/windows/tfmlroptions.h"

namespace corvane {

TfmLROptions::TfmLROptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLROptions"));
    setWindowTitle(QStringLiteral("Настройки"));
}

}  // namespace corvane
