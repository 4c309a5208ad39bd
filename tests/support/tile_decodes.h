#pragma once
// The map view decodes its tiles on a thread pool and draws them as they
// come: a test that looks at tile pixels after a redraw of the wired
// program first runs the events until the view waits for no picture.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include "map/map_renderer.h"
#include "tests/support/test_caps.h"

namespace corvane::test {

inline bool waitForTileDecodes(MapRenderer& map, int ms = kHangCapMs)
{
    QDeadlineTimer deadline(testCapMs(ms));
    while (map.tilesPending() > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace corvane::test
