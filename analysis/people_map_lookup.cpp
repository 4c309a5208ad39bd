/*
 * Finds a name for a longitude and latitude in cached map tiles, trying the finest zoom first. For
 * each zoom, find() works out the tile that holds the position, parses it into parsed_ unless it
 * is the file parsed last, and lets objectAt() pick the object. A missing tile or a tile without a
 * hit moves the search on to the next coarser zoom.
 */
#include "analysis/people_map_lookup.h"

#include "data/tile_cache_folders.h"
#include "geo/people_map_reader.h"
#include "map/projection.h"
#include "map/rubber_band.h"
#include "map/tile_cache.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace corvane {
namespace {

WorldPixel rounded(const QPointF& p)
{
    return WorldPixel{qint64(std::llround(p.x())), qint64(std::llround(p.y()))};
}

}  // namespace

const wik* PeopleMapLookup::objectAt(const wiki_kml_p& objects, qint64 x, qint64 y)
{
    for (const wik& w : objects) {
        if (w.type != 1 || w.points.empty())
            continue;
        const WorldPixel v = rounded(w.points.front());
        // Both limits are exclusive and checked per axis, so the area is a square: an offset of
        // (5, 5) hits, (6, 0) does not. The first match in list order wins.
        if (std::llabs(v.x - x) < 6 && std::llabs(v.y - y) < 6)
            return &w;
    }
    for (const wik& w : objects) {
        if (w.type != 2)
            continue;
        // Starting at 1 pairs each vertex with the one before; a line of fewer than two points has
        // no segment to hit.
        for (std::size_t i = 1; i < w.points.size(); ++i) {
            const WorldPixel a = rounded(w.points[i - 1]);
            const WorldPixel b = rounded(w.points[i]);
            if (CursorOnLine(x, y, a.x, a.y, b.x, b.y, 3))
                return &w;
        }
    }
    const wik* found = nullptr;
    double foundArea = 0;
    std::vector<WorldPixel> vertices;
    for (const wik& w : objects) {
        if (w.type != 3)
            continue;
        vertices.clear();
        for (const QPointF& p : w.points)
            vertices.push_back(rounded(p));
        if (!PointInRegion(vertices, WorldPixel{x, y}))
            continue;
        const double area = PolygonSquare(vertices);
        // On equal areas the object met first stays.
        if (!found || area < foundArea) {
            found = &w;
            foundArea = area;
        }
    }
    return found;
}

std::optional<QString> PeopleMapLookup::find(double lon, double lat, QString* report)
{
    for (int zoom = kMaxZoom; zoom >= kMinZoom; --zoom) {
        if (!zoomHasFiles(zoom))
            continue;
        WorldPixel p{-1, -1};
        if (!lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, p))
            continue;
        // Tiles are 256 pixels wide: pixel 700 gives 700 / 256 = 2.73, so tile 2.
        const qint64 tx = qint64(std::floor(double(p.x) / 256.0));
        const qint64 ty = qint64(std::floor(double(p.y) / 256.0));
        const QString file = tileCachePath(root_, QStringLiteral("y6"), zoom,
                                           QStringLiteral("x%1y%2").arg(tx).arg(ty), QStringLiteral("xml"));
        if (!QFileInfo::exists(file))
            continue;
        if (file != parsedFile_) {
            parsed_.clear();
            // The path is stored before the parse, so a bad file is remembered too and not parsed
            // again while it is the last one.
            parsedFile_ = file;
            const OverlayReadResult r = parse_yandex_file_at_zoom(file, zoom, parsed_);
            parsedBad_ = !r.ok;
            if (parsedBad_) {
                parsed_.clear();
                if (report && !reported_.contains(file))
                    *report = file + QStringLiteral(": ") + r.error;
                reported_.insert(file);
            }
        }
        if (parsedBad_)
            return std::nullopt;
        if (const wik* w = objectAt(parsed_, p.x, p.y))
            return w->name == QLatin1String("---") ? w->category : w->name;
    }
    return std::nullopt;
}

bool PeopleMapLookup::zoomHasFiles(int zoom)
{
    // The reference writes the answer back into the array, so files added later to a folder found
    // empty go unnoticed by this object.
    qint8& known = zoomFiles_[std::size_t(zoom)];
    if (known == 0)
        known = QDir(root_ + QStringLiteral("cache/y6/") + tileZoomFolder(zoom)).isEmpty(QDir::Files) ? -1 : 1;
    return known > 0;
}

void PeopleMapLookup::release()
{
    // zoomFiles_ and reported_ are kept, so folder checks and reports are not repeated in the next
    // pass.
    parsed_.clear();
    parsedFile_.clear();
    parsedBad_ = false;
}

}  // namespace corvane
