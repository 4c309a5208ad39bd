/*
 * Lets window events run for a cutting run and sets that run to Break when closing has begun or
 * the panel is gone.
 */
#include "map/windows/raster_cut_events.h"

#include "map/raster_cut.h"
#include "map/user_rasters.h"
#include "map/windows/rasters_panel.h"
#include "platform/worker_call.h"

#include <QCoreApplication>

namespace corvane {

void RasterCutEvents::processEvents()
{
    QCoreApplication::processEvents();
    breakIfGone();
}

void RasterCutEvents::waitPaused()
{
    // The cutter asks again while it stays paused.
    EventWait().until(
        [this] {
            const RasterCutter* run = rasters_.running();
            return !run || run->state() != RasterRunState::Paused || closing_ || !panel_;
        },
        50);
    breakIfGone();
}

void RasterCutEvents::breakIfGone()
{
    // Fetched again after the events have run, since they may have ended the run; null then means
    // nothing to break.
    RasterCutter* run = rasters_.running();
    if (run && (closing_ || !panel_))
        run->setState(RasterRunState::Break);
}

}  // namespace corvane
