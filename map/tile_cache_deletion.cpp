/*
 * Deletes cached tile files, either for chosen layers over a rectangle or for the layers that are
 * on under one point. For a rectangle, the kind's family selects the grid on which areaTileRect
 * turns two corners into tiles, and deleteArea walks those tiles through the kind's layers. The
 * rectangle must come from the same family as the kind, because equal tile numbers on the other
 * grid cover another place. For a point, each layer picks its own grid. Both ways end in
 * removeFile, which keeps the decoded-tile cache in step with the disk.
 */
#include "map/tile_cache_deletion.h"

#include <QFile>

#include <algorithm>
#include <climits>

#include "map/decoded_tile_cache.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"

namespace corvane {

const std::vector<AreaKind>& areaKinds()
{
    // Each kind holds layers of one projection family only, since one rectangle serves them all.
    // The table is built at the first call and lives until the program ends, so the pointers
    // areaKindByTag returns stay valid.
    static const std::vector<AreaKind> kinds = {
        {1, kSphericalMercator,
         {{"chch1", "kh"}, {"chch2", "tt"}, {"chch3", "mt"}, {"chch4", "pt"}, {"chch5", "wi"},
          {"chch6", "ph"}, {"chch7", "us"}}},
        {2, kEllipsoidalMercator, {{"chch8", "y1"}, {"chch9", "y2"}, {"chch10", "y3"}}},
        {3, kSphericalMercator, {{"chch11", "ys"}, {"chch12", "yh"}, {"chch13", "ym"}}},
        {4, kEllipsoidalMercator, {{"chch14", "k1"}, {"chch15", "k2"}}},
        {5, kSphericalMercator, {{"chch16", "v1"}, {"chch17", "v2"}}},
        {6, kEllipsoidalMercator, {{"chch18", "m1"}, {"chch19", "m2"}}},
        {7, kSphericalMercator,
         {{"chch20", "gu"}, {"chch22", "in"}, {"chch23", "mm"}, {"chch24", "rl"}, {"chch25", "w1"},
          {"chch26", "w2"}, {"chch30", "w3"}, {"chch27", "os"}, {"chch28", "o2"},
          {"chch29", "o3"}}},
        {8, kEllipsoidalMercator, {{"chch21", "ea"}}},
    };
    return kinds;
}

const AreaKind* areaKindByTag(int tag)
{
    for (const AreaKind& k : areaKinds())
        if (k.tag == tag)
            return &k;
    return nullptr;
}

bool areaTileRect(LonLat corner1, LonLat corner2, int zoom, quint8 family, TileRect& rect)
{
    // The zoom check also guards the tilesPerSide lookup below. On a false return `rect` keeps its
    // former contents.
    if (!corner1.isSet() || !corner2.isSet() || zoom < kMinZoom || zoom > kMaxZoom)
        return false;
    const proj_params& params = family == kEllipsoidalMercator ? kEllipsoidalParams
                                                               : kSphericalParams;
    WorldPixel a;
    WorldPixel b;
    if (!lonlat_to_pixel(corner1.lon, corner1.lat, zoom, params, a) ||
        !lonlat_to_pixel(corner2.lon, corner2.lat, zoom, params, b))
        return false;
    const qint64 side = tilesPerSide[zoom];
    // Clamping keeps a corner on or beyond the world's edge inside the grid: with 8 tiles per
    // side, pixel 2048 gives tile 8, which becomes 7.
    auto tile = [side](qint64 pixel) {
        qint64 t = floorDiv256(pixel);
        return std::clamp<qint64>(t, 0, side - 1);
    };
    const qint64 ax = tile(a.x), bx = tile(b.x), ay = tile(a.y), by = tile(b.y);
    rect.x0 = int(std::min(ax, bx));
    rect.y0 = int(std::min(ay, by));
    // Both corner tiles belong to the range: tiles 7 and 5 give x0 = 5 and 7 - 5 + 1 = 3 columns,
    // whichever corner was given first.
    rect.columns = int(std::min<qint64>(std::max(ax, bx) - rect.x0 + 1, side));
    rect.rows = int(std::min<qint64>(std::max(ay, by) - rect.y0 + 1, side));
    return true;
}

QString deletionQuestionTitle() { return QStringLiteral("Вы уверены?"); }

QString deletionQuestionText(int columns, int rows, int layers)
{
    // The products are formed in 64 bits, as 8388608 columns times 256 already exceed an int. For
    // 3 columns, 2 rows and 2 layers the text names 768x512 pixels and 12 blocks.
    return QStringLiteral("Размер изображения составит") + QString::number(qint64(columns) * 256) +
           QStringLiteral("x") + QString::number(qint64(rows) * 256) + QStringLiteral(" (") +
           QString::number(columns) + QStringLiteral("x") + QString::number(rows) +
           QStringLiteral("x") + QString::number(layers) + QStringLiteral("слоев=") +
           QString::number(qint64(columns) * rows * layers) +
           QStringLiteral("блоков). Приступить к удалению растров?");
}

QString clickedTileQuestionTitle() { return QStringLiteral("Вы уверены?"); }
QString clickedTileQuestionText() { return QStringLiteral("Удалить выбранный блок?!"); }

const QStringList& clickedTileOrder()
{
    // Kept apart from areaKinds, and the two differ: "te", "y4", "y5" and "y6" stand only here,
    // "us" only there. A new layer has to be entered in each list that should cover it.
    static const QStringList order = {
        "te", "os", "o2", "o3", "w1", "w2", "w3", "rl", "mm", "in", "gu",
        "ea", "m1", "m2", "v1", "v2", "k1", "k2", "y1", "y2", "y3", "y4",
        "y5", "y6", "ys", "yh", "ym", "kh", "tt", "mt", "pt", "wi", "ph",
    };
    return order;
}

// The decoded cache is borrowed, so it has to outlive this object.
TileCacheDeletion::TileCacheDeletion(QString root, DecodedTileCache* decoded)
    : root_(std::move(root)), decoded_(decoded)
{
}

bool TileCacheDeletion::removeFile(const QString& path)
{
    // An absent file ends here, without touching the decoded cache.
    if (!QFile::exists(path))
        return false;
    const bool removed = QFile::remove(path);  // a locked file stays, silently
    // Runs after the removal attempt and whatever its result; a decoded copy left behind would let
    // a deleted tile appear again.
    if (decoded_)
        decoded_->invalidate(path);
    return removed;
}

namespace {
bool isGoogleOverlay(const QString& code)
{
    return code == QLatin1String("tt") || code == QLatin1String("mt") ||
           code == QLatin1String("pt");
}
}  // namespace

int TileCacheDeletion::deleteArea(const AreaKind& kind, const QStringList& checkedCodes,
                                  const TileRect& rect, int zoom, AreaDeletionProgress* progress)
{
    // Computed in 64 bits and capped, because the progress sink takes ints: 6 tiles with 2 checked
    // codes give 12.
    const int total = int(std::min<qint64>(rect.count() * checkedCodes.size(), INT_MAX));
    int deleted = 0;
    int done = 0;
    for (int row = 0; row < rect.rows; ++row) {
        for (int col = 0; col < rect.columns; ++col) {
            const int x = rect.x0 + col;
            const int y = rect.y0 + row;
            // Walking the kind's table rather than checkedCodes fixes the order of the files and
            // ignores codes that belong to another kind.
            for (const auto& [box, codeChars] : kind.layers) {
                const QString code = QString::fromLatin1(codeChars);
                if (!checkedCodes.contains(code))
                    continue;
                // Passes over this layer alone; the tile's other checked layers are still deleted.
                if (isGoogleOverlay(code) && zoom >= kGoogleOverlayDeleteLimit)
                    continue;
                const TileSource* source = tileSourceByCode(code);
                if (!source)
                    continue;
                if (removeFile(tileCachePath(root_, *source, x, y, zoom)))
                    ++deleted;
                ++done;
                if (progress) {
                    progress->progress(done, total);
                    // Stopping undoes nothing: the files removed so far stay deleted and are in
                    // the returned count.
                    if (!progress->goOn())
                        return deleted;
                }
            }
        }
    }
    return deleted;
}

int TileCacheDeletion::deleteClickedTile(const Settings& settings, double lon, double lat,
                                         int zoom)
{
    if (zoom < kMinZoom || zoom > kMaxZoom)
        return 0;
    WorldPixel spherical;
    WorldPixel ellipsoidal;
    // Both positions are worked out once, before the loop, because the layers may use either grid.
    // If one projection fails, nothing is deleted at all.
    if (!lonlat_to_pixel(lon, lat, zoom, kSphericalParams, spherical) ||
        !lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, ellipsoidal))
        return 0;
    int deleted = 0;
    for (const QString& code : clickedTileOrder()) {
        const TileSource* source = tileSourceByCode(code);
        if (!source || !tileLayerOn(*source, settings))
            continue;
        // The same point usually falls in different rows on the two grids, so using the wrong one
        // would delete a neighbouring tile.
        const WorldPixel& p = source->kind == kEllipsoidalMercator ? ellipsoidal : spherical;
        const qint64 x = p.x / 256;
        const qint64 y = p.y / 256;
        // A tile number past the last column or row skips the layer, where areaTileRect would pull
        // it back to the edge.
        if (x < 0 || y < 0 || x >= tilesPerSide[zoom] || y >= tilesPerSide[zoom])
            continue;
        if (removeFile(tileCachePath(root_, *source, int(x), int(y), zoom)))
            ++deleted;
    }
    return deleted;
}

}  // namespace corvane
