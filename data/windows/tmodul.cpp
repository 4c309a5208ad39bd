/*
 * Sets the object name by which findChild() can find it.
 */
#include "data/windows/tmodul.h"

namespace corvane {

Tmodul::Tmodul(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("modul"));
}

}  // namespace corvane
