#include "monitor/track_drawing.h"

#include "map/map_layers.h"
#include "map/map_drawing.h"
#include "map/projection.h"
#include "map/map_pictures.h"
#include "monitor/point_order.h"
#include "monitor/track_legs.h"
#include "monitor/track_raster.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "shell/settings.h"

#include <QPainterPath>
#include <QPaintDevice>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace corvane {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Screen coordinates are kept within this range before they reach a
// painter (legs longer than 100000 pixels are not drawn anyway).
constexpr qint64 kCoordLimit = 1 << 28;

int toScreen(qint64 world, qint64 origin)
{
    return int(std::clamp(world - origin, -kCoordLimit, kCoordLimit));
}

// Threads that share the reading work of a long track (the lengths, styles
// and projection, the collection of the legs); the rasterising itself runs
// on one, which also avoids merging several pictures.
int workerThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

// fn(from, to) over the pieces of 0..n-1, on several threads when n is large.
template <typename Fn>
void inPieces(size_t n, const Fn& fn)
{
    const int pieces = n < 50000 ? 1 : workerThreads();
    parallelFor(pieces, pieces, [&](int k) { fn(n * size_t(k) / size_t(pieces), n * size_t(k + 1) / size_t(pieces)); });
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

int roundInt(double v)
{
    return int(Round(v));
}

// The part of the canvas the painter can reach, in its own coordinates;
// empty when the painter is transformed beyond a translation.
QRect reachableRect(const QPainter& canvas, bool* translatedOnly)
{
    const QPaintDevice* dev = canvas.device();
    QRect r = dev ? QRect(0, 0, dev->width(), dev->height()) : QRect(0, 0, 1 << 16, 1 << 16);
    const QTransform t = canvas.worldTransform();
    *translatedOnly = t.type() <= QTransform::TxTranslate;
    r = t.inverted().mapRect(r);
    if (canvas.hasClipping())
        r = r.intersected(canvas.clipBoundingRect().toAlignedRect());
    return r;
}

}  // namespace

QColor trackColour(qint32 tcolor, int alphaStep)
{
    const quint32 c = quint32(tcolor);
    const int alpha = std::clamp(255 - 25 * alphaStep, 0, 255);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), alpha);
}

std::array<QPoint, 3> arrowHead(QPoint tip, double theta, double h, double a)
{
    return {tip,
            tip + QPoint(roundInt(h * std::cos(theta + kPi - a)), roundInt(h * std::sin(theta + kPi - a))),
            tip + QPoint(roundInt(h * std::cos(theta + kPi + a)), roundInt(h * std::sin(theta + kPi + a)))};
}

// What the worker of the work ahead reads (its own copies) and makes.
struct TrackLayer::AheadJob {
    quint64 epoch = 0;
    int base = 0;
    int n = 0;
    int margin = 0;
    std::shared_ptr<const std::vector<PointFraction>> points;
    std::vector<quint8> styles;
    std::vector<quint8> flags;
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
            for (size_t i = 0; i < size_t(n); ++i) {
                const PointFraction& p = (*points)[i];
                WorldPixel wp;
                quick_fraction_to_pixel(p.fraction, p.lon, p.lat, z.key.zoom, base, wp);
                cache.px[i] = {clampToInt32(wp.x), clampToInt32(wp.y)};
            }
            if (cancelled.load(std::memory_order_relaxed))
                break;
            LegInput in = z.in;
            in.px = cache.px.data();
            in.styles = styles.data();
            in.flags = flags.data();
            WorldRaster world;
            buildWorld(z.key, in, cache.px, n, pens, margin, 1, world);
            world.madeAhead = true;
            pixels.push_back(std::move(cache));
            worlds.push_back(std::move(world));
        }
        done.store(true, std::memory_order_release);
    }
};

TrackLayer::TrackLayer(Selection& selection, const Settings& settings) : selection_(selection), settings_(settings)
{
}

TrackLayer::~TrackLayer()
{
    if (aheadThread_.joinable()) {
        ahead_->cancelled = true;
        aheadThread_.join();
    }
}

void TrackLayer::invalidate()
{
    copiesGeneration_ = ~quint64(0);
    stylesGeneration_ = ~quint64(0);
    zooms_.clear();
    ++epoch_;
}

void TrackLayer::waitForWorkAhead()
{
    if (aheadThread_.joinable())
        aheadThread_.join();
}

void TrackLayer::takeWorkAhead()
{
    if (!ahead_ || !ahead_->done.load(std::memory_order_acquire))
        return;
    if (aheadThread_.joinable())
        aheadThread_.join();  // the worker has only to return
    const std::shared_ptr<AheadJob> job = std::move(ahead_);
    ahead_.reset();
    if (job->epoch != epoch_ || job->n != int(order_.size()))
        return;  // of other working copies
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
    if (ahead_ || zooms.empty() || fractionBase_ < 0 || !fractions_ || fractions_->size() != order_.size())
        return;
    const int base = fractionBase_;
    auto job = std::make_shared<AheadJob>();
    job->epoch = epoch_;
    job->base = base;
    job->n = int(order_.size());
    job->margin = margin;
    job->points = fractions_;
    job->styles = legStyles_;
    job->flags = flags_;
    job->pens = pens;
    job->zooms = std::move(zooms);
    ahead_ = job;
    aheadThread_ = std::thread([job] { job->run(); });
}

int TrackLayer::zoom() const
{
    return std::clamp(hooks.zoom ? hooks.zoom() : 1, kMinZoom, kMaxZoom);
}

int TrackLayer::baseMapType() const
{
    return hooks.baseMapType ? hooks.baseMapType() : 0;
}

void TrackLayer::ensureCopies()
{
    const bool extended = settings_.extendedPositions;
    const auto& recs = selection_.trackPoints.records();
    // The list itself is checked too: the working copies are its numbers.
    if (copiesGeneration_ == selection_.generation && copiesExtended_ == extended && records_ == recs.data()
        && recordCount_ == recs.size())
        return;
    copiesGeneration_ = selection_.generation;
    copiesExtended_ = extended;
    ++epoch_;
    records_ = recs.data();
    recordCount_ = recs.size();
    stylesGeneration_ = ~quint64(0);
    zooms_.clear();

    order_.clear();
    order_.reserve(recs.size());
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].isPositionLike(extended))
            order_.push_back(qint32(i));
    // Moments falling by whole 10^-6 days and no stop or parking: the
    // order is the list's own (as after a selection), seen on several
    // threads; otherwise the order is made.
    std::atomic<bool> ordered = true;
    inPieces(order_.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to && ordered.load(std::memory_order_relaxed); ++i) {
            const TrackPoint& c = recs[size_t(order_[i])];
            if (c.isStandstill()
                || (i + 1 < order_.size()
                    && !(point_order_detail::micro(c.t) > point_order_detail::micro(recs[size_t(order_[i + 1])].t))))
                ordered = false;
        }
    });
    if (!ordered)
        order_points_by(order_, [&recs](qint32 i) -> const TrackPoint& { return recs[size_t(i)]; });
    flags_.resize(order_.size());
    rowToCopy_.assign(recs.size(), -1);
    inPieces(order_.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const TrackPoint& c = copy(i);
            flags_[i] = quint8((c.named ? kLegFlagNamed : 0) | (c.isPosition() ? kLegFlagPosition : 0));
            rowToCopy_[size_t(order_[i])] = int(i);
        }
    });
    worlds_.clear();
    fractions_.reset();
    fractionBase_ = -1;
    if (ahead_)
        ahead_->cancelled = true;  // of the old copies: only to be dropped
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

int TrackLayer::copyCount()
{
    ensureCopies();
    return int(order_.size());
}

int TrackLayer::drawnStart()
{
    ensureCopies();
    if (settings_.wholeRoute || !hooks.slider)
        return 1;
    const auto [maximum, position] = hooks.slider();
    const int s = int(std::max<qint64>(1, Round(double(maximum) - double(position) + 1)));
    return std::clamp(s, 1, std::max(1, int(order_.size())));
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
    const auto inParallel = [n](const auto& fn) {
        inPieces(n, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                fn(i);
        });
    };
    // The sines and logarithms once per selection and base map; a zoom then
    // scales the fractions, rounding as calc_xy would have.
    const bool newFractions = fractionBase_ != base || !fractions_ || fractions_->size() != n;
    if (newFractions) {
        // A new list: the worker ahead may still read the old one.
        fractions_ = std::make_shared<std::vector<PointFraction>>(n);
        fractionBase_ = base;
    }
    std::vector<PointFraction>& fractions = *fractions_;
    ZoomCache cache;
    cache.zoom = zoom;
    cache.baseMapType = base;
    cache.px.resize(n);
    inParallel([&](size_t i) {
        const TrackPoint& c = copy(i);
        if (newFractions)
            fractions[i] = {quick_world_fraction(c.lon, c.lat, base), c.lon, c.lat};
        WorldPixel wp;
        quick_fraction_to_pixel(fractions[i].fraction, c.lon, c.lat, zoom, base, wp);
        cache.px[i] = {clampToInt32(wp.x), clampToInt32(wp.y)};
    });
    zooms_.push_front(std::move(cache));
    while (int(zooms_.size()) > kZoomCacheSize)
        zooms_.pop_back();
    return zooms_.front().px;
}

void TrackLayer::ensureStyles(int gaugeMaxSpeed)
{
    const int key[3] = {settings_.noDataSeconds, settings_.speedLimit, gaugeMaxSpeed};
    if (stylesGeneration_ == copiesGeneration_ && std::equal(key, key + 3, stylesKey_))
        return;
    stylesGeneration_ = copiesGeneration_;
    std::copy(key, key + 3, stylesKey_);
    legStyles_.assign(order_.size(), 0);
    inPieces(order_.size(), [&](size_t from, size_t to) {
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
            const TrackPoint& newer = copy(i - 1);
            const TrackPoint& older = copy(i);
            // The gap threshold is in seconds.
            const bool gap = longerThanSeconds(std::fabs(older.t - newer.t), settings_.noDataSeconds);
            if (gap) {
                legStyles_[i] = quint8(LegStyle::Gap);
                continue;
            }
            const double v = double(older.speed) * 1.852;
            const bool speeding = settings_.speedLimit < v && v <= gaugeMaxSpeed;
            legStyles_[i] = quint8((older.online == 0 ? 1 : 0) + (speeding ? 2 : 0));
        }
    });
}

QPoint TrackLayer::screen(const TrackPoint& p, qint64 ox, qint64 oy, int z, int base) const
{
    WorldPixel wp;
    calc_xy(p.lon, p.lat, z, base, wp);
    return QPoint(toScreen(wp.x, ox), toScreen(wp.y, oy));
}

void TrackLayer::drawLegArrow(QPainter& canvas, QPoint newer, QPoint older, QColor colour, int z)
{
    const int dx = newer.x() - older.x();
    const int dy = newer.y() - older.y();
    int L = roundInt(std::sqrt(double(dx) * dx + double(dy) * dy));
    const double theta = std::atan2(double(dy), double(dx));
    double a, h;
    if (z > 16) {
        a = kPi / 12;
        h = 16;
        L = roundInt(L / 4.0);
    } else {
        a = kPi / 16;
        h = 12;
        L = roundInt(L / 8.0);
    }
    const QPoint tip = newer + QPoint(roundInt(L * std::cos(theta + kPi)), roundInt(L * std::sin(theta + kPi)));
    const auto c = arrowHead(tip, theta, h, a);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    canvas.drawPolygon(c.data(), 3);
}

void TrackLayer::drawEndArrow(QPainter& canvas, qint64 ox, qint64 oy, int alphaStep)
{
    int a = -1;
    for (size_t i = 0; i < order_.size(); ++i)
        if (copy(i).isPosition()) {
            a = int(i);
            break;
        }
    if (a < 0)
        return;
    int b = -1;
    for (size_t i = size_t(a) + 1; i < order_.size(); ++i)
        if (copy(i).speed != 0) {
            b = int(i);
            break;
        }
    if (b < 0)
        return;
    const TrackPoint& A = copy(size_t(a));
    const TrackPoint& B = copy(size_t(b));
    const int base = baseMapType();
    // The direction is measured at zoom 20.
    WorldPixel wa, wb;
    calc_xy(A.lon, A.lat, 20, base, wa);
    calc_xy(B.lon, B.lat, 20, base, wb);
    const double theta = std::atan2(double(wa.y - wb.y), double(wa.x - wb.x));
    const QPoint pa = screen(A, ox, oy, zoom(), base);
    const auto u = [theta](double r) {
        return QPoint(roundInt(r * std::cos(theta + kPi)), roundInt(r * std::sin(theta + kPi)));
    };
    const auto draw = [&](QColor colour, int tipBack, double head, int lineFrom, int lineTo, int lineWidth) {
        const auto c = arrowHead(pa + u(tipBack), theta, head, kPi / 4);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(colour);
        canvas.drawPolygon(c.data(), 3);
        QPen pen(colour, lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        canvas.setPen(pen);
        canvas.drawLine(pa + u(lineFrom), pa + u(lineTo));
    };
    draw(trackColour(settings_.trackArrowColor, alphaStep), 1, 35, 16, 56, 13);
    draw(trackColour(settings_.noSatArrowColor, alphaStep), 8, 24, 21, 54, 9);
}

void TrackLayer::drawLabel(QPainter& canvas, int x, int y, const TrackPoint& p, const PointTextContext& ctx)
{
    const QString text = trackLabelText(selection_.trackPoints, p, ctx);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const int W = int(std::ceil(path.boundingRect().width())) + 26;
    const QPoint poly[5] = {{x + 3, y + 3}, {x + 12, y + 12}, {x + 14 + W, y + 12}, {x + 14 + W, y + 40}, {x + 3, y + 40}};
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(QColor::fromRgba(0xFFFFFFE1));
    canvas.setPen(QPen(Qt::black, 2));
    canvas.drawPolygon(poly, 5);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    canvas.drawText(QRect(x + 24, y + 20, W + 200, 20), Qt::AlignLeft | Qt::AlignTop, text);
    int icon = 0;
    if (p.message == kCodeParking)
        icon = 2;
    else if (p.message == kCodeStop)
        icon = 3;
    else if (p.named)
        icon = 1;
    canvas.drawImage(QPoint(x + 8, y + 18), mapPicture(PictureList::ImageList1, icon));
    canvas.restore();
}

void TrackLayer::refresh_groute(QPainter& canvas, qint64 ox, qint64 oy)
{
    ensureCopies();
    const int n = int(order_.size());
    lastRasterised_ = 0;
    lastVisibleLegs_ = 0;
    lastFromAhead_ = false;
    if (n == 0) {
        selection_.trackLengthExact = 0;
        selection_.trackLengthKm = 0;
        if (hooks.lengthChanged)
            hooks.lengthChanged();
        return;
    }
    // The leg lengths of a new selection on their own thread while the
    // legs are drawn; it reads only the working copies.
    std::jthread lengths;
    if (!lengthsValid_)
        lengths = std::jthread([this] { computeLengths(); });
    const int s = drawnStart();
    const int z = zoom();
    const int base = baseMapType();
    const int gaugeMax = hooks.gaugeMaxSpeed ? hooks.gaugeMaxSpeed() : 200;
    ensureStyles(gaugeMax);
    takeWorkAhead();
    const std::vector<PixelPt>& px = pixels(z, base);

    bool translatedOnly = true;
    const QRect reach = reachableRect(canvas, &translatedOnly);
    const int margin = 64 + std::max<int>(settings_.trackWidth, settings_.noSatWidth);
    const QRect view = reach.adjusted(-margin, -margin, margin, margin);
    const auto sp = [&](int i) { return QPoint(toScreen(px[size_t(i)].x, ox), toScreen(px[size_t(i)].y, oy)); };
    const bool fixedInfo = settings_.fixedInfo && (hooks.isChecked || hooks.checkedRows);

    // Node-mark cells and labels are collected while few enough are visible.
    std::vector<int> cells;
    bool cellsOverflow = false;
    std::vector<int> labels;
    const auto addCell = [&](int i, QPoint p) {
        if (!view.contains(p) || cellsOverflow)
            return;
        if (int(cells.size()) >= kMarkLimit) {
            cellsOverflow = true;
            cells.clear();
            return;
        }
        cells.push_back(i);
    };

    canvas.save();
    const Settings& S0 = settings_;
    const QPoint p0 = sp(0);
    if (!settings_.hideTrackNodes && reach.adjusted(-8, -8, 8, 8).contains(p0))
        canvas.drawImage(p0 - QPoint(4, 4), mapPicture(PictureList::Lamps, 3));
    if ((flags_[0] & kLegFlagNamed) ? (S0.showStopSigns || !S0.hideTrackNodes) : (!S0.hideTrackNodes && z > 13))
        addCell(0, p0);
    if (s == 1 && fixedInfo && !hooks.checkedRows && hooks.isChecked(order_[0]))
        labels.push_back(0);

    // Pens of the five leg styles.
    struct StylePen {
        QColor colour;
        int width;
        quint8 dash;
        int alphaStep;
        QColor arrow;
    };
    std::array<StylePen, size_t(LegStyle::Count)> pens;
    const auto& S = settings_;
    pens[size_t(LegStyle::Online)] = {trackColour(S.trackColorOnline, S.trackAlpha), S.trackWidth, S.trackStyleOnline,
                                      S.trackAlpha, trackColour(S.trackArrowColor, S.trackAlpha)};
    pens[size_t(LegStyle::Offline)] = {trackColour(S.trackColorOffline, S.trackAlpha), S.trackWidth,
                                       S.trackStyleOffline, S.trackAlpha, trackColour(S.trackArrowColor, S.trackAlpha)};
    pens[size_t(LegStyle::OnlineSpeeding)] = {trackColour(S.speedingColor, S.trackAlpha), S.trackWidth,
                                              S.trackStyleOnline, S.trackAlpha,
                                              trackColour(S.trackArrowColor, S.trackAlpha)};
    pens[size_t(LegStyle::OfflineSpeeding)] = {trackColour(S.speedingColor, S.trackAlpha), S.trackWidth,
                                               S.trackStyleOffline, S.trackAlpha,
                                               trackColour(S.trackArrowColor, S.trackAlpha)};
    pens[size_t(LegStyle::Gap)] = {trackColour(S.noSatColor, S.noSatAlpha), S.noSatWidth, S.noSatStyle, S.noSatAlpha,
                                   trackColour(S.noSatArrowColor, S.noSatAlpha)};

    std::vector<RasterPen> rasterPens;
    for (const StylePen& p : pens)
        rasterPens.push_back({p.colour, p.width, dashPixels(dashPattern(p.dash), p.width)});

    // The legs, newest to oldest.
    LegInput in;
    in.px = px.data();
    in.styles = legStyles_.data();
    in.flags = flags_.data();
    in.ox = ox;
    in.oy = oy;
    in.view = view;
    // What the marks and the world raster of a zoom depend on.
    const auto marksAt = [&](int zz, LegInput& into) {
        into.plainMarks = !settings_.hideTrackNodes && zz > 13;
        into.namedMarks = settings_.showStopSigns || !settings_.hideTrackNodes;
        into.arrowsWanted = settings_.trackArrows && zz > 14;
        into.markLimit = kMarkLimit;
    };
    const auto keyAt = [&](int zz, const LegInput& marks) {
        WorldKey key;
        key.generation = copiesGeneration_;
        key.zoom = zz;
        key.base = base;
        std::copy(stylesKey_, stylesKey_ + 3, key.styles);
        for (size_t k = 0; k < pens.size(); ++k)
            key.pens[k] = {pens[k].colour.rgba(), pens[k].width, pens[k].dash};
        key.marks = (marks.plainMarks ? 1 : 0) | (marks.namedMarks ? 2 : 0) | (marks.arrowsWanted ? 4 : 0);
        return key;
    };
    marksAt(z, in);

    int segments = 0;
    int visibleLegs = 0;
    bool arrowsOverflow = false;
    std::vector<int> arrowLegs;
    const auto takeLists = [&](const std::vector<int>& cellList, bool cellOver, const std::vector<int>& arrowList,
                               bool arrowOver, bool cull) {
        const auto inView = [&](int i) {
            return !cull || view.contains(QPoint(toScreen(px[size_t(i)].x, ox), toScreen(px[size_t(i)].y, oy)));
        };
        cellsOverflow = cellsOverflow || cellOver;
        for (int i : cellList)
            if (inView(i))
                cells.push_back(i);
        arrowsOverflow = arrowsOverflow || arrowOver;
        for (int i : arrowList)
            if (inView(i - 1) || inView(i))
                arrowLegs.push_back(i);
    };

    bool worldDrawn = false;
    if (translatedOnly && n - s > kPenLegLimit) {
        // A dense track: rasterised once per zoom in world pixels (when it
        // fits), each redraw shows the part the canvas covers.
        const WorldKey key = keyAt(z, in);
        const WorldRaster& world = worldRaster(key, in, n, rasterPens, margin);
        if (world.rasterised) {
            worldDrawn = true;
            lastFromAhead_ = world.madeAhead;
            const qint64 dx = ox - world.left, dy = oy - world.top;
            const QRect rasterRect(QPoint(0, 0), world.raster.size());
            if (std::llabs(dx) < (qint64(1) << 30) && std::llabs(dy) < (qint64(1) << 30)) {
                const QRect part = reach.translated(int(dx), int(dy)).intersected(rasterRect);
                if (!part.isEmpty())
                    world.raster.compositePart(canvas, part, part.topLeft() - QPoint(int(dx), int(dy)), s);
            }
            segments = world.segments;
            visibleLegs = world.segments;
            lastRasterised_ = segments;
            // The lists cover the whole track: only the drawn part counts.
            std::vector<int> drawnCells, drawnArrows;
            for (int i : world.cells)
                if (i >= s)
                    drawnCells.push_back(i);
            for (int i : world.arrows)
                if (i >= s)
                    drawnArrows.push_back(i);
            takeLists(drawnCells, world.cellsOverflow, drawnArrows, world.arrowsOverflow, true);
            if (world.cellsPerRedraw) {
                for (int i = s; i < n && !cellsOverflow; ++i) {
                    const bool eligible = (flags_[size_t(i)] & kLegFlagNamed) ? in.namedMarks : in.plainMarks;
                    if (eligible && view.contains(QPoint(toScreen(px[size_t(i)].x, ox), toScreen(px[size_t(i)].y, oy))))
                        cells.push_back(i);
                    if (int(cells.size()) > kMarkLimit)
                        cellsOverflow = true;
                }
            }
        }
    }
    if (worldDrawn) {
        // The neighbouring zooms ahead, the way of the last change first.
        std::vector<AheadZoom> ahead;
        if (lastZoom_ != z || aheadEpoch_ != epoch_) {
            aheadGiven_.clear();
            aheadEpoch_ = epoch_;
        }
        const int first = lastZoom_ > z ? -1 : 1;
        for (int dz : {first, -first}) {
            const int zz = z + dz;
            if (zz < kMinZoom || zz > kMaxZoom)
                continue;
            AheadZoom a;
            marksAt(zz, a.in);
            a.key = keyAt(zz, a.in);
            if (std::none_of(worlds_.begin(), worlds_.end(), [&](const WorldRaster& w) { return w.key == a.key; })
                && std::find(aheadGiven_.begin(), aheadGiven_.end(), a.key) == aheadGiven_.end())
                ahead.push_back(std::move(a));
        }
        if (!ahead_)
            for (const AheadZoom& a : ahead)
                aheadGiven_.push_back(a.key);
        startWorkAhead(std::move(ahead), rasterPens, margin);
    }
    lastZoom_ = z;
    if (!worldDrawn) {
        // Culled to the canvas; a long track in pieces over several threads.
        const int legs = n - s;
        const int threads = legs >= kParallelLegs ? workerThreads() : 1;
        std::vector<LegChunk> chunks(size_t(std::max(1, threads)));
        parallelFor(int(chunks.size()), threads, [&](int k) {
            const int from = s + int(qint64(legs) * k / qint64(chunks.size()));
            const int to = s + int(qint64(legs) * (k + 1) / qint64(chunks.size()));
            if (from < to)
                collectLegs(in, from, to, chunks[size_t(k)]);
        });
        for (const LegChunk& c : chunks) {
            segments += c.segments;
            visibleLegs += c.visibleLegs;
            takeLists(c.cells, c.cellsOverflow, c.arrows, c.arrowsOverflow, false);
        }
        if (segments > kPenLegLimit && translatedOnly) {
            TrackRaster raster;
            rasteriseChunks(chunks, reach.size(), reach.topLeft(), rasterPens, 1, false, raster);
            raster.composite(canvas);
            lastRasterised_ = segments;
        } else {
            canvas.setRenderHint(QPainter::Antialiasing, true);
            canvas.setBrush(Qt::NoBrush);
            for (const LegChunk& c : chunks) {
                for (const LegChunk::Run& r : c.runs) {
                    const StylePen& stylePen = pens[r.style];
                    QPen pen(stylePen.colour, stylePen.width);
                    setDash(pen, stylePen.dash);
                    canvas.setPen(pen);
                    canvas.drawPolyline(c.points.data() + r.start, r.count);
                }
            }
        }
    }
    if (int(arrowLegs.size()) > kMarkLimit)
        arrowsOverflow = true;
    if (int(cells.size()) > kMarkLimit)
        cellsOverflow = true;
    if (cellsOverflow)
        cells.clear();
    const int lastLegStyle = n > s ? legStyles_[size_t(n - 1)] : -1;
    lastVisibleLegs_ = visibleLegs;

    // Labels of the checked copies of the drawn part.
    if (fixedInfo) {
        if (hooks.checkedRows) {
            for (int row : hooks.checkedRows()) {
                if (row < 0 || row >= int(rowToCopy_.size()))
                    continue;
                const int i = rowToCopy_[size_t(row)];
                if (i >= s || (i == 0 && s == 1))
                    labels.push_back(i);
            }
            std::sort(labels.begin(), labels.end());
        } else {
            for (int i = s; i < n; ++i)
                if (hooks.isChecked(order_[size_t(i)]))
                    labels.push_back(i);
        }
    }

    if (!arrowsOverflow) {
        canvas.setRenderHint(QPainter::Antialiasing, true);
        for (int i : arrowLegs)
            drawLegArrow(canvas, sp(i - 1), sp(i), pens[legStyles_[size_t(i)]].arrow, z);
    }

    // Length of the drawn part.
    if (lengths.joinable())
        lengths.join();
    const double length = lengthPrefix_[size_t(n - 1)] - lengthPrefix_[size_t(s - 1)];
    selection_.trackLengthExact = length;
    selection_.trackLengthKm = okr2(1, length);

    // Node marks.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i : cells) {
        const TrackPoint& c = copy(size_t(i));
        const QPoint q = sp(i) - QPoint(4, 4);
        if (!c.named) {
            if (S.hideTrackNodes || z <= 13)
                continue;
            if (z > 15)
                canvas.drawImage(q, mapPicture(PictureList::Lamps, 3));
            else
                canvas.drawImage(q + QPoint(2, 2), mapPicture(PictureList::Lamps2, 3));
        } else if (S.showStopSigns) {
            if (z > 14)
                canvas.drawImage(q - QPoint(4, 4), mapPicture(PictureList::ImageList2, 195));
            else
                canvas.drawImage(q, mapPicture(PictureList::ImSSign, 2));
        } else if (!S.hideTrackNodes) {
            if (z > 15)
                canvas.drawImage(q, mapPicture(PictureList::Lamps, 2));
            else
                canvas.drawImage(q + QPoint(2, 2), mapPicture(PictureList::Lamps2, 2));
        }
    }

    // End arrow: the last leg's transparency, or the track's when no leg ran.
    if (n > 1 && S.trackArrows) {
        canvas.setRenderHint(QPainter::Antialiasing, true);
        const int alpha = lastLegStyle < 0 ? S.trackAlpha : pens[size_t(lastLegStyle)].alphaStep;
        drawEndArrow(canvas, ox, oy, alpha);
    }

    if (!labels.empty()) {
        const PointTextContext ctx = hooks.textContext ? hooks.textContext() : PointTextContext{};
        for (int i : labels) {
            const QPoint q = sp(i);
            if (view.contains(q))
                drawLabel(canvas, q.x(), q.y(), copy(size_t(i)), ctx);
        }
    }
    canvas.restore();
    if (hooks.lengthChanged)
        hooks.lengthChanged();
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
    buildWorld(key, common, zooms_.front().px, n, pens, margin, workerThreads(), worlds_.front());
}

void TrackLayer::buildWorld(const WorldKey& key, const LegInput& common, const std::vector<PixelPt>& px, int n,
                            const std::vector<RasterPen>& pens, int margin, int threadsAtMost, WorldRaster& world)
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
    const int threads = legs >= kParallelLegs ? workerThreads() : 1;
    std::vector<LegChunk> chunks(size_t(std::max(1, threads)));
    parallelFor(int(chunks.size()), std::min(threads, threadsAtMost), [&](int k) {
        const int from = s + int(qint64(legs) * k / qint64(chunks.size()));
        const int to = s + int(qint64(legs) * (k + 1) / qint64(chunks.size()));
        if (from < to)
            collectLegs(in, from, to, chunks[size_t(k)]);
    });
    int segments = 0;
    for (const LegChunk& c : chunks) {
        segments += c.segments;
        world.cellsOverflow = world.cellsOverflow || c.cellsOverflow;
        world.cells.insert(world.cells.end(), c.cells.begin(), c.cells.end());
        world.arrowsOverflow = world.arrowsOverflow || c.arrowsOverflow;
        world.arrows.insert(world.arrows.end(), c.arrows.begin(), c.arrows.end());
    }
    if (segments <= kPenLegLimit)
        return;  // few enough for pens: drawn culled to each canvas
    if (world.cellsOverflow) {
        // Too many for the whole track; each redraw then finds the visible ones.
        world.cells.clear();
        world.cellsOverflow = false;
        world.cellsPerRedraw = true;
    }
    rasteriseChunks(chunks, QSize(int(w), int(h)), QPoint(0, 0), pens, 1, true, world.raster);
    world.left = in.ox;
    world.top = in.oy;
    world.segments = segments;
    world.rasterised = true;
}

std::optional<double> TrackLayer::standstillReference()
{
    const int s = drawnStart();
    if (s <= 1 || s > int(order_.size()))
        return std::nullopt;
    const PointTextContext ctx = hooks.textContext ? hooks.textContext() : PointTextContext{};
    return ctx.local(copy(size_t(s - 1)).t);
}

void TrackLayer::refresh_p(QPainter& canvas, qint64 ox, qint64 oy)
{
    if (selection_.pointMarks.empty())
        return;
    const std::optional<double> ref = standstillReference();
    const int z = zoom();
    const int base = baseMapType();
    bool translatedOnly = true;
    const QRect view = reachableRect(canvas, &translatedOnly).adjusted(-24, -24, 24, 24);
    for (const crd_st& m : selection_.pointMarks) {
        if (ref && m.start() > *ref)
            continue;
        WorldPixel wp;
        calc_xy(m.lon, m.lat, z, base, wp);
        const QPoint q(toScreen(wp.x, ox), toScreen(wp.y, oy));
        if (!view.contains(q))
            continue;
        if (z > 14)
            canvas.drawImage(q - QPoint(12, 12), mapPicture(PictureList::ImSigns, 0));
        else
            canvas.drawImage(q - QPoint(4, 4), mapPicture(PictureList::ImSSign, 0));
    }
}

void TrackLayer::refresh_car(QPainter& canvas, qint64 ox, qint64 oy, bool withHint)
{
    if (selection_.objectIndex < 0)
        return;
    for (const TrackPoint& p : selection_.trackPoints.records())
        if (p.isPosition())
            return;
    const std::optional<TrackObjectInfo> info =
        hooks.objectInfo ? hooks.objectInfo(selection_.objectIndex) : std::nullopt;
    const int set = info ? info->carPictureSet : 0;
    const PointTextContext ctx = hooks.textContext ? hooks.textContext() : PointTextContext{};
    const int objectSatellites = info && info->last ? info->last->satellite : 0;

    const TrackPoint* p = nullptr;
    QString contr;
    CarHintSource source = CarHintSource::Row;
    if (!selection_.lastBefore.empty()) {
        p = &selection_.lastBefore[0];
        contr = selection_.lastBefore.placeText(*p);
    } else if (info && info->last && info->last->message > 252 && info->last->satellite > 2) {
        p = &*info->last;
        contr = info->lastContr;
        source = CarHintSource::LastKnown;
    }
    if (!p)
        return;
    const QPoint q = screen(*p, ox, oy, zoom(), baseMapType());
    canvas.drawImage(q - QPoint(24, 24), mapPicture(PictureList::PngCar, 6 * set + 3));
    if (!withHint || !hooks.addHint)
        return;
    CarHint h;
    h.lon = p->lon;
    h.lat = p->lat;
    h.x = q.x();
    h.y = q.y();
    h.text = carHintText(contr, *p, objectSatellites, source, ctx).left(255);
    if (source == CarHintSource::Row) {
        const double local = ctx.local(p->t);
        h.date = std::trunc(local);
        h.time = local - std::trunc(local);
        h.named = contr != QLatin1String("-") && contr != QLatin1String("NOP");
    } else {
        h.date = p->date();
        h.time = p->time();
        h.named = p->named;
    }
    hooks.addHint(h);
}

void TrackLayer::registerLayers(MapLayers& layers)
{
    layers.add(legsLayer);
    layers.add(parkingLayer);
    layers.add(carLayer);
}

}  // namespace corvane
