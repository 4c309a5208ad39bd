// The world rasters of TrackLayer (a dense track drawn once per zoom in
// world pixels, the last few kept) and the work ahead that makes those of
// the neighbouring zooms on a worker thread. See track_drawing.h.
#include "monitor/track_drawing.h"

#include "map/projection.h"
#include "monitor/track_legs.h"
#include "monitor/track_raster.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvane {

// What the worker of the work ahead reads (its own copies) and makes.
struct TrackLayer::AheadJob {
    quint64 epoch = 0;
    int base = 0;
    int n = 0;
    int margin = 0;
    std::shared_ptr<const std::vector<QuickFraction>> points;
    std::shared_ptr<const SlowPoints> slow;
    std::shared_ptr<const std::vector<quint8>> styles;
    std::shared_ptr<const std::vector<quint8>> flags;
    std::vector<RasterPen> pens;
    std::vector<AheadZoom> zooms;
    // Made, one of each per zoom done.
    std::vector<ZoomCache> pixels;
    std::vector<WorldRaster> worlds;
    std::atomic<bool> cancelled = false;
    std::atomic<bool> done = false;

    void run()
    {
        for (const AheadZoom& z : zooms) {
            if (cancelled.load(std::memory_order_relaxed))
                break;
            ZoomCache cache;
            cache.zoom = z.key.zoom;
            cache.baseMapType = base;
            cache.px.resize(size_t(n));
            // In blocks, so that a cancel (a new selection) stops the
            // work within a fraction of a millisecond. The pixel the
            // fraction cannot give is calc_xy's of the position kept for
            // it.
            constexpr size_t kBlock = 32768;
            size_t nextSlow = 0;
            for (size_t from = 0; from < size_t(n) && !cancelled.load(std::memory_order_relaxed); from += kBlock) {
                const size_t to = std::min(size_t(n), from + kBlock);
                for (size_t i = from; i < to; ++i) {
                    WorldPixel wp;
                    if (!quick_fraction_pixel((*points)[i], z.key.zoom, wp)) {
                        const auto [lon, lat] = slow->of(i, nextSlow);
                        calc_xy(lon, lat, z.key.zoom, base, wp);
                    }
                    cache.px[i] = {clampToInt32(wp.x), clampToInt32(wp.y)};
                }
            }
            if (cancelled.load(std::memory_order_relaxed))
                break;
            LegInput in = z.in;
            in.px = cache.px.data();
            in.styles = styles->data();
            in.flags = flags->data();
            WorldRaster world;
            buildWorld(z.key, in, cache.px, n, pens, margin, 1, world, &cancelled);
            if (cancelled.load(std::memory_order_relaxed))
                break;  // the world may be unfinished
            world.madeAhead = true;
            pixels.push_back(std::move(cache));
            worlds.push_back(std::move(world));
        }
        done.store(true, std::memory_order_release);
    }
};

TrackLayer::~TrackLayer()
{
    if (aheadThread_.joinable()) {
        ahead_->cancelled = true;
        aheadThread_.join();
    }
}

void TrackLayer::waitForWorkAhead()
{
    if (aheadThread_.joinable())
        aheadThread_.join();
}

void TrackLayer::cancelWorkAhead()
{
    if (ahead_)
        ahead_->cancelled = true;
}

void TrackLayer::dropCancelledWork()
{
    // It leaves off within a block of points or a piece of legs, so this
    // wait is short.
    if (ahead_ && ahead_->cancelled.load(std::memory_order_relaxed)) {
        if (aheadThread_.joinable())
            aheadThread_.join();
        ahead_.reset();
    }
}

void TrackLayer::takeWorkAhead()
{
    if (!ahead_ || !ahead_->done.load(std::memory_order_acquire))
        return;
    if (aheadThread_.joinable())
        aheadThread_.join();  // the worker has only to return
    const std::shared_ptr<AheadJob> job = std::move(ahead_);
    ahead_.reset();
    if (job->cancelled.load(std::memory_order_relaxed) || job->epoch != epoch_ || job->n != int(order_.size()))
        return;  // of other working copies, perhaps unfinished
    for (size_t k = 0; k < job->worlds.size(); ++k) {
        ZoomCache& cache = job->pixels[k];
        const bool havePixels = std::any_of(zooms_.begin(), zooms_.end(), [&](const ZoomCache& c) {
            return c.zoom == cache.zoom && c.baseMapType == cache.baseMapType;
        });
        if (!havePixels) {
            // After the current zoom's, before the older ones.
            zooms_.insert(zooms_.empty() ? zooms_.end() : std::next(zooms_.begin()), std::move(cache));
            while (int(zooms_.size()) > kZoomCacheSize)
                zooms_.pop_back();
        }
        WorldRaster& world = job->worlds[k];
        const bool haveWorld =
            std::any_of(worlds_.begin(), worlds_.end(), [&](const WorldRaster& w) { return w.key == world.key; });
        if (!haveWorld)
            worlds_.insert(worlds_.empty() ? worlds_.end() : std::next(worlds_.begin()), std::move(world));
    }
    trimWorlds();
}

void TrackLayer::startWorkAhead(std::vector<AheadZoom> zooms, const std::vector<RasterPen>& pens, int margin)
{
    // Cancelled work makes way for the new.
    dropCancelledWork();
    if (ahead_ || zooms.empty() || fractionBase_ < 0 || !fractions_ || fractions_->size() != order_.size())
        return;
    const int base = fractionBase_;
    auto job = std::make_shared<AheadJob>();
    job->epoch = epoch_;
    job->base = base;
    job->n = int(order_.size());
    job->margin = margin;
    job->points = fractions_;
    const bool top =
        std::any_of(zooms.begin(), zooms.end(), [](const AheadZoom& z) { return z.key.zoom >= kMaxZoom; });
    job->slow = top ? allPoints() : slowPoints_;
    job->styles = legStyles_;
    job->flags = flags_;
    job->pens = pens;
    job->zooms = std::move(zooms);
    ahead_ = job;
    aheadThread_ = std::thread([job] { job->run(); });
}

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
