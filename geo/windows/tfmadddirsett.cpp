#include "geo/windows/tfmadddirsett.h"

namespace corvane {

TfmAddDirSett::TfmAddDirSett(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddDirSett"));
    setWindowTitle(QStringLiteral("Населенный пункт"));
}

}  // namespace corvane
