#include "geo/windows/tisigns.h"

namespace corvane {

Tisigns::Tisigns(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("isigns"));
}

}  // namespace corvane
