/*
 * Keeps weak pointers to timers owned elsewhere, so that stopping and listing them skips any
 * already deleted.
 */
#include "shell/polling_timers.h"

namespace corvane {

void PollingTimers::add(QTimer* timer)
{
    if (timer)
        timers_.emplace_back(timer);
}

void PollingTimers::stopAll()
{
    for (const QPointer<QTimer>& t : timers_)
        if (t)
            t->stop();
    // Sent even when no timer was left.
    emit stopped();
}

QStringList PollingTimers::names() const
{
    QStringList out;
    for (const QPointer<QTimer>& t : timers_)
        if (t)
            out << t->objectName();
    return out;
}

}  // namespace corvane
