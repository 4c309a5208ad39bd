#include "intake/windows/tfmconnect_halvorn.h"

namespace corvane {

TfmConnect_halvorn::TfmConnect_halvorn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmConnect_halvorn"));
    setWindowTitle(QStringLiteral("Halvorn"));
}

}  // namespace corvane
