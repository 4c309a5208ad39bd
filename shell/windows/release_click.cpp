/*
 * Turns each release of any mouse button on the watched widget into clicked(), without consuming
 * the event.
 */
#include "shell/windows/release_click.h"

#include <QEvent>
#include <QWidget>

namespace corvane {

ReleaseClick::ReleaseClick(QWidget* widget) : QObject(widget)
{
    widget->installEventFilter(this);
}

bool ReleaseClick::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        emit clicked();
    return false;
}

}  // namespace corvane
