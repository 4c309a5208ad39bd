/*
 * Collects the layers to show from the settings and paints one tile cell from the bottom up: base
 * picture, overlays, then text. TileLayers::fromSettings filters a fixed overlay table by what is
 * switched on, and paintCell walks the result, asking drawFile for each picture. The status
 * drawFile returns decides what follows: a lower-zoom picture, a black cell, a placeholder or a
 * report to the caller. The layer list holds pointers into the source catalogue, whose tables last
 * as long as the program.
 */
#include "map/tile_painter.h"

#include <QPainter>
#include <QRectF>

#include "map/map_drawing.h"
#include "map/projection.h"
#include "map/tile_decode_pool.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "shell/geo_math.h"

namespace corvane {

namespace {

// The lower-zoom fallback is drawn up to this many levels up (a scale below 512).
constexpr int kMaxFallbackLevels = 8;

// The data flag has no place here because overlayOrder derives it from the source's extension.
struct OrderEntry {
    const char* code;
    bool lowerZoom;
    bool photoPoints;
};

}  // namespace

std::vector<TileLayers::Overlay> overlayOrder(OverlayOrder order)
{
    // Row order is drawing order, so a later row covers an earlier one: y3 is painted over w2
    // here, but under it in kPrerender.
    static const OrderEntry kView[] = {
        {"w2", true, false}, {"w3", false, false}, {"m2", true, false}, {"v2", true, false},
        {"y2", true, false}, {"y3", true, false},  {"y4", true, false}, {"y5", true, false},
        {"y6", false, false}, {"k2", true, false}, {"yh", true, false}, {"ym", true, false},
        {"tt", true, false}, {"mt", true, false},  {"pt", true, false}, {"us", true, false},
        {"wi", false, false}, {"ph", false, true},
    };
    // The photo points flag of ph is off here, so a pre-render paints the photo pictures but
    // neither reports nor hands over their points files.
    static const OrderEntry kPrerender[] = {
        {"y2", true, false}, {"y3", true, false}, {"yh", true, false}, {"ym", true, false},
        {"k2", true, false}, {"v2", true, false}, {"m2", true, false}, {"w2", true, false},
        {"tt", true, false}, {"mt", true, false}, {"pt", true, false}, {"us", true, false},
        {"wi", false, false}, {"ph", false, false},
    };
    std::vector<TileLayers::Overlay> result;
    auto add = [&result](const OrderEntry& e) {
        // A code the catalogue lacks is dropped, so o.source is never null in the list and
        // paintCell can dereference it unchecked.
        const TileSource* s = tileSourceByCode(QLatin1String(e.code));
        if (!s)
            return;
        TileLayers::Overlay o;
        o.source = s;
        o.lowerZoom = e.lowerZoom;
        // True for w3 and y6, whose files paintCell hands over instead of drawing.
        o.data = s->extensionText() == QLatin1String("xml");
        o.photoPoints = e.photoPoints;
        result.push_back(o);
    };
    if (order == OverlayOrder::View)
        for (const OrderEntry& e : kView)
            add(e);
    else
        for (const OrderEntry& e : kPrerender)
            add(e);
    return result;
}

const TileSource* baseSourceFor(int baseMapType)
{
    // The catalogue has a single Google satellite row, numbered 1, so baseMapByType would find
    // nothing for 2 to 5.
    if (baseMapType >= 1 && baseMapType <= 5)
        return tileSourceByCode(u"kh");
    return baseMapByType(baseMapType);
}

TileLayers TileLayers::fromSettings(const Settings& settings, int zoom, OverlayOrder order,
                                    bool showBlockNames)
{
    TileLayers l;
    // Clamped once here; the painter uses layers_.zoom as it stands for paths, projection and the
    // fallback search.
    l.zoom = qBound(kMinZoom, zoom, kMaxZoom);
    l.baseMapType = settings.baseMapType;
    l.base = baseSourceFor(settings.baseMapType);
    for (const Overlay& o : overlayOrder(order))
        if (tileLayerOn(*o.source, settings))
            l.overlays.push_back(o);
    l.showGrid = settings.showGrid;
    l.showBlockNames = showBlockNames;
    l.coordFormat = settings.coordFormat;
    return l;
}

TilePainter::TilePainter(DecodedTileCache& cache, QString root, TileLayers layers,
                         TileDecodePool* decodes)
    : cache_(cache), root_(std::move(root)), layers_(std::move(layers)), decodes_(decodes)
{
}

// Only the pool can answer Pending for a file it has yet to decode, and only the pool is told the
// cell.
DecodedTileCache::Tile TilePainter::picture(const QString& path, QPoint cell) const
{
    return decodes_ ? decodes_->picture(path, cell) : cache_.load(path);
}

// Draws a cached picture and returns its status. With any status but Decoded no picture is drawn,
// and only a pending base tile gets its black fill, so the caller must handle the rest.
DecodedTileCache::Status TilePainter::drawFile(QPainter& canvas, QPoint at, const QString& path,
                                               bool clearFirst, QPoint cell) const
{
    const DecodedTileCache::Tile tile = picture(path, cell);
    if (tile.status == DecodedTileCache::Status::Pending && clearFirst)
        canvas.fillRect(QRect(at, QSize(kTileSize, kTileSize)), Qt::black);
    if (tile.status != DecodedTileCache::Status::Decoded)
        return tile.status;
    const QImage& image = tile.image;
    // Format_RGB32 has no alpha, so a picture of this format and at least tile size overwrites
    // every pixel of the cell and needs no black fill first. Any other picture may leave old
    // pixels showing.
    const bool coversCell = image.format() == QImage::Format_RGB32
                            && image.width() >= kTileSize && image.height() >= kTileSize;
    if (clearFirst && !coversCell)
        canvas.fillRect(QRect(at, QSize(kTileSize, kTileSize)), Qt::black);
    // A picture larger than a tile is cut to the cell.
    const QRect source(0, 0, qMin(image.width(), kTileSize), qMin(image.height(), kTileSize));
    canvas.drawImage(at, image, source);
    return DecodedTileCache::Status::Decoded;
}

// Finds the tile's north-west corner as longitude and latitude, then looks up that point at each
// lower zoom, nearest first, until a cached tile can be used. It does not clear the cell; for a
// base tile paintCell has done so before the call.
bool TilePainter::drawFromLowerZoom(QPainter& canvas, QPoint at, const TileSource& source, int x,
                                    int y, QPoint cell) const
{
    const int z = layers_.zoom;
    if (z <= kMinZoom)
        return false;
    double lon = 0;
    double lat = 0;
    if (!calc_LonLat(256 * qint64(x), 256 * qint64(y), z, layers_.baseMapType, lon, lat))
        return false;
    const int lowest = qMax(kMinZoom, z - kMaxFallbackLevels);
    for (int n = z - 1; n >= lowest; --n) {
        WorldPixel px;
        if (!calc_xy(lon, lat, n, layers_.baseMapType, px))
            continue;
        // The extra pixel keeps a corner that converts back one pixel short from landing in the
        // neighbouring tile: 255 would give tile 0, 256 gives tile 1.
        const int lx = int(floorDiv256(px.x + 1));
        const int ly = int(floorDiv256(px.y + 1));
        const QString path = tileCachePath(root_, source, lx, ly, n);
        if (!DecodedTileCache::exists(path))
            continue;
        const DecodedTileCache::Tile tile = picture(path, cell);
        if (tile.status == DecodedTileCache::Status::Pending)
            return true;  // drawn by the redraw that follows its decoding
        if (tile.status != DecodedTileCache::Status::Decoded)
            continue;  // deleted as unreadable: look further up
        // d is how many tiles of zoom z fit along one side of the lower tile. For x = 5 found two
        // levels up, d = 4, side = 64 and ox = 1280 / 4 % 256 = 64, the second quarter of lower
        // tile 1.
        const qint64 d = qint64(1) << (z - n);
        const qint64 ox = ((256 * qint64(x)) / d) % 256;
        const qint64 oy = ((256 * qint64(y)) / d) % 256;
        // The part of the lower tile over this one, stretched over the cell
        // (the whole 256-pixel tile scaled by d, shifted by the offset).
        const double side = 256.0 / double(d);
        canvas.drawImage(QRectF(at.x(), at.y(), kTileSize, kTileSize), tile.image,
                         QRectF(double(ox), double(oy), side, side));
        return true;
    }
    return false;
}

QString TilePainter::cornerText(int x, int y) const
{
    double lon = 0;
    double lat = 0;
    calc_LonLat(256 * qint64(x), 256 * qint64(y), layers_.zoom, layers_.baseMapType, lon, lat);
    const coordText t = CrdToStr(lon, lat, layers_.coordFormat);
    return t.lat + QLatin1Char(' ') + t.lon;
}

// The base map comes first because it clears the cell, and the texts last so that no overlay
// covers them.
void TilePainter::paintCell(QPainter& canvas, QPoint at, int x, int y, int column, int row,
                            TileRequests* requests) const
{
    const int z = layers_.zoom;
    const QPoint cell(column, row);
    // Without a requests object the cell is painted just the same, but nothing is reported.
    auto missing = [&](TileNeed need, const TileSource& s, const QString& path) {
        if (requests)
            requests->missing(need, s, x, y, column, row, path);
    };

    // Base map.
    bool drawn = false;
    if (layers_.base) {
        const QString path = tileCachePath(root_, *layers_.base, x, y, z);
        const DecodedTileCache::Status status = drawFile(canvas, at, path, true, cell);
        // A picture still being decoded leaves the cell black until it comes.
        drawn = status == DecodedTileCache::Status::Decoded
                || status == DecodedTileCache::Status::Pending;
        if (status == DecodedTileCache::Status::Undecodable) {
            // A JPEG that does not decode is there but empty: nothing to fetch.
            canvas.fillRect(QRect(at, QSize(kTileSize, kTileSize)), Qt::black);
            drawn = true;
        } else if (!drawn) {
            // drawFile painted nothing for a missing or corrupt file, so the cell still shows its
            // old content and must be blackened before the fallback is tried.
            canvas.fillRect(QRect(at, QSize(kTileSize, kTileSize)), Qt::black);
            drawn = layers_.baseLowerZoom
                    && drawFromLowerZoom(canvas, at, *layers_.base, x, y, cell);
            // Reported even if the fallback filled the cell, since the tile of this zoom is still
            // lacking.
            missing(TileNeed::Base, *layers_.base, path);
        }
    }
    // Reached when there is no base map, or when its file is unusable and no lower-zoom tile took
    // its place.
    if (!drawn)
        drawTilePlaceholder(canvas, at.x(), at.y(), GetBlockName(x, y, z));

    // Overlays, in their order.
    for (const TileLayers::Overlay& o : layers_.overlays) {
        const TileSource& s = *o.source;
        const QString path = tileCachePath(root_, s, x, y, z);
        if (o.data) {
            if (DecodedTileCache::exists(path)) {
                if (requests)
                    requests->dataFile(s, path);
            } else {
                missing(TileNeed::Data, s, path);
            }
            continue;
        }
        const bool photo = o.photoPoints;
        // Not cleared, so the layers beneath stay visible. Pending and Undecodable pass the next
        // test with neither fallback nor report.
        const DecodedTileCache::Status status = drawFile(canvas, at, path, false, cell);
        if (status == DecodedTileCache::Status::Missing
            || status == DecodedTileCache::Status::Corrupt) {
            if (o.lowerZoom)
                drawFromLowerZoom(canvas, at, s, x, y, cell);
            missing(photo ? TileNeed::PhotoPicture : TileNeed::Overlay, s, path);
        }
        // Looked for whatever became of the picture, so either of the two files can be reported
        // alone.
        if (photo) {
            const QString points =
                tileCachePath(root_, s, x, y, z, QLatin1String(kPhotoPointsExtension));
            if (DecodedTileCache::exists(points)) {
                if (requests)
                    requests->dataFile(s, points);
            } else {
                missing(TileNeed::PhotoPoints, s, points);
            }
        }
    }

    if (layers_.showGrid || layers_.showBlockNames) {
        canvas.save();
        // Width 0 makes a cosmetic pen, one pixel wide at any scale; save and restore keep it from
        // leaking into the caller's later drawing.
        canvas.setPen(QPen(Qt::black, 0));
        if (layers_.showGrid)
            put_text(canvas, cornerText(x, y), TextMode::Corner, at.x(), at.y());
        if (layers_.showBlockNames)
            put_text(canvas, GetBlockName(x, y, z), TextMode::Centred, at.x(), at.y());
        canvas.restore();
    }
}

}  // namespace corvane
