#pragma once
// The drag-over half of a drop target's event filter: a drag entering or
// moving over the target is accepted when `accepts(mime, source)` holds
// and refused otherwise, so the cursor tells at once whether a drop would
// be taken. The drop itself stays with the target.
#include <QDropEvent>
#include <QEvent>

namespace corvane {

// True when `event` was a drag entering or moving (it is then answered).
template <class Accepts>
bool answerDragOver(QEvent* event, Accepts&& accepts)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove)
        return false;
    auto* e = static_cast<QDropEvent*>(event);
    if (accepts(e->mimeData(), e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
    return true;
}

}  // namespace corvane
