#include "analysis/windows/tfmsliv.h"

namespace corvane {

TfmSliv::TfmSliv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSliv"));
    setWindowTitle(QStringLiteral("Отчет по заправкам и сливам топлива"));
}

}  // namespace corvane
