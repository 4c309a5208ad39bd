#include "geo/windows/tfmaddp.h"

namespace corvane {

TfmAddP::TfmAddP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddP"));
    setWindowTitle(QStringLiteral("Закладка"));
}

}  // namespace corvane
