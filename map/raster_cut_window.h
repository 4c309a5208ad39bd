#pragma once
// What cutting the checked user rasters tells the window beyond the
// cutter's own lines and progress: the run starting and ending, the raster
// being cut, and each raster done.
#include <QString>

#include "map/raster_cut.h"

namespace corvane {

class RasterCutWindow : public RasterCutObserver {
public:
    // The run starts (true: the message list cleared and shown, the run
    // buttons on) or has ended (false).
    virtual void cutRunning(bool on) = 0;
    // The calibration file of the raster being cut.
    virtual void showRaster(const QString& path) = 0;
    // Line `line` of the list was cut whole; false when the window went
    // meanwhile (the run stops).
    virtual bool rasterCut(int line) = 0;
};

}  // namespace corvane
