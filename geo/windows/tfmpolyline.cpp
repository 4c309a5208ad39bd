#include "geo/windows/tfmpolyline.h"

namespace corvane {

TfmPolyline::TfmPolyline(QWidget* parent) : PresetDialog(false, parent)
{
    setObjectName(QStringLiteral("fmPolyline"));
    setWindowTitle(QStringLiteral("Объект \"Полилиния\""));
}

}  // namespace corvane
