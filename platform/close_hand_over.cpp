/*
 * Redirects a window manager's close from a helper window to its owner.
 */
#include "platform/close_hand_over.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace corvane {

bool handCloseToOwner(QEvent* event, QWidget* owner)
{
    if (!owner || event->type() != QEvent::Close || !event->spontaneous())
        return false;
    event->ignore();
    // The QPointer covers an owner destroyed before the queued call runs.
    QMetaObject::invokeMethod(
        owner, [owner = QPointer<QWidget>(owner)] { if (owner) owner->close(); }, Qt::QueuedConnection);
    return true;
}

}  // namespace corvane
