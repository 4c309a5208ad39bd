// How long the main thread stops answering while a benchmark waits for the
// program: the event loop runs until the wait is over, and a 10 ms timer
// ticks meanwhile; the longest gap between two ticks (or between the last
// tick and the end) is the longest pause of the main thread.
#pragma once

#include <QtGlobal>

#include <functional>

namespace corvane {

struct MainThreadPauses {
    qint64 longestMs = 0;  // the longest gap between two ticks
    qint64 elapsedMs = 0;  // how long the wait took
    bool done = false;     // `done` held at the end (not the cap)
};

// Runs the events until `done()` holds or `capMs` has passed.
MainThreadPauses run_events_until(const std::function<bool()>& done, qint64 capMs);

}  // namespace corvane
