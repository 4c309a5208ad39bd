// The world rasters of TrackLayer: a dense track drawn once per zoom in
// world pixels, the last few kept within a budget. The work ahead
// (track_work_ahead.cpp) makes those of the neighbouring zooms.
//
// worldRaster, buildWorldRaster and trimWorlds run on the main thread and
// keep worlds_; buildWorld is static and touches only what it is given, so
// the worker ahead calls it too (with a stop flag it leaves off at).
#include "monitor/track_drawing.h"

#include "map/projection.h"
#include "monitor/track_legs.h"
#include "monitor/track_raster.h"

#include <algorithm>
#include <atomic>

namespace corvane {

const TrackLayer::WorldRaster& TrackLayer::worldRaster(const WorldKey& key, const LegInput& common, int n,
                                                      const std::vector<RasterPen>& pens, int margin)
{
    for (auto it = worlds_.begin(); it != worlds_.end(); ++it) {
        if (it->key == key) {
            worlds_.splice(worlds_.begin(), worlds_, it);
            return worlds_.front();
        }
    }
    buildWorldRaster(key, common, n, pens, margin);
    trimWorlds();
    return worlds_.front();
}

void TrackLayer::trimWorlds()
{
    // The newest stays; older ones while few and small enough.
    qint64 pixels = 0;
    int kept = 0;
    for (auto it = worlds_.begin(); it != worlds_.end();) {
        const QSize size = it->raster.size();
        pixels += it->rasterised ? qint64(size.width()) * size.height() : 0;
        if (kept > 0 && (kept >= kWorldRasters || pixels > kWorldRasterBudget)) {
            it = worlds_.erase(it);
        } else {
            ++kept;
            ++it;
        }
    }
}

void TrackLayer::buildWorldRaster(const WorldKey& key, const LegInput& common, int n,
                                  const std::vector<RasterPen>& pens, int margin)
{
    worlds_.emplace_front();
    worlds_.front().raster = std::move(spareRaster_);  // its memory, if any
    buildWorld(key, common, zooms_.front().px, n, pens, margin, trackWorkerThreads(), worlds_.front());
}

void TrackLayer::buildWorld(const WorldKey& key, const LegInput& common, const std::vector<PixelPt>& px, int n,
                            const std::vector<RasterPen>& pens, int margin, int threadsAtMost, WorldRaster& world,
                            const std::atomic<bool>* stop)
{
    // Every leg of the track; each redraw shows those from the player's point on.
    const int s = 1;
    world.valid = true;
    world.key = key;
    qint64 minX = px[size_t(s - 1)].x, maxX = minX, minY = px[size_t(s - 1)].y, maxY = minY;
    for (int i = s; i < n; ++i) {
        minX = std::min<qint64>(minX, px[size_t(i)].x);
        maxX = std::max<qint64>(maxX, px[size_t(i)].x);
        minY = std::min<qint64>(minY, px[size_t(i)].y);
        maxY = std::max<qint64>(maxY, px[size_t(i)].y);
    }
    const qint64 w = maxX - minX + 1 + 2 * qint64(margin);
    const qint64 h = maxY - minY + 1 + 2 * qint64(margin);
    if (w * h > kWorldRasterPixels)
        return;

    LegInput in = common;
    in.ox = minX - margin;
    in.oy = minY - margin;
    in.view = QRect(0, 0, int(w), int(h));
    const int legs = n - s;
    // The pieces do not depend on threadsAtMost: the picture is the same.
    const int pieces = legs >= kParallelLegs ? kLegPieces : 1;
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    int segments = 0;
    const auto take = [&](const LegChunk& c) {
        segments += c.segments;
        world.cellsOverflow = world.cellsOverflow || c.cellsOverflow;
        world.cells.insert(world.cells.end(), c.cells.begin(), c.cells.end());
        world.arrowsOverflow = world.arrowsOverflow || c.arrowsOverflow;
        world.arrows.insert(world.arrows.end(), c.arrows.begin(), c.arrows.end());
    };
    const QSize size{int(w), int(h)};
    if (threadsAtMost <= 1 && pieces > 1) {
        // On one thread (the worker ahead) the pieces are read one at a
        // time and each is drawn into the picture before the next is read,
        // in their order, as below: the points of one piece are held, not
        // the whole track's. More legs than kPenLegLimit are read, so the
        // picture is most likely kept.
        beginRaster(world.raster, size, QPoint(0, 0), pens, true);
        for (int k = 0; k < pieces; ++k) {
            if (stopped())
                return;
            LegChunk c;
            collectLegPiece(in, s, n, pieces, k, c);
            take(c);
            drawChunk(c, world.raster);
        }
        if (stopped())
            return;
        if (segments <= kPenLegLimit) {
            world.raster = TrackRaster();
            return;  // few enough for pens: drawn culled to each canvas
        }
    } else {
        const std::vector<LegChunk> chunks =
            collectLegsInPieces(in, s, n, pieces, std::min(pieces, threadsAtMost), stop);
        if (stopped())
            return;
        for (const LegChunk& c : chunks)
            take(c);
        if (segments <= kPenLegLimit)
            return;  // few enough for pens: drawn culled to each canvas
        rasteriseChunks(chunks, size, QPoint(0, 0), pens, 1, true, world.raster, stop);
    }
    if (world.cellsOverflow) {
        // Too many for the whole track; each redraw then finds the visible ones.
        world.cells.clear();
        world.cellsOverflow = false;
        world.cellsPerRedraw = true;
    }
    world.left = in.ox;
    world.top = in.oy;
    world.segments = segments;
    world.rasterised = true;
}

}  // namespace corvane
