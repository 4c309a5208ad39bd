#include "geo/windows/tfmdirsett.h"

namespace corvane {

TfmDirSett::TfmDirSett(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDirSett"));
    setWindowTitle(QStringLiteral("Справочник населенных пунктов"));
}

}  // namespace corvane
