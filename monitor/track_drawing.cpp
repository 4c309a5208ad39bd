// The drawing of the track layers: refresh_groute in its steps (the first
// copy, the pens, the legs from a world raster or culled to the canvas, the
// leg arrows, the node marks, the end arrow, the labels of checked copies,
// the track length). The parking marks and the car marker are drawn in
// track_parking_car.cpp. What the legs are drawn from is made
// elsewhere: the working copies, styles and pixels in track_copies.cpp, the
// world rasters in track_world_raster.cpp, the work ahead of the
// neighbouring zooms in track_work_ahead.cpp.
//
// Main thread only: the painter is the map view's. The legs are collected
// on several threads (track_legs.h), which read the pixels, styles and
// flags and touch no painter; the leg lengths of a new selection are summed
// on a thread of their own while the legs are drawn.
#include "monitor/track_drawing.h"

#include "map/map_layers.h"
#include "map/map_drawing.h"
#include "map/projection.h"
#include "map/map_pictures.h"
#include "monitor/track_legs.h"
#include "monitor/track_canvas.h"
#include "monitor/track_raster.h"
#include "shell/daycount.h"
#include "shell/numtext.h"
#include "shell/settings.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

namespace corvane {

namespace {

constexpr double kPi = 3.14159265358979323846;
int roundInt(double v)
{
    return int(Round(v));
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

TrackLayer::TrackLayer(Selection& selection, const Settings& settings) : selection_(selection), settings_(settings)
{
}

int TrackLayer::zoom() const
{
    return std::clamp(host ? host->zoom() : 1, kMinZoom, kMaxZoom);
}

int TrackLayer::baseMapType() const
{
    return host ? host->baseMapType() : 0;
}

int TrackLayer::drawnStart()
{
    ensureCopies();
    const std::optional<std::pair<int, int>> slider = host ? host->slider() : std::nullopt;
    if (settings_.wholeRoute || !slider)
        return 1;
    const auto [maximum, position] = *slider;
    const int s = int(std::max<qint64>(1, Round(double(maximum) - double(position) + 1)));
    return std::clamp(s, 1, std::max(1, int(order_.size())));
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

// What one redraw of the legs works with and collects: the canvas's
// reach, the pens, the legs' input, and the node-mark cells, labels and
// leg arrows found while the legs are read.
struct TrackLayer::Redraw {
    // Pens of the five leg styles.
    struct StylePen {
        QColor colour;
        int width;
        quint8 dash;
        int alphaStep;
        QColor arrow;
    };

    int n = 0;  // working copies
    int s = 1;  // the drawn part starts at copies[s - 1]
    int z = 1;
    int base = 0;
    qint64 ox = 0;
    qint64 oy = 0;
    const std::vector<PixelPt>* px = nullptr;
    bool translatedOnly = true;
    QRect reach;  // the canvas the painter reaches
    int margin = 0;
    QRect view;  // reach with the margin
    std::array<StylePen, size_t(LegStyle::Count)> pens;
    std::vector<RasterPen> rasterPens;
    LegInput in;

    std::vector<int> cells;
    bool cellsOverflow = false;
    std::vector<int> labels;
    std::vector<int> arrowLegs;
    bool arrowsOverflow = false;
    int segments = 0;
    int visibleLegs = 0;

    QPoint sp(int i) const
    {
        return QPoint(toScreen((*px)[size_t(i)].x, ox), toScreen((*px)[size_t(i)].y, oy));
    }

    // A node-mark cell while few enough are visible.
    void addCell(int i, QPoint p)
    {
        if (!view.contains(p) || cellsOverflow)
            return;
        if (int(cells.size()) >= kMarkLimit) {
            cellsOverflow = true;
            cells.clear();
            return;
        }
        cells.push_back(i);
    }

    // The cells and arrow legs of a piece of legs (`cull`: only those in view).
    void takeLists(const std::vector<int>& cellList, bool cellOver, const std::vector<int>& arrowList,
                   bool arrowOver, bool cull)
    {
        const auto inView = [&](int i) { return !cull || view.contains(sp(i)); };
        cellsOverflow = cellsOverflow || cellOver;
        for (int i : cellList)
            if (inView(i))
                cells.push_back(i);
        arrowsOverflow = arrowsOverflow || arrowOver;
        for (int i : arrowList)
            if (inView(i - 1) || inView(i))
                arrowLegs.push_back(i);
    }
};

void TrackLayer::refresh_groute(QPainter& canvas, qint64 ox, qint64 oy, bool surroundings)
{
    ensureCopies();
    const int n = int(order_.size());
    lastRasterised_ = 0;
    lastVisibleLegs_ = 0;
    lastFromAhead_ = false;
    if (n == 0) {
        selection_.trackLengthExact = 0;
        selection_.trackLengthKm = 0;
        if (host)
            host->lengthChanged();
        return;
    }
    // The leg lengths of a new selection on their own thread while the
    // legs are drawn; it reads only the working copies.
    std::jthread lengths;
    if (!lengthsValid_)
        lengths = std::jthread([this] { computeLengths(); });
    Redraw r;
    r.n = n;
    r.s = drawnStart();
    r.z = zoom();
    r.base = baseMapType();
    r.ox = ox;
    r.oy = oy;
    const int gaugeMax = host ? host->gaugeMaxSpeed() : 200;
    ensureStyles(gaugeMax);
    takeWorkAhead();
    r.px = &pixels(r.z, r.base);
    r.reach = reachableRect(canvas, &r.translatedOnly);
    r.margin = 64 + std::max<int>(settings_.trackWidth, settings_.noSatWidth);
    r.view = r.reach.adjusted(-r.margin, -r.margin, r.margin, r.margin);
    const bool fixedInfo = settings_.fixedInfo && host;

    canvas.save();
    drawFirstCopy(canvas, r);
    setPens(r);
    setLegInput(r);

    const bool worldDrawn = r.translatedOnly && n - r.s > kPenLegLimit && drawFromWorldRaster(canvas, r);
    // With the background pre-render on, the view's redraw is followed by
    // the hand-over of its surroundings, which draws the legs again over
    // them: the work ahead starts from that drawing, so that its pixels and
    // rasters are not made while the pre-render's picture is (and the
    // hand-over draws over it).
    const bool aheadNow = surroundings || !settings_.mapRasterCache;
    if (worldDrawn && aheadNow)
        startAheadOfZoom(r);
    if (aheadNow)
        lastZoom_ = r.z;
    if (!worldDrawn)
        drawCulledLegs(canvas, r);
    if (int(r.arrowLegs.size()) > kMarkLimit)
        r.arrowsOverflow = true;
    if (int(r.cells.size()) > kMarkLimit)
        r.cellsOverflow = true;
    if (r.cellsOverflow)
        r.cells.clear();
    const int lastLegStyle = n > r.s ? (*legStyles_)[size_t(n - 1)] : -1;
    lastVisibleLegs_ = r.visibleLegs;

    if (fixedInfo)
        collectLabels(r);
    if (!r.arrowsOverflow)
        drawLegArrows(canvas, r);

    // Length of the drawn part.
    if (lengths.joinable())
        lengths.join();
    const double length = lengthPrefix_[size_t(n - 1)] - lengthPrefix_[size_t(r.s - 1)];
    selection_.trackLengthExact = length;
    selection_.trackLengthKm = okr2(1, length);

    drawNodeMarks(canvas, r);
    // End arrow: the last leg's transparency, or the track's when no leg ran.
    if (n > 1 && settings_.trackArrows) {
        canvas.setRenderHint(QPainter::Antialiasing, true);
        const int alpha = lastLegStyle < 0 ? settings_.trackAlpha : r.pens[size_t(lastLegStyle)].alphaStep;
        drawEndArrow(canvas, ox, oy, alpha);
    }
    drawLabels(canvas, r);
    canvas.restore();
    if (host)
        host->lengthChanged();
}

void TrackLayer::drawFirstCopy(QPainter& canvas, Redraw& r)
{
    const Settings& S = settings_;
    const QPoint p0 = r.sp(0);
    if (!S.hideTrackNodes && r.reach.adjusted(-8, -8, 8, 8).contains(p0))
        canvas.drawImage(p0 - QPoint(4, 4), mapPicture(PictureList::Lamps, 3));
    if (((*flags_)[0] & kLegFlagNamed) ? (S.showStopSigns || !S.hideTrackNodes) : (!S.hideTrackNodes && r.z > 13))
        r.addCell(0, p0);
}

void TrackLayer::setPens(Redraw& r) const
{
    const auto& S = settings_;
    const QColor arrow = trackColour(S.trackArrowColor, S.trackAlpha);
    r.pens[size_t(LegStyle::Online)] = {trackColour(S.trackColorOnline, S.trackAlpha), S.trackWidth,
                                        S.trackStyleOnline, S.trackAlpha, arrow};
    r.pens[size_t(LegStyle::Offline)] = {trackColour(S.trackColorOffline, S.trackAlpha), S.trackWidth,
                                         S.trackStyleOffline, S.trackAlpha, arrow};
    r.pens[size_t(LegStyle::OnlineSpeeding)] = {trackColour(S.speedingColor, S.trackAlpha), S.trackWidth,
                                                S.trackStyleOnline, S.trackAlpha, arrow};
    r.pens[size_t(LegStyle::OfflineSpeeding)] = {trackColour(S.speedingColor, S.trackAlpha), S.trackWidth,
                                                 S.trackStyleOffline, S.trackAlpha, arrow};
    r.pens[size_t(LegStyle::Gap)] = {trackColour(S.noSatColor, S.noSatAlpha), S.noSatWidth, S.noSatStyle,
                                     S.noSatAlpha, trackColour(S.noSatArrowColor, S.noSatAlpha)};
    for (const Redraw::StylePen& p : r.pens)
        r.rasterPens.push_back({p.colour, p.width, dashPixels(dashPattern(p.dash), p.width)});
}

void TrackLayer::setLegInput(Redraw& r) const
{
    // The legs, newest to oldest.
    r.in.px = r.px->data();
    r.in.styles = legStyles_->data();
    r.in.flags = flags_->data();
    r.in.ox = r.ox;
    r.in.oy = r.oy;
    r.in.view = r.view;
    setMarks(r.z, r.in);
}

void TrackLayer::setMarks(int z, LegInput& into) const
{
    into.plainMarks = !settings_.hideTrackNodes && z > 13;
    into.namedMarks = settings_.showStopSigns || !settings_.hideTrackNodes;
    into.arrowsWanted = settings_.trackArrows && z > 14;
    into.markLimit = kMarkLimit;
}

TrackLayer::WorldKey TrackLayer::worldKey(int z, const Redraw& r, const LegInput& marks) const
{
    WorldKey key;
    key.generation = copiesGeneration_;
    key.zoom = z;
    key.base = r.base;
    std::copy(stylesKey_, stylesKey_ + 3, key.styles);
    for (size_t k = 0; k < r.pens.size(); ++k)
        key.pens[k] = {r.pens[k].colour.rgba(), r.pens[k].width, r.pens[k].dash};
    key.marks = (marks.plainMarks ? 1 : 0) | (marks.namedMarks ? 2 : 0) | (marks.arrowsWanted ? 4 : 0);
    return key;
}

bool TrackLayer::drawFromWorldRaster(QPainter& canvas, Redraw& r)
{
    // A dense track: rasterised once per zoom in world pixels (when it
    // fits), each redraw shows the part the canvas covers.
    const WorldKey key = worldKey(r.z, r, r.in);
    const WorldRaster& world = worldRaster(key, r.in, r.n, r.rasterPens, r.margin);
    if (!world.rasterised)
        return false;
    lastFromAhead_ = world.madeAhead;
    const qint64 dx = r.ox - world.left, dy = r.oy - world.top;
    const QRect rasterRect(QPoint(0, 0), world.raster.size());
    if (std::llabs(dx) < (qint64(1) << 30) && std::llabs(dy) < (qint64(1) << 30)) {
        const QRect part = r.reach.translated(int(dx), int(dy)).intersected(rasterRect);
        if (!part.isEmpty())
            world.raster.compositePart(canvas, part, part.topLeft() - QPoint(int(dx), int(dy)), r.s);
    }
    r.segments = world.segments;
    r.visibleLegs = world.segments;
    lastRasterised_ = r.segments;
    // The lists cover the whole track: only the drawn part counts.
    std::vector<int> drawnCells, drawnArrows;
    for (int i : world.cells)
        if (i >= r.s)
            drawnCells.push_back(i);
    for (int i : world.arrows)
        if (i >= r.s)
            drawnArrows.push_back(i);
    r.takeLists(drawnCells, world.cellsOverflow, drawnArrows, world.arrowsOverflow, true);
    if (world.cellsPerRedraw) {
        for (int i = r.s; i < r.n && !r.cellsOverflow; ++i) {
            const bool eligible = ((*flags_)[size_t(i)] & kLegFlagNamed) ? r.in.namedMarks : r.in.plainMarks;
            if (eligible && r.view.contains(r.sp(i)))
                r.cells.push_back(i);
            if (int(r.cells.size()) > kMarkLimit)
                r.cellsOverflow = true;
        }
    }
    return true;
}

void TrackLayer::startAheadOfZoom(const Redraw& r)
{
    // The neighbouring zooms ahead, the way of the last change first.
    std::vector<AheadZoom> ahead;
    if (lastZoom_ != r.z || aheadEpoch_ != epoch_) {
        aheadGiven_.clear();
        aheadEpoch_ = epoch_;
    }
    const int first = lastZoom_ > r.z ? -1 : 1;
    for (int dz : {first, -first}) {
        const int zz = r.z + dz;
        if (zz < kMinZoom || zz > kMaxZoom)
            continue;
        AheadZoom a;
        setMarks(zz, a.in);
        a.key = worldKey(zz, r, a.in);
        if (std::none_of(worlds_.begin(), worlds_.end(), [&](const WorldRaster& w) { return w.key == a.key; })
            && std::find(aheadGiven_.begin(), aheadGiven_.end(), a.key) == aheadGiven_.end())
            ahead.push_back(std::move(a));
    }
    if (!ahead_)
        for (const AheadZoom& a : ahead)
            aheadGiven_.push_back(a.key);
    startWorkAhead(std::move(ahead), r.rasterPens, r.margin);
}

void TrackLayer::drawCulledLegs(QPainter& canvas, Redraw& r)
{
    // Culled to the canvas; a long track in pieces over several threads.
    const int legs = r.n - r.s;
    const int pieces = legs >= kParallelLegs ? kLegPieces : 1;
    const std::vector<LegChunk> chunks =
        collectLegsInPieces(r.in, r.s, r.n, pieces, std::min(pieces, trackWorkerThreads()));
    for (const LegChunk& c : chunks) {
        r.segments += c.segments;
        r.visibleLegs += c.visibleLegs;
        r.takeLists(c.cells, c.cellsOverflow, c.arrows, c.arrowsOverflow, false);
    }
    if (r.segments > kPenLegLimit && r.translatedOnly) {
        TrackRaster raster;
        rasteriseChunks(chunks, r.reach.size(), r.reach.topLeft(), r.rasterPens, 1, false, raster);
        raster.composite(canvas);
        lastRasterised_ = r.segments;
        return;
    }
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setBrush(Qt::NoBrush);
    for (const LegChunk& c : chunks) {
        for (const LegChunk::Run& run : c.runs) {
            const Redraw::StylePen& stylePen = r.pens[run.style];
            QPen pen(stylePen.colour, stylePen.width);
            setDash(pen, stylePen.dash);
            canvas.setPen(pen);
            canvas.drawPolyline(c.points.data() + run.start, run.count);
        }
    }
}

void TrackLayer::collectLabels(Redraw& r)
{
    // Labels of the checked copies of the drawn part.
    if (const std::optional<std::vector<int>> rows = host->checkedRows()) {
        for (int row : *rows) {
            const int i = copyOfRow(row);
            if (i >= r.s || (i == 0 && r.s == 1))
                r.labels.push_back(i);
        }
        std::sort(r.labels.begin(), r.labels.end());
    } else {
        if (r.s == 1 && host->isChecked(order_[0]))
            r.labels.push_back(0);
        for (int i = r.s; i < r.n; ++i)
            if (host->isChecked(order_[size_t(i)]))
                r.labels.push_back(i);
    }
}

void TrackLayer::drawLegArrows(QPainter& canvas, const Redraw& r)
{
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (int i : r.arrowLegs)
        drawLegArrow(canvas, r.sp(i - 1), r.sp(i), r.pens[(*legStyles_)[size_t(i)]].arrow, r.z);
}

void TrackLayer::drawNodeMarks(QPainter& canvas, const Redraw& r)
{
    const Settings& S = settings_;
    const int z = r.z;
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i : r.cells) {
        const TrackPoint& c = copy(size_t(i));
        const QPoint q = r.sp(i) - QPoint(4, 4);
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
}

void TrackLayer::drawLabels(QPainter& canvas, const Redraw& r)
{
    if (r.labels.empty())
        return;
    const PointTextContext ctx = host ? host->textContext() : PointTextContext{};
    for (int i : r.labels) {
        const QPoint q = r.sp(i);
        if (r.view.contains(q))
            drawLabel(canvas, q.x(), q.y(), copy(size_t(i)), ctx);
    }
}

void TrackLayer::registerLayers(MapLayers& layers)
{
    layers.add(legsLayer);
    layers.add(parkingLayer);
    layers.add(carLayer);
}

void TrackLayer::unregisterLayers(MapLayers& layers)
{
    layers.remove(legsLayer);
    layers.remove(parkingLayer);
    layers.remove(carLayer);
}

}  // namespace corvane
