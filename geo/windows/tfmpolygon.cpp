#include "geo/windows/tfmpolygon.h"

namespace corvane {

TfmPolygon::TfmPolygon(QWidget* parent) : PresetDialog(true, parent)
{
    setObjectName(QStringLiteral("fmPolygon"));
    setWindowTitle(QStringLiteral("Объект \"Полигон\""));
}

}  // namespace corvane
