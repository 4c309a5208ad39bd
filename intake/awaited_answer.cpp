/*
 * Keeps one ticket as the whole state of a wait: a newer await() replaces it, and take() then
 * refuses the older ticket's answer.
 */
#include "intake/awaited_answer.h"

#include "platform/worker_call.h"

#include <QCoreApplication>

namespace corvane {

void AwaitedAnswer::await(quint64 ticket)
{
    ticket_ = ticket;
    emit waitingChanged(true);
}

void AwaitedAnswer::drop()
{
    if (!ticket_)
        return;
    ticket_ = 0;
    emit waitingChanged(false);
}

bool AwaitedAnswer::take(quint64 ticket)
{
    if (!ticket_ || ticket != ticket_)
        return false;
    drop();
    return !NestedWaits::givingUp() && !QCoreApplication::closingDown();
}

}  // namespace corvane
