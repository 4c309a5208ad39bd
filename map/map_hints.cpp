/*
 * Finds what lies under the mouse on the map and paints a balloon about it straight into the map
 * picture. Each redraw runs refresh_hints, which turns the data sources into small targets (a
 * pixel, a source and an entry number) and indexes them; hoverSearch looks there first, then among
 * bookmarks and map objects. Texts of targets are fetched from the sources only when a balloon is
 * painted. show remembers the place and lines, so that revealAgain can restore the saved
 * background and paint the balloon again. ImageClick works apart from the target list and searches
 * the track, bookmarks and photo points itself.
 */
#include "map/map_hints.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "map/hint_icons.h"
#include "map/map_drawing.h"
#include "map/map_renderer.h"
#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "map/rubber_band.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// Distances of the hover search and the click, in world pixels.
constexpr int kTargetReach = 8;
constexpr int kBookmarkReach = 10;
constexpr int kTrackClickReach = 6;
// Compared with a strict less-than on each axis: 5 pixels off is a hit, 6 is not.
constexpr int kPrimitivePointReach = 6;
constexpr int kUserMapLineTolerance = 4;
constexpr int kPeopleMapLineTolerance = 3;
// The all-vehicles markers stand above their point.
constexpr int kVehicleMarkerLift = 8;

// Balloon colours (0x00BBGGRR).
constexpr quint32 kBalloonFillBgr = 0xE1FFFF;
constexpr quint32 kBalloonInkBgr = 0x57280C;

// The name carries two numbers around its marks: in "gr02sg05" balloonPlace reads group 2 at
// position 2 and image 5 at position 6.
bool isRoadSign(const QString& name)
{
    return name.startsWith(QLatin1String("gr")) && name.mid(4, 2) == QLatin1String("sg");
}

bool isCamera(const QString& name) { return name.startsWith(QLatin1String("[cam]")); }

// For shapes whose vertices are already world pixels. With the default rounding mode a half goes
// to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
std::vector<WorldPixel> roundedVertices(const std::vector<QPointF>& v)
{
    std::vector<WorldPixel> out;
    out.reserve(v.size());
    for (const QPointF& p : v)
        out.push_back({qint64(std::nearbyint(p.x())), qint64(std::nearbyint(p.y()))});
    return out;
}

// The three passes over point, line and polygon objects: the first point
// within reach, else the first line within tolerance, else the smallest
// polygon that contains m (the first on equal areas). -1 when none.
template <class Object, class VerticesOf, class TypeOf>
int hitObject(std::span<const Object> objects, const WorldPixel& m, int tolerance,
              VerticesOf verticesOf, TypeOf typeOf)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        if (typeOf(objects[i]) != 1)
            continue;
        // The vertices are made only after the type test, because verticesOf may have to project
        // every point of the object.
        const std::vector<WorldPixel> v = verticesOf(objects[i]);
        if (!v.empty() && std::llabs(v[0].x - m.x) < kPrimitivePointReach
            && std::llabs(v[0].y - m.y) < kPrimitivePointReach)
            return int(i);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (typeOf(objects[i]) != 2)
            continue;
        const std::vector<WorldPixel> v = verticesOf(objects[i]);
        // Starting at the second vertex, each step tests the segment that ends there; a line of
        // one vertex or none has no segment and is never hit.
        for (size_t k = 1; k < v.size(); ++k)
            if (CursorOnLine(m.x, m.y, v[k - 1].x, v[k - 1].y, v[k].x, v[k].y, tolerance))
                return int(i);
    }
    int hit = -1;
    double best = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (typeOf(objects[i]) != 3)
            continue;
        const std::vector<WorldPixel> v = verticesOf(objects[i]);
        if (!PointInRegion(v, m))
            continue;
        const double a = PolygonSquare(v);
        if (hit < 0 || a < best) {
            hit = int(i);
            best = a;
        }
    }
    return hit;
}

}  // namespace

MapHints::MapHints(MapRenderer& map, Settings& settings, Session& session,
                   SavedBackground& background)
    : map_(map), settings_(settings), session_(session), background_(background)
{
}

// Lists the parts that are not connected. The methods below test a part's pointer before they use
// it, so an absent part silences its own feature and leaves the rest working.
QStringList HintParts::missing() const
{
    QStringList out;
    if (!view)
        out << QStringLiteral("HintView");
    if (!track)
        out << QStringLiteral("HintTrack");
    if (!object)
        out << QStringLiteral("HintObject");
    if (!bookmarks)
        out << QStringLiteral("HintBookmarks");
    if (!primitives)
        out << QStringLiteral("HintPrimitives");
    if (!webCam)
        out << QStringLiteral("HintWebCam");
    if (!photoList)
        out << QStringLiteral("HintPhotoList");
    if (!overlays)
        out << QStringLiteral("HintOverlays");
    if (!player)
        out << QStringLiteral("HintPlayer");
    return out;
}

// A `now` callback, when set, replaces the ordinary clock for both the build moment and the hint
// texts.
double MapHints::clock() const { return now ? now() : Now(); }

HintTextContext MapHints::textContext() const
{
    return HintTextContext::fromSettings(settings_, session_.tzOffset, clock());
}

// -- building the targets --

void HintTargetsLayer::draw(const LayerCanvas& c)
{
    // Nothing is painted here: the layer uses the redraw to rebuild the targets for exactly the
    // size and origin of the picture being drawn.
    hints_.refresh_hints(c.area.size(), c.originX, c.originY);
}

// Rebuilds the target list, guarding against being called again from inside its own build.
// hoverSearch does nothing while ready_ is false, so it never reads a half-made list.
void MapHints::refresh_hints(QSize size, qint64 originX, qint64 originY)
{
    if (!settings_.pointHints)
        return;
    if (building_) {
        // A build is running (a source pumped messages): build again after it.
        buildAgain_ = true;
        return;
    }
    do {
        // Cleared before the build starts, so that a request arriving during the build is still
        // seen by the loop condition.
        buildAgain_ = false;
        building_ = true;
        ready_ = false;
        try {
            build(size, originX, originY);
            ready_ = true;
        } catch (...) {
            // The index holds positions in targets_, so both are emptied together. ready_ stays
            // false and hovering finds nothing until a later build succeeds; building_ is still
            // reset below, or no further build could start.
            targets_.clear();
            index_.clear();
        }
        building_ = false;
    } while (buildAgain_);
}

// Goes through the sources in a fixed order and stores one target per entry that qualifies. With
// allObjectsMode the vehicles replace the track, parkings, stops, fuel events and items; photo
// points and Halvorn entries are added in both modes.
void MapHints::build(QSize size, qint64 originX, qint64 originY)
{
    // The old list goes before the new one is made, and the new one has
    // room for an entry of every source at once: a list grown by doubling
    // would hold up to three times its size while it is moved.
    targets_ = {};
    index_.clear();
    // The first size is widened to 64 bits, so the whole sum is computed in 64 bits and cannot
    // overflow an int.
    qint64 bound = qint64(sources.vehicles.size()) + sources.parkings.size() + sources.stops.size()
        + sources.fuelEvents.size() + sources.items.size() + sources.photoPoints.size()
        + sources.halvornEvents.size() + sources.halvornObjects.size();
    const int trackCount = !settings_.allObjectsMode && parts.track ? parts.track->trackCount() : 0;
    targets_.reserve(size_t(bound + trackCount));
    // Taken once per build: targetMoment gives this same moment for every target that has no time
    // of its own.
    buildMoment_ = clock();
    builtAllVehicles_ = settings_.allObjectsMode;
    const int w = size.width();
    const int h = size.height();
    const int zoom = map_.curZoom;
    const int base = settings_.baseMapType;
    const auto screenOf = [&](double lon, double lat, qint64& x, qint64& y) {
        WorldPixel p;
        calc_xy(lon, lat, zoom, base, p);
        x = p.x - originX;
        y = p.y - originY;
    };
    // Places up to three pixels beyond the left and top edges still count; on the right and bottom
    // the last accepted values are w - 1 and h - 1.
    const auto inside = [&](qint64 x, qint64 y) { return x >= -3 && x < w && y >= -3 && y < h; };
    // Consecutive targets at the same pixel: the later one is not made.
    const auto sameAsLast = [&](qint64 x, qint64 y) {
        // Only the previous target is compared, whatever its source. Track points at x = 100, 100,
        // 101, 100 on one row give three targets, and a photo point on the pixel of the last
        // target before it gets none.
        return !targets_.empty() && targets_.back().x == x && targets_.back().y == y;
    };
    const auto add = [&](qint64 x, qint64 y, int index, Source source, quint8 kind,
                         bool pinned = false) {
        targets_.push_back({qint32(x), qint32(y), qint32(index), quint8(source), kind, pinned});
    };
    // One target per entry of `list` whose place is in the picture; with
    // `skipSame`, not when the previous target sits at the same pixel.
    const auto addEach = [&](const auto& list, Source source, bool skipSame, auto kindOf) {
        typename std::decay_t<decltype(list)>::value_type entry;
        for (int i = 0, c = list.size(); i < c; ++i) {
            // An entry that cannot be read is skipped without renumbering the others: the target
            // keeps i, the entry's number in its source, which targetText later passes to get.
            if (!list.get(i, entry))
                continue;
            qint64 x = 0, y = 0;
            screenOf(entry.lon, entry.lat, x, y);
            if (inside(x, y) && !(skipSame && sameAsLast(x, y)))
                add(x, y, i, source, kindOf(entry));
        }
    };

    if (settings_.allObjectsMode) {
        HintVehicle v;
        const int n = sources.vehicles.size();
        for (int i = 0; i < n; ++i) {
            if (!sources.vehicles.get(i, v) || !v.shown)
                continue;
            qint64 x = 0, y = 0;
            screenOf(v.fix.lon, v.fix.lat, x, y);
            // A vehicle outside the picture is kept and moved to a spot near the edge it left.
            // With w = 800, x = -120 becomes 50 and x = 950 becomes 760, while a y within the
            // picture stays. The flag must be taken before x and y change, since the hint text
            // depends on it. Vehicles on the same pixel each keep their own target.
            const bool pinned = x < 0 || y < 0 || x > w || y > h;
            if (x < 0)
                x = 50;
            if (y < 0)
                y = 60;
            if (x > w)
                x = w - 40;
            if (y > h)
                y = h - 30;
            add(x, y, i, kVehicles, kHintVehicle, pinned);
        }
    } else {
        const int n = trackCount;
        if (n > 0) {
            // Track points later than the reference point get no target, so hovering follows the
            // player. With wholeRoute the reference is entry 0, and the whole route appears as far
            // as entry 0 holds the latest moment.
            int r = parts.player ? parts.player->playerReference() : 0;
            if (settings_.wholeRoute || r < 0)
                r = 0;
            // The player's position may lie beyond the end of the current track; it is held to the
            // last entry.
            r = std::min(r, n - 1);
            HintTrackPoint p;
            double reference = 0;
            if (parts.track->trackPoint(r, p, false))
                reference = p.fix.moment();
            for (int i = 0; i < n; ++i) {
                if (!parts.track->trackPoint(i, p, false) || !p.position || p.fix.moment() > reference)
                    continue;
                qint64 x = 0, y = 0;
                screenOf(p.fix.lon, p.fix.lat, x, y);
                if (!inside(x, y) || sameAsLast(x, y))
                    continue;
                add(x, y, i, kTrack,
                    p.controlPoint ? kHintControlPoint : kHintTrackPoint);
            }
        }
        addEach(sources.parkings, kParkings, false, [](const HintStandstill&) { return kHintParking; });
        addEach(sources.stops, kStops, false, [](const HintStandstill&) { return kHintStop; });
        addEach(sources.fuelEvents, kFuel, false, [](const HintFuelEvent&) { return kHintFuelEvent; });
        addEach(sources.items, kItems, false, [](const HintItem& it) {
            return it.named ? kHintControlPoint : kHintTrackPoint;
        });
    }
    addEach(sources.photoPoints, kPhotos, true, [](const HintPhotoPoint&) { return kHintPhotoPoint; });
    addEach(sources.halvornEvents, kHalvornEvents, true,
            [](const HintHalvornEvent&) { return kHintHalvornEvent; });
    if (settings_.halvornShowAll) {
        addEach(sources.halvornObjects, kHalvornObjects, true,
                [](const HintHalvornObject&) { return kHintHalvornObject; });
    }
    // Room was reserved for every entry, but many may lie outside the picture. With room for
    // 10000, 4000 targets give the rest back, while 6000 keep it and avoid another copy.
    if (targets_.size() < targets_.capacity() / 2)
        targets_.shrink_to_fit();
    // Comes last, because the index reads the hover points out of the finished list.
    buildIndex(size);
}

void MapHints::buildIndex(QSize size)
{
    // The index files each target under its hover point.
    const int w = size.width();
    const int h = size.height();
    // The area covers every hover point plus the search reach around it, with extra height on top
    // for the raised vehicle markers. A picture of 800 x 600 gives 822 x 630 starting at (-11,
    // -19).
    index_.build(int(targets_.size()), hoverPointOf(), QRect(-3 - kTargetReach, -3 - kTargetReach - kVehicleMarkerLift,
                               w + 2 * kTargetReach + 6, h + 2 * kTargetReach + 6 + kVehicleMarkerLift));
}

// Building and searching the index both use this function, so they agree on where a target is. It
// reads targets_ at the time of the call and does not check i, which must be a valid target
// number.
HoverIndex::PointOf MapHints::hoverPointOf() const
{
    // A vehicle is hovered at its marker, drawn above its position.
    return [this](int i) {
        const Target& t = targets_[size_t(i)];
        return QPoint(t.x, t.source == kVehicles ? t.y - kVehicleMarkerLift : t.y);
    };
}

// Reads the entry again from its source and formats it with the current settings and clock. The
// source may have changed since the build: an entry that is gone gives an empty text, as does a
// number outside the list.
QString MapHints::targetText(int i) const
{
    if (i < 0 || size_t(i) >= targets_.size())
        return QString();
    const Target& t = targets_[size_t(i)];
    const HintTextContext ctx = textContext();
    switch (Source(t.source)) {
    case kVehicles: {
        HintVehicle v;
        if (!sources.vehicles.get(t.index, v))
            return QString();
        // The distance is measured from the map's current position when the text is made, so it
        // follows the map without a new build.
        const double d = length_coords(map_.curLon, map_.curLat, v.fix.lon, v.fix.lat);
        return vehicleHintText(v, t.pinned, d, ctx);
    }
    case kTrack: {
        HintTrackPoint p;
        if (!parts.track || !parts.track->trackPoint(t.index, p, true))
            return QString();
        return trackPointHintText(p, ctx);
    }
    case kParkings: {
        HintStandstill s;
        return sources.parkings.get(t.index, s) ? parkingHintText(s, ctx) : QString();
    }
    case kStops: {
        HintStandstill s;
        return sources.stops.get(t.index, s) ? stopHintText(s, ctx) : QString();
    }
    case kFuel: {
        HintFuelEvent f;
        return sources.fuelEvents.get(t.index, f) ? fuelHintText(f, ctx) : QString();
    }
    case kPhotos: {
        HintPhotoPoint p;
        return sources.photoPoints.get(t.index, p) ? photoHintText(p) : QString();
    }
    case kHalvornEvents: {
        HintHalvornEvent e;
        return sources.halvornEvents.get(t.index, e) ? halvornEventHintText(e, ctx) : QString();
    }
    case kHalvornObjects: {
        HintHalvornObject o;
        return sources.halvornObjects.get(t.index, o) ? halvornObjectHintText(o) : QString();
    }
    case kItems: {
        HintItem it;
        return sources.items.get(t.index, it) ? it.text.left(kHintTextMax) : QString();
    }
    }
    return QString();
}

// Splits a moment into whole day and day fraction, so 45000.75 gives 45000 and 0.75. Vehicles,
// track points, items and Halvorn events supply their own time; other targets, and entries that
// can no longer be read, keep the build moment.
void MapHints::targetMoment(int i, double& date, double& time) const
{
    date = std::trunc(buildMoment_);
    time = buildMoment_ - date;
    if (i < 0 || size_t(i) >= targets_.size())
        return;
    const Target& t = targets_[size_t(i)];
    if (t.source == kVehicles) {
        HintVehicle v;
        if (sources.vehicles.get(t.index, v)) {
            date = v.fix.date;
            time = v.fix.time;
        }
    } else if (t.source == kTrack) {
        HintTrackPoint p;
        if (parts.track && parts.track->trackPoint(t.index, p, false)) {
            date = p.fix.date;
            time = p.fix.time;
        }
    } else if (t.source == kItems) {
        HintItem it;
        if (sources.items.get(t.index, it)) {
            date = it.date;
            time = it.time;
        }
    } else if (t.source == kHalvornEvents) {
        HintHalvornEvent e;
        if (sources.halvornEvents.get(t.index, e)) {
            date = std::trunc(e.moment);
            time = e.moment - date;
        }
    }
}

// Lines tied to a target are formatted afresh on each call, so a repainted balloon shows current
// data; other lines carry their fixed text.
QString MapHints::lineText(const Line& line) const
{
    return line.target >= 0 ? targetText(line.target) : line.text;
}

// -- the hover search --

bool MapHints::hoverSearch(int x, int y)
{
    if (!ready_)
        return false;
    const qint64 ox = map_.screenOriginX();
    const qint64 oy = map_.screenOriginY();
    const WorldPixel m{qint64(x) + ox, qint64(y) + oy};
    std::vector<Line> lines;

    const std::optional<SelectedObjectHeader> header =
        parts.object ? parts.object->selectedObject() : std::nullopt;
    // The header never opens a balloon by itself. If no target is found below, these lines are
    // discarded and the search goes on to bookmarks and map objects.
    if (header && !settings_.allObjectsMode)
        lines.push_back({kHintVehicle, -1, selectedObjectHeader(header->idObj, header->name,
                                                                header->plate)});

    // Targets: their hover points lie in the picture's coordinates as
    // built; m is taken back into them.
    std::vector<int> near;
    index_.near(QPoint(int(m.x - ox), int(m.y - oy)), kTargetReach, hoverPointOf(), near);
    int last = -1;
    for (int i : near) {
        lines.push_back({targets_[size_t(i)].kind, i, QString()});
        // With several targets in reach, the last one found decides where the balloon stands and
        // which hoverDate and hoverTime remain.
        last = i;
        if (parts.view)
            parts.view->enablePointItems(true);
        double date = 0, time = 0;
        targetMoment(i, date, time);
        // Local time may fall on another day than the stored date, so the day is taken from the
        // converted value and the fraction split off again.
        const double t = textContext().local(date, time);
        hoverDate = std::trunc(t);
        hoverTime = t - hoverDate;
    }
    // A new hover starts at its first line, wherever the previous balloon had scrolled to.
    hintScrollIndex = 0;
    if (!settings_.allObjectsMode && lines.size() >= 2) {
        const bool onlyHeaderKinds = std::all_of(lines.begin(), lines.end(), [](const Line& l) {
            return l.kind == kHintVehicle || l.kind == kHintHalvornObject
                   || l.kind == kHintHalvornEvent || l.kind == kHintPhotoPoint;
        });
        if (onlyHeaderKinds)
            lines.erase(lines.begin());
    }
    if (last >= 0) {
        const Target& t = targets_[size_t(last)];
        show(t.x, t.y, std::move(lines));
        return false;
    }
    // The first search with a hit ends the hover. Bookmarks come before areas, so that a small
    // mark inside a large polygon can still be reached.
    if (hoverBookmarks(m))
        return true;
    if (hoverWiki(m, x, y))
        return true;
    if (hoverUserMaps(m, x, y))
        return true;
    return hoverPeopleMap(m, x, y);
}

void MapHints::show(int x, int y, std::vector<Line> lines)
{
    hoverX = x;
    hoverY = y;
    hoverLines = std::move(lines);
    // The members are passed on because `lines` has just been moved from and no longer holds the
    // text.
    RevealHint(hoverX, hoverY, hoverLines);
}

bool MapHints::hoverBookmarks(const WorldPixel& m)
{
    if (!settings_.bookmarksPanelOpen || !parts.bookmarks)
        return false;
    const std::span<const HoverBookmark> list = parts.bookmarks->bookmarks();
    const qint64 ox = map_.screenOriginX();
    const qint64 oy = map_.screenOriginY();
    for (const HoverBookmark& b : list) {
        // Entries with a negative id are left out. The others need either showAllBookmarks, or
        // their own tick together with showSelectedBookmarks; ImageClick applies the same test.
        if (b.id < 0 || !((b.checked && settings_.showSelectedBookmarks) || settings_.showAllBookmarks))
            continue;
        WorldPixel p;
        calc_xy(b.lon, b.lat, map_.curZoom, settings_.baseMapType, p);
        if (!withinPixels(p.x - m.x, p.y - m.y, kBookmarkReach))
            continue;
        // The balloon is placed at the bookmark itself, not at the mouse.
        const int sx = int(p.x - ox);
        const int sy = int(p.y - oy);
        if (b.hasPhoto) {
            // The photo is read from the database; without it (or without
            // the row) the bookmark is passed over.
            const std::optional<BookmarkPhotoRow> row =
                parts.bookmarks->bookmarkPhoto(b.id);
            if (!row)
                continue;
            // Cleared first, so that a row without a picture does not show the one of an earlier
            // bookmark. Data that cannot be decoded also leaves a null image, and the balloon then
            // shows an empty frame.
            preview = QImage();
            if (!row->photo.isEmpty())
                preview = QImage::fromData(row->photo, "JPG").convertToFormat(QImage::Format_RGB888);
            show(sx, sy, {{kHintPhotoBookmark, -1, row->name}});
            return true;
        }
        if (isRoadSign(b.name) || isCamera(b.name)) {
            show(sx, sy, {{kHintSignBookmark, -1, b.name}});
            return true;
        }
        // With bookmarkLabels on, a plain bookmark gives no balloon and the loop goes on, so
        // another bookmark in reach may still answer.
        if (!settings_.bookmarkLabels) {
            show(sx, sy, {{kHintPlainBookmark, -1, b.name}});
            return true;
        }
    }
    return false;
}

bool MapHints::hoverWiki(const WorldPixel& m, int x, int y)
{
    if (!settings_.wikimapiaVectorLayer || !parts.overlays)
        return false;
    const std::span<const HoverShape> list = parts.overlays->wikiPolygons();
    int hit = -1;
    // The loop does not stop at a hit: where polygons overlap, the last one in the list is named,
    // unlike hitObject, which takes the smallest.
    for (size_t i = 0; i < list.size(); ++i)
        if (PointInRegion(roundedVertices(list[i].vertices), m))
            hit = int(i);
    if (hit < 0)
        return false;
    show(x, y, {{kHintWikiPolygon, -1, cutHintText(list[size_t(hit)].name)}});
    return true;
}

// These objects are stored in degrees, so their vertices are projected for the current zoom and
// base map during each search.
bool MapHints::hoverUserMaps(const WorldPixel& m, int x, int y)
{
    if (!settings_.showVectorMaps || !parts.primitives)
        return false;
    const std::span<const HoverPrimitive> list = parts.primitives->grObjects();
    const int zoom = map_.curZoom;
    const int base = settings_.baseMapType;
    const int hit = hitObject(
        list, m, kUserMapLineTolerance,
        [&](const HoverPrimitive& o) {
            std::vector<WorldPixel> v;
            v.reserve(o.lonLat.size());
            for (const QPointF& ll : o.lonLat) {
                WorldPixel p;
                calc_xy(ll.x(), ll.y(), zoom, base, p);
                v.push_back(p);
            }
            return v;
        },
        [](const HoverPrimitive& o) { return int(o.object_type); });
    if (hit < 0)
        return false;
    show(x, y, {{kHintUserMap, -1, cutHintText(list[size_t(hit)].comment)}});
    return true;
}

bool MapHints::hoverPeopleMap(const WorldPixel& m, int x, int y)
{
    if (!settings_.peopleVectorLayer || !parts.overlays)
        return false;
    const std::span<const HoverShape> list = parts.overlays->vectorOverlayObjects();
    if (list.empty())
        return false;
    const int hit = hitObject(
        list, m, kPeopleMapLineTolerance,
        [](const HoverShape& o) { return roundedVertices(o.vertices); },
        [](const HoverShape& o) { return int(o.type); });
    if (hit < 0)
        return false;
    const HoverShape& o = list[size_t(hit)];
    // A name of "---" is treated as no name, and the second text is shown in its place.
    const QString text = o.name == QLatin1String("---") ? o.text2 : o.name;
    show(x, y, {{kHintPeopleMap, -1, cutHintText(text)}});
    return true;
}

// -- the balloon --

void MapHints::RevealHint(int x, int y, const std::vector<Line>& lines)
{
    QImage& picture = map_.image();
    if (picture.isNull() || lines.empty())
        return;
    const int count = int(lines.size());
    // The index may be left over from a longer list; anything out of range starts again at the
    // first line.
    if (hintScrollIndex < 0 || hintScrollIndex >= count)
        hintScrollIndex = 0;
    const bool sign = lines.front().kind == kHintSignBookmark;

    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    const QFontMetrics fm(font);
    const int step = fm.height() + 3;
    // The lines that can be shown from the scroll position on, formatted
    // now; the balloon takes the widest of them.
    const int fitting = std::max(1, (picture.height() - 12 + step - 1) / step);
    std::vector<QString> texts;
    for (int i = 0; i < std::min(count, fitting); ++i) {
        // Entry i of texts belongs to line i + hintScrollIndex, and balloonPicture relies on this
        // pairing. Past the end the number wraps round; those texts count for the width only,
        // since painting stops at the last line.
        const Line& l = lines[size_t((i + hintScrollIndex) % count)];
        QString t = lineText(l);
        t.remove(QLatin1String("[cam]"));
        texts.push_back(t);
    }
    QImage signPicture;
    const QRect place = balloonPlace(x, y, lines, texts, fm, &signPicture);

    // The copy must be taken before anything is painted, or it would hold the balloon instead of
    // the bare map. While one is marked as shown, no new copy is taken.
    if (!background_.shown)
        background_.save(picture, place);

    QPainter p(&picture);
    if (sign) {
        // A road sign or a camera: its picture straight on the map.
        if (!signPicture.isNull())
            p.drawImage(QPoint(x, y), signPicture);
        const QString firstText = lineText(lines.front());
        if (isCamera(firstText)) {
            p.setFont(font);
            p.setPen(colourFromBgr(kBalloonInkBgr));
            p.drawText(x + 64, y + 20 + fm.ascent(),
                       QLatin1Char(' ') + QString(firstText).remove(QLatin1String("[cam]"))
                           + QLatin1Char(' '));
        }
        emit map_.pictureChanged();
        return;
    }
    p.drawImage(place.topLeft(), balloonPicture(place.size(), lines, texts, font));
    // Painting ends before the signal, so that receivers get the picture with no painter open on
    // it.
    p.end();
    emit map_.pictureChanged();
}

// Works out the balloon's rectangle and, for signs and cameras, fetches the picture into
// signPicture. Three lines with a widest text of 100 and a step of 15 give 130 x 57 pixels.
QRect MapHints::balloonPlace(int x, int y, const std::vector<Line>& lines, const std::vector<QString>& texts,
                             const QFontMetrics& fm, QImage* signPicture)
{
    const QImage& picture = map_.image();
    const int count = int(lines.size());
    const quint8 firstKind = lines.front().kind;
    const bool sign = firstKind == kHintSignBookmark;
    const int step = fm.height() + 3;
    int widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    const int w = widest + 18;
    int bw = w + 12;
    int bh = step * count + 12;
    int bx = x;
    int by = y;
    if (!sign) {
        // Set off by 12 pixels, so that the balloon does not cover the point it describes.
        bx += 12;
        by += 12;
    }
    if (count == 1 && firstKind == kHintPhotoBookmark) {
        // Room for the preview under the text: its frame is 162 pixels wide from x = 4 and would
        // not fit a balloon narrower than 170.
        bh += 120;
        bw = std::max(bw, 170);
    }
    // Taken from the first line and not from texts, which begins at the scroll position and has
    // lost the "[cam]" mark tested below.
    const QString firstText = lineText(lines.front());
    if (count == 1 && sign) {
        if (isCamera(firstText)) {
            bh = 64;
            bw += 80;
            bx -= 32;
            by -= 32;
            if (parts.bookmarks)
                *signPicture = parts.bookmarks->signImage(-1, 2);
        } else {
            const int group = firstText.mid(2, 2).toInt();
            const int image = firstText.mid(6, 2).toInt();
            if (parts.bookmarks)
                *signPicture = parts.bookmarks->signImage(group, image);
            // Without a picture the sign still gets a rectangle of 32 x 32.
            const QSize s = signPicture->isNull() ? QSize(32, 32) : signPicture->size();
            bw = s.width();
            bh = s.height();
            bx = x - bw / 2;
            by = y - bh / 2;
        }
    }
    if (!sign) {
        // The size is limited first, so that the position limits below cannot become negative. In
        // a picture 800 wide, a balloon of 130 for x = 750 moves from 762 back to 670.
        bw = std::min(bw, picture.width());
        bh = std::min(bh, picture.height());
        bx = std::max(0, std::min(bx, picture.width() - bw));
        by = std::max(0, std::min(by, picture.height() - bh));
    }
    return QRect(bx, by, bw, bh);
}

// Paints the balloon into an image of its own, from the scroll position down to the last line or
// the last row with room, and then moves the scroll position on if lines were left out.
QImage MapHints::balloonPicture(QSize size, const std::vector<Line>& lines, const std::vector<QString>& texts,
                                const QFont& font)
{
    const int bw = size.width();
    const int bh = size.height();
    const int count = int(lines.size());
    const QFontMetrics fm(font);
    const int step = fm.height() + 3;
    QImage balloon(bw, bh, QImage::Format_RGB32);
    balloon.fill(colourFromBgr(kBalloonFillBgr));
    QPainter b(&balloon);
    const QColor ink = colourFromBgr(kBalloonInkBgr);
    b.setPen(ink);
    b.drawRect(0, 0, bw - 1, bh - 1);
    b.drawRect(1, 1, bw - 3, bh - 3);
    b.setFont(font);
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        // Rows start 6 pixels down. With a step of 15 and a height of 57 the tops are 6, 21 and
        // 36; the next, 51, is past the limit of 45.
        const int top = i * step + 6;
        if (top >= bh - 12)
            break;
        const int n = i + hintScrollIndex;
        if (n >= count)
            break;
        const Line& l = lines[size_t(n)];
        // Normally the text that was measured for the width is reused; a row beyond texts is
        // formatted here with the same mark removed.
        const QString text = size_t(i) < texts.size() ? texts[size_t(i)]
                                                      : QString(lineText(l)).remove(QLatin1String("[cam]"));
        const int car = l.kind == kHintVehicle ? carIconOf(text) : 0;
        for (const HintIconPicture& icon : hintLineIcon(l.kind, top, car))
            b.drawImage(icon.at, icon.image);
        b.drawText(24, top + fm.ascent(), text);
        if (l.kind == kHintPhotoBookmark) {
            // The frame lies under the text line, one pixel outside the 160 x 120 area into which
            // the preview is scaled.
            b.drawRect(4, step + 6, 162, 122);
            if (!preview.isNull())
                b.drawImage(QRect(5, step + 7, 160, 120), preview);
        }
        ++shown;
    }
    // Lines left over: the next redraw starts one further on.
    if (shown < count && settings_.hintAutoScroll) {
        ++hintScrollIndex;
        if (hintScrollIndex > count - 1)
            hintScrollIndex = 0;
    }
    return balloon;
}

// With one object selected its own icon type is used. Otherwise the vehicle is recognised by the
// number read from the line's text; if that fails the first vehicle's type is taken, and 0 when
// there is none.
int MapHints::carIconOf(const QString& line)
{
    if (!settings_.allObjectsMode) {
        const std::optional<SelectedObjectHeader> header =
            parts.object ? parts.object->selectedObject() : std::nullopt;
        return header ? header->iconType : 0;
    }
    HintVehicle v;
    if (const std::optional<qint32> number = vehicleNumberOfLine(line)) {
        const int n = sources.vehicles.size();
        for (int i = 0; i < n; ++i)
            if (sources.vehicles.get(i, v) && v.idObj == *number)
                return v.iconType;
    }
    return sources.vehicles.get(0, v) ? v.iconType : 0;
}

void MapHints::revealAgain()
{
    if (!background_.shown || hoverLines.empty())
        return;
    // The bare map is put back first: the new balloon may be smaller or stand elsewhere, and parts
    // of the old one would remain around it.
    background_.restore(map_.image());
    RevealHint(hoverX, hoverY, hoverLines);
}

// -- the click --

void MapHints::ImageClick(double cursorLon, double cursorLat)
{
    WorldPixel m;
    calc_xy(cursorLon, cursorLat, map_.curZoom, settings_.baseMapType, m);
    const int zoom = map_.curZoom;
    const int base = settings_.baseMapType;

    // 1. Every position within reach of the track toggles its tick.
    const int n = parts.track ? parts.track->trackCount() : 0;
    if (n > 0) {
        // A quick box in degrees around m drops the far points before the
        // exact pixel test.
        double lonA = -1000, latA = 1000, lonB = 1000, latB = -1000;
        // Two pixels more than the reach, so that rounding in the conversion to degrees does not
        // drop a point the pixel test would accept.
        const qint64 margin = kTrackClickReach + 2;
        // World y grows downwards, so the first corner gives the western and northern limits and
        // the second the eastern and southern. If either conversion fails the box is ignored and
        // every position goes through the pixel test.
        const bool boxOk =
            calc_LonLat(m.x - margin, m.y - margin, zoom, base, lonA, latA)
            && calc_LonLat(m.x + margin, m.y + margin, zoom, base, lonB, latB);
        HintTrackPoint p;
        for (int i = 0; i < n; ++i) {
            if (!parts.track->trackPoint(i, p, false) || !p.position)
                continue;
            if (boxOk && (p.fix.lon < lonA || p.fix.lon > lonB || p.fix.lat > latA || p.fix.lat < latB))
                continue;
            WorldPixel q;
            calc_xy(p.fix.lon, p.fix.lat, zoom, base, q);
            if (withinPixels(q.x - m.x, q.y - m.y, kTrackClickReach))
                parts.track->toggleTrackPoint(i);
        }
    }

    // 2. A photo bookmark or a web camera within reach.
    if (settings_.bookmarksPanelOpen && parts.bookmarks) {
        for (const HoverBookmark& b : parts.bookmarks->bookmarks()) {
            if (b.id < 0 || !((b.checked && settings_.showSelectedBookmarks) || settings_.showAllBookmarks))
                continue;
            WorldPixel p;
            calc_xy(b.lon, b.lat, zoom, base, p);
            if (!withinPixels(p.x - m.x, p.y - m.y, kBookmarkReach))
                continue;
            if (b.hasPhoto) {
                // If the photo cannot be opened, the search continues with the next bookmark in
                // reach.
                if (parts.bookmarks->openBookmarkPhoto(b.id)) {
                    background_.drop();
                    return;
                }
                continue;
            }
            // A camera without a link is passed over. The five characters cut from the name below
            // are the "[cam]" mark.
            if (isCamera(b.name) && !b.link.isEmpty()) {
                if (parts.webCam)
                    parts.webCam->openWebCam(b.link, b.name.mid(5));
                return;
            }
        }
    }

    // 3. The photo points within reach.
    pickedPhotoPoints.clear();
    HintPhotoPoint ph;
    for (int i = 0, c = sources.photoPoints.size(); i < c; ++i) {
        if (!sources.photoPoints.get(i, ph))
            continue;
        WorldPixel p;
        calc_xy(ph.lon, ph.lat, zoom, base, p);
        // Collects entry numbers of the source, not target numbers, so the list does not depend on
        // a finished target build. All points in reach are handed over together.
        if (withinPixels(p.x - m.x, p.y - m.y, kTargetReach))
            pickedPhotoPoints.push_back(i);
    }
    if (!pickedPhotoPoints.empty() && parts.photoList)
        parts.photoList->openPhotoList(pickedPhotoPoints);
}

}  // namespace corvane
