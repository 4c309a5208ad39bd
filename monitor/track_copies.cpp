// The working copies of TrackLayer and what is made of them once per
// selection: the copies (the numbers of the selection's position records in
// drawing order) with their flags and the row lookup, the leg lengths, the
// leg styles, the world fractions and each zoom's pixels (those of the last
// few zooms kept, the memory of dropped lists reused by the next ones).
//
// Main thread only, but that the lists are filled in pieces on several
// threads, each call returning when all pieces are done, and that
// computeLengths runs on a thread of its own while refresh_groute draws
// (it reads the copies, which nothing changes meanwhile). The lists shared
// with the worker ahead (flags, leg styles, fractions, the positions kept
// for it) are replaced, never changed, while a job holds them.
#include "monitor/track_drawing.h"

#include "map/projection.h"
#include "monitor/point_order.h"
#include "monitor/track_legs.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace corvane {

namespace {

// fn(from, to) over the pieces of 0..n-1, on several threads when n is
// large; a few pieces a thread, so that the threads finish together.
template <typename Fn>
void inPieces(size_t n, const Fn& fn)
{
    const int threads = n < 50000 ? 1 : trackWorkerThreads();
    const int pieces = threads == 1 ? 1 : 4 * threads;
    parallelFor(pieces, threads, [&](int k) { fn(n * size_t(k) / size_t(pieces), n * size_t(k + 1) / size_t(pieces)); });
}

// timetosec(days) > limit for a span of days >= 0. timetosec rounds to
// milliseconds in long double and drops the part of a second; the product
// in double is within far less than a millisecond of it, so only a span
// within a millisecond of the limit needs timetosec itself.
bool longerThanSeconds(double days, qint64 limit)
{
    if (days >= 0 && days < 1e6 && limit >= 0 && limit < (qint64(1) << 40)) {
        const double ms = days * 86400000.0;
        const double edge = double(limit + 1) * 1000.0;  // the first millisecond beyond
        if (ms < edge - 1.0)
            return false;
        if (ms > edge + 1.0)
            return true;
    }
    return timetosec(days) > limit;
}

// A list shared with the worker ahead, to be written: the same one when
// no worker holds it, else a new one (the worker's stays as it is).
std::vector<quint8>& writable(std::shared_ptr<std::vector<quint8>>& list)
{
    if (list.use_count() != 1)
        list = std::make_shared<std::vector<quint8>>();
    return *list;
}

}  // namespace

void TrackLayer::invalidate()
{
    copiesGeneration_ = ~quint64(0);
    stylesGeneration_ = ~quint64(0);
    dropZooms();
    ++epoch_;
}

void TrackLayer::dropZooms()
{
    for (ZoomCache& c : zooms_)
        keepSpare(std::move(c.px));
    zooms_.clear();
}

void TrackLayer::keepSpare(std::vector<PixelPt>&& px)
{
    // One is enough: the first redraw of a new selection needs one list.
    if (px.capacity() > sparePixels_.capacity())
        sparePixels_ = std::move(px);
}

void TrackLayer::ensureCopies()
{
    const bool extended = settings_.extendedPositions;
    const auto& recs = selection_.trackPoints.records();
    // The list itself is checked too: the working copies are its numbers.
    if (copiesGeneration_ == selection_.generation && copiesExtended_ == extended && records_ == recs.data()
        && recordCount_ == recs.size())
        return;
    // The work ahead is of the old copies: stop it before the new ones
    // are made, so it does not take their cores.
    cancelWorkAhead();
    copiesGeneration_ = selection_.generation;
    copiesExtended_ = extended;
    ++epoch_;
    records_ = recs.data();
    recordCount_ = recs.size();
    stylesGeneration_ = ~quint64(0);
    dropZooms();

    // The working copies in one reading of the records, in pieces on
    // several threads: each piece writes the numbers and flags of its
    // position-like records where its records start and sees whether they
    // are in the list's own order (moments falling by whole 10^-6 days, no
    // stop or parking); the pieces are then moved together and the rows
    // given their copies. A list out of that order is ordered afterwards.
    using point_order_detail::micro;
    const size_t m = recs.size();
    const int threads = m < 50000 ? 1 : trackWorkerThreads();
    const int pieces = threads == 1 ? 1 : 4 * threads;
    struct Piece {
        size_t from = 0;   // first record
        size_t count = 0;  // its copies
        size_t at = 0;     // where they go
        bool ordered = true;
    };
    std::vector<Piece> parts(static_cast<size_t>(pieces));
    std::vector<quint8>& flags = writable(flags_);
    order_.resize(m);
    flags.resize(m);
    parallelFor(pieces, threads, [&](int k) {
        Piece& p = parts[size_t(k)];
        p.from = m * size_t(k) / size_t(pieces);
        const size_t to = m * size_t(k + 1) / size_t(pieces);
        size_t out = p.from;
        double last = 0;
        for (size_t i = p.from; i < to; ++i) {
            const TrackPoint& c = recs[i];
            if (!c.isPositionLike(extended))
                continue;
            const double t = micro(c.t);
            if (c.isStandstill() || (out > p.from && !(last > t)))
                p.ordered = false;
            last = t;
            order_[out] = qint32(i);
            flags[out] = quint8((c.named ? kLegFlagNamed : 0) | (c.isPosition() ? kLegFlagPosition : 0));
            ++out;
        }
        p.count = out - p.from;
    });
    bool ordered = true;
    size_t n = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        Piece& p = parts[k];
        ordered = ordered && p.ordered;
        if (p.count == 0)
            continue;
        if (n > 0 && !(micro(recs[size_t(order_[n - 1])].t) > micro(recs[size_t(order_[p.from])].t)))
            ordered = false;
        p.at = n;
        if (p.at != p.from) {
            std::memmove(order_.data() + p.at, order_.data() + p.from, p.count * sizeof(qint32));
            std::memmove(flags.data() + p.at, flags.data() + p.from, p.count);
        }
        n += p.count;
    }
    order_.resize(n);
    flags.resize(n);
    // A list in its own order keeps its rows' order in the copies, so a
    // row's copy is found by a search of the numbers; only a list ordered
    // afterwards needs a table from its rows to their copies.
    copiesInListOrder_ = ordered;
    if (ordered) {
        rowToCopy_ = std::vector<int>();
    } else {
        order_points_by(order_, [&recs](qint32 i) -> const TrackPoint& { return recs[size_t(i)]; });
        rowToCopy_.assign(m, -1);
        inPieces(order_.size(), [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const TrackPoint& c = copy(i);
                flags[i] = quint8((c.named ? kLegFlagNamed : 0) | (c.isPosition() ? kLegFlagPosition : 0));
                rowToCopy_[size_t(order_[i])] = int(i);
            }
        });
    }
    if (!worlds_.empty() && worlds_.front().rasterised)
        spareRaster_ = std::move(worlds_.front().raster);
    worlds_.clear();
    fractionBase_ = -1;  // the list itself is kept for its memory
    lengthPrefix_.clear();
    lengthsValid_ = false;
}

void TrackLayer::computeLengths()
{
    // The legs' lengths on several threads, summed in order.
    const size_t n = order_.size();
    lengthPrefix_.assign(n, 0.0);
    inPieces(n, [&](size_t from, size_t to) {
        from = std::max<size_t>(from, 1);
        if (from >= to)
            return;
        double cosA = latitude_cosine(copy(from - 1).lat);
        for (size_t i = from; i < to; ++i) {
            const TrackPoint& a = copy(i - 1);
            const TrackPoint& b = copy(i);
            const double cosB = latitude_cosine(b.lat);
            lengthPrefix_[i] = length_coords(a.lon, a.lat, cosA, b.lon, b.lat, cosB);
            cosA = cosB;
        }
    });
    for (size_t i = 1; i < n; ++i)
        lengthPrefix_[i] += lengthPrefix_[i - 1];
    lengthsValid_ = true;
}

int TrackLayer::copyOfRow(int row) const
{
    if (row < 0 || size_t(row) >= recordCount_)
        return -1;
    if (!copiesInListOrder_)
        return rowToCopy_[size_t(row)];
    const auto it = std::lower_bound(order_.begin(), order_.end(), qint32(row));
    return it != order_.end() && *it == row ? int(it - order_.begin()) : -1;
}

int TrackLayer::copyCount()
{
    ensureCopies();
    return int(order_.size());
}

const std::vector<PixelPt>& TrackLayer::pixels(int zoom, int base)
{
    for (auto it = zooms_.begin(); it != zooms_.end(); ++it) {
        if (it->zoom == zoom && it->baseMapType == base) {
            zooms_.splice(zooms_.begin(), zooms_, it);
            return zooms_.front().px;
        }
    }
    const size_t n = order_.size();
    // The sines and logarithms once per selection and base map; a zoom then
    // scales the fractions, rounding as calc_xy would have.
    const bool newFractions = fractionBase_ != base || !fractions_ || fractions_->size() != n;
    if (newFractions) {
        // The list is written over only when no worker ahead can read it
        // (cancelled work is dropped first); otherwise a new one.
        dropCancelledWork();
        if (fractions_ && fractions_.use_count() == 1)
            fractions_->resize(n);
        else
            fractions_ = std::make_shared<std::vector<QuickFraction>>(n);
        fractionBase_ = base;
    }
    std::vector<QuickFraction>& fractions = *fractions_;
    ZoomCache cache;
    cache.zoom = zoom;
    cache.baseMapType = base;
    cache.px = std::exchange(sparePixels_, {});
    cache.px.resize(n);
    const auto pixel = [&](size_t i, const TrackPoint& c) {
        WorldPixel wp;
        quick_fraction_to_pixel(fractions[i], c.lon, c.lat, zoom, base, wp);
        cache.px[i] = {clampToInt32(wp.x), clampToInt32(wp.y)};
    };
    if (newFractions) {
        // With the fractions, the copies whose pixel calc_xy gives at some
        // zoom, with their positions for the worker ahead: in pieces on
        // several threads, put together in order.
        const int threads = n < 50000 ? 1 : trackWorkerThreads();
        const int pieces = threads == 1 ? 1 : 4 * threads;
        std::vector<std::vector<qint32>> slow(static_cast<size_t>(pieces));
        parallelFor(pieces, threads, [&](int k) {
            const size_t to = n * size_t(k + 1) / size_t(pieces);
            for (size_t i = n * size_t(k) / size_t(pieces); i < to; ++i) {
                const TrackPoint& c = copy(i);
                fractions[i] = quick_world_fraction(c.lon, c.lat, base);
                if (quick_fraction_needs_calc_xy(fractions[i]))
                    slow[size_t(k)].push_back(qint32(i));
                pixel(i, c);
            }
        });
        auto points = std::make_shared<SlowPoints>();
        size_t total = 0;
        for (const std::vector<qint32>& piece : slow)
            total += piece.size();
        points->copies.reserve(total);
        points->lonLat.reserve(total);
        for (const std::vector<qint32>& piece : slow) {
            for (qint32 i : piece) {
                const TrackPoint& c = copy(size_t(i));
                points->copies.push_back(i);
                points->lonLat.emplace_back(c.lon, c.lat);
            }
        }
        slowPoints_ = std::move(points);
    } else {
        inPieces(n, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                pixel(i, copy(i));
        });
    }
    zooms_.push_front(std::move(cache));
    while (int(zooms_.size()) > kZoomCacheSize) {
        keepSpare(std::move(zooms_.back().px));
        zooms_.pop_back();
    }
    return zooms_.front().px;
}

std::shared_ptr<const TrackLayer::SlowPoints> TrackLayer::allPoints() const
{
    auto points = std::make_shared<SlowPoints>();
    points->all = true;
    points->lonLat.resize(order_.size());
    inPieces(order_.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            points->lonLat[i] = {copy(i).lon, copy(i).lat};
    });
    return points;
}

std::pair<double, double> TrackLayer::SlowPoints::of(size_t i, size_t& at) const
{
    if (all)
        return lonLat[i];
    while (at + 1 < copies.size() && size_t(copies[at]) < i)
        ++at;
    Q_ASSERT(at < copies.size() && size_t(copies[at]) == i);
    return lonLat[at];
}

void TrackLayer::ensureStyles(int gaugeMaxSpeed)
{
    const int key[3] = {settings_.noDataSeconds, settings_.speedLimit, gaugeMaxSpeed};
    if (stylesGeneration_ == copiesGeneration_ && std::equal(key, key + 3, stylesKey_))
        return;
    stylesGeneration_ = copiesGeneration_;
    std::copy(key, key + 3, stylesKey_);
    std::vector<quint8>& styles = writable(legStyles_);
    styles.assign(order_.size(), 0);
    inPieces(order_.size(), [&](size_t from, size_t to) {
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
            const TrackPoint& newer = copy(i - 1);
            const TrackPoint& older = copy(i);
            // The gap threshold is in seconds.
            const bool gap = longerThanSeconds(std::fabs(older.t - newer.t), settings_.noDataSeconds);
            if (gap) {
                styles[i] = quint8(LegStyle::Gap);
                continue;
            }
            const double v = double(older.speed) * 1.852;
            const bool speeding = settings_.speedLimit < v && v <= gaugeMaxSpeed;
            styles[i] = quint8((older.online == 0 ? 1 : 0) + (speeding ? 2 : 0));
        }
    });
}

}  // namespace corvane
