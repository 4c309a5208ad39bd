/*
 * Matches queued store answers against the last ticket awaited, so that a newer await() makes an
 * earlier answer stale.
 */
#include "shell/windows/awaited_answer.h"

#include "platform/worker_call.h"

namespace corvane {

void AwaitedAnswer::await(quint64 ticket)
{
    if (!ticket)
        return drop();
    ticket_ = ticket;
    if (control_)
        control_->setEnabled(false);
    emit waitingChanged(true);
}

void AwaitedAnswer::drop()
{
    const bool was = ticket_ != 0;
    ticket_ = 0;
    if (control_)
        control_->setEnabled(true);
    if (was)
        emit waitingChanged(false);
}

bool AwaitedAnswer::take(quint64 ticket)
{
    if (ticket != ticket_)
        return false;
    // The wait ends before the closing check, so an answer that is not followed still enables the
    // control.
    drop();
    return !programClosing();
}

}  // namespace corvane
