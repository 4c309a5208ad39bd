/*
 * Returning true for a wheel event makes Qt stop its delivery; other events go to QObject's
 * default filter.
 */
#include "shell/windows/wheel_filter.h"

#include <QEvent>

namespace corvane {

WheelFilter::WheelFilter(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("wheelFilter"));
}

bool WheelFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel)
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
