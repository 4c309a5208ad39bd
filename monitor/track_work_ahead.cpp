// The work ahead of TrackLayer: after a redraw from a world raster, the
// pixels and world rasters of the neighbouring zooms are made on a worker
// thread, so that zooming by one step finds them made.
//
// The worker (AheadJob::run) reads only what the job holds: the world
// fractions, the positions kept for the pixels calc_xy itself gives, the
// leg styles and flags, all shared with the layer, which replaces a list a
// job holds rather than changing it. It touches nothing of the layer's and
// no painter of the program's. Everything else here runs on the main thread:
// a redraw starts the job, a later redraw takes what it made when it is done
// and still of the same working copies, never waiting for it; a new
// selection cancels it, and the worker leaves off within a block of points
// or a piece of legs.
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
    // Made, one per zoom done. A zoom's pixels go once its raster is made
    // (a redraw at that zoom scales them from the fractions again in a few
    // milliseconds), so the job holds one zoom's pixels at a time.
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
            if (tooLargeAhead(cache.px))
                continue;
            LegInput in = z.in;
            in.px = cache.px.data();
            in.styles = styles->data();
            in.flags = flags->data();
            WorldRaster world;
            buildWorld(z.key, in, cache.px, n, pens, margin, 1, world, &cancelled);
            if (cancelled.load(std::memory_order_relaxed))
                break;  // the world may be unfinished
            world.madeAhead = true;
            cache = ZoomCache();
            worlds.push_back(std::move(world));
        }
        done.store(true, std::memory_order_release);
    }

    // The zoom's raster would be more than kAheadRasterPixels (but within
    // what one raster may be): left to the redraw at that zoom.
    bool tooLargeAhead(const std::vector<PixelPt>& px) const
    {
        if (px.empty())
            return false;
        qint64 minX = px[0].x, maxX = minX, minY = px[0].y, maxY = minY;
        for (const PixelPt& p : px) {
            minX = std::min<qint64>(minX, p.x);
            maxX = std::max<qint64>(maxX, p.x);
            minY = std::min<qint64>(minY, p.y);
            maxY = std::max<qint64>(maxY, p.y);
        }
        const qint64 pixels = (maxX - minX + 1 + 2 * qint64(margin)) * (maxY - minY + 1 + 2 * qint64(margin));
        return pixels > kAheadRasterPixels && pixels <= kWorldRasterPixels;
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
    for (WorldRaster& world : job->worlds) {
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

}  // namespace corvane
