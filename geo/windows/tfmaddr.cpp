#include "geo/windows/tfmaddr.h"

namespace corvane {

TfmAddR::TfmAddR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddR"));
    setWindowTitle(QStringLiteral("Маршрут"));
}

}  // namespace corvane
