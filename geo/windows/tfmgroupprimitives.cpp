#include "geo/windows/tfmgroupprimitives.h"

namespace corvane {

TfmGroupPrimitives::TfmGroupPrimitives(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGroupPrimitives"));
    setWindowTitle(QStringLiteral("Параметры карт (групп примитивов)"));
}

}  // namespace corvane
