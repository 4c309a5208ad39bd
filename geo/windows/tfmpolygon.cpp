#include "geo/windows/tfmpolygon.h"

namespace corvane {

TfmPolygon::TfmPolygon(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPolygon"));
    setWindowTitle(QStringLiteral("Объект \"Полигон\""));
}

}  // namespace corvane
