#include "analysis/windows/tfmtravel.h"

namespace corvane {

TfmTravel::TfmTravel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTravel"));
    setWindowTitle(QStringLiteral("Путевой лист"));
}

}  // namespace corvane
