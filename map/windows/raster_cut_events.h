#pragma once
// A cutting run holds the main thread and lets the window's events run
// between its tiles (the panel's pause and break buttons among them); while
// the run is paused, events run until the pause is taken back, 50 ms at a
// time. The run is broken once the program is closing or the rasters panel
// has gone.
#include <QPointer>

namespace corvane {

class RastersPanel;
class UserRasters;

class RasterCutEvents {
public:
    RasterCutEvents(const UserRasters& rasters, const bool& closing, const QPointer<RastersPanel>& panel)
        : rasters_(rasters), closing_(closing), panel_(panel)
    {
    }

    // RasterCutObserver::processEvents and waitPaused of the window.
    void processEvents();
    void waitPaused();

private:
    void breakIfGone();

    const UserRasters& rasters_;
    const bool& closing_;
    const QPointer<RastersPanel>& panel_;
};

}  // namespace corvane
