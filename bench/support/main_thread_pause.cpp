/*
 * Pumps the event loop by hand while a timer records how late its ticks arrive.
 */
#include "bench/support/main_thread_pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace corvane {

MainThreadPauses run_events_until(const std::function<bool()>& done, qint64 capMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    MainThreadPauses out;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        out.longestMs = std::max(out.longestMs, now - lastTick);
        lastTick = now;
    });
    tick.start();
    // The 5 ms limit lets done() and the cap be checked often; one long handler can still overrun
    // both.
    while (!done() && clock.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    out.elapsedMs = clock.elapsed();
    // Counts a block that ended the wait before another tick could fire.
    out.longestMs = std::max(out.longestMs, out.elapsedMs - lastTick);
    out.done = done();
    return out;
}

}  // namespace corvane
