#include "platform/worker_call.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace corvane {

bool EventWait::until(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QEventLoop* const outer = loop_;
    loop_ = &loop;
    // The condition is checked between rounds of the loop only: whatever
    // wakes it arrives as an event, and no event runs between the check
    // and exec().
    while (!done() && !deadline.hasExpired()) {
        if (timeoutMs >= 0)
            limit.start(std::max<qint64>(1, deadline.remainingTime()));
        loop.exec();
    }
    loop_ = outer;
    return done();
}

void EventWait::wake()
{
    if (loop_)
        loop_->quit();
}

}  // namespace corvane
