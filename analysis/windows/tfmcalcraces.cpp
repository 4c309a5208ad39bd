#include "analysis/windows/tfmcalcraces.h"

namespace corvane {

TfmCalcRaces::TfmCalcRaces(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCalcRaces"));
    setWindowTitle(QStringLiteral("Пересчет рейсов"));
}

}  // namespace corvane
