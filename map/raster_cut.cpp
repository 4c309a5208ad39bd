/*
 * Straightens a calibrated picture, lays it over the world pixels of each zoom and saves the
 * 256-pixel squares as PNG tiles. cutRaster loads, keys and rotates the picture once, then gives
 * it with its geographic rectangle to cutZoom, which splits large jobs into pieces; calc_rastr
 * draws a piece on a tile-aligned canvas and passes the squares to saveTile. A false result means
 * a break and travels up through all three, while a skipped raster or piece counts as true. The
 * paths written for the current raster are remembered so that pieces sharing a tile add to each
 * other.
 */
#include "map/raster_cut.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <cmath>

#include "map/decoded_tile_cache.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

constexpr int kAngleZoom = 17;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kPieceLimit = 2000;

// The smallest even count that brings a piece down to the limit: 4100 / 2 = 2050 is still too
// large, so 4100 gives 4 pieces of 1025.
int splitCount(double size)
{
    int c = 2;
    while (size / c > kPieceLimit)
        c += 2;
    return c;
}

}  // namespace

int rasterPieces(qint64 span, int imageSize)
{
    if (span > kPieceLimit)
        return splitCount(double(span));
    if (imageSize > kPieceLimit)
        return splitCount(double(imageSize));
    return 1;
}

// Also NaN when a corner has no pixel at this zoom, so callers need one test to skip a raster. The
// arccos lies between 0 and 90 degrees and carries no direction; the comparison of the two x
// values adds the sign. With dx = 100 and dy = 100 the result is 45.
double rasterAngle(const crd_map& map, int baseMapType)
{
    WorldPixel p1;
    WorldPixel p4;
    if (!calc_xy(map.lon[0], map.lat[0], kAngleZoom, baseMapType, p1)
        || !calc_xy(map.lon[3], map.lat[3], kAngleZoom, baseMapType, p4))
        return std::nan("");
    const double dx = double(p1.x - p4.x);
    const double dy = double(p4.y - p1.y);
    const double dist = std::hypot(dx, dy);
    if (dist == 0)
        return std::nan("");
    double angle = std::acos(std::fabs(dy) / dist) * kDegreesPerRadian;
    if (p1.x < p4.x)
        angle = -angle;
    return angle;
}

// Picks the corner that is outermost on each side once the raster lies tilted on the map. At a
// positive angle corner 1 is east of corner 4, so corner 4 (index 3) gives the west edge, corner 1
// the north, corner 2 the east and corner 3 the south. A negative angle shifts these roles by one
// corner.
GeoRect rasterRect(const crd_map& m, double angle)
{
    if (angle > 0)
        return {m.lon[3], m.lat[0], m.lon[1], m.lat[2]};
    if (angle < 0)
        return {m.lon[0], m.lat[1], m.lon[2], m.lat[3]};
    return {m.lon[0], m.lat[0], m.lon[2], m.lat[2]};
}

// Needs a non-null image. Each corner also counts itself, and only a strictly larger count
// replaces the best, so corners A, B, B, A give A.
QRgb autoKeyColour(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const QRgb c[4] = {image.pixel(0, 0), image.pixel(0, h - 1), image.pixel(w - 1, 0),
                       image.pixel(w - 1, h - 1)};
    int best = 0;
    int bestCount = 0;
    for (int i = 0; i < 4; ++i) {
        int n = 0;
        for (int j = 0; j < 4; ++j)
            n += c[j] == c[i];
        if (n > bestCount) {
            best = i;
            bestCount = n;
        }
    }
    return c[best];
}

QImage applyColourKey(const QImage& image, QRgb key)
{
    // Unpremultiplied 32-bit pixels let the key be compared directly; alpha is part of the
    // comparison, so a half-transparent pixel of the same red, green and blue stays.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return out;
}

QImage rotateRaster(const QImage& image, double angle)
{
    QTransform t;
    t.rotate(angle);
    const QRectF box = t.mapRect(QRectF(0, 0, image.width(), image.height()));
    // The small subtraction absorbs rounding noise: a box 300.0000000001 wide gives 300 columns,
    // not 301.
    QImage out(int(std::ceil(box.width() - 1e-9)), int(std::ceil(box.height() - 1e-9)),
               QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Turning about the top-left corner moves part of the picture to negative coordinates; this
    // shift brings the bounding box back to (0, 0). It is set before the rotation because the
    // painter applies the later transform to the points first.
    p.translate(-box.left(), -box.top());
    p.rotate(angle);
    p.drawImage(QPointF(0, 0), image);
    return out;
}

QImage loadRasterImage(const QString& path, QString* error)
{
    // The limit is a process-wide Qt setting and stays in force after this call. It has to be set
    // before the read, which refuses pictures above it.
    if (QImageReader::allocationLimit() < kRasterAllocationLimitMb)
        QImageReader::setAllocationLimit(kRasterAllocationLimitMb);
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("Растр \"") + path + QStringLiteral("\" не прочитан: ")
                 + reader.errorString();
    return image;
}

std::vector<RasterEntry> readRasterFolder(const QString& folder, int baseMapType,
                                          QStringList* problems)
{
    std::vector<RasterEntry> list;
    const QDir dir(folder);
    if (!dir.exists())
        return list;
    const QStringList names =
        dir.entryList({QStringLiteral("*.map")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const crd_map m = get_from_map_file(dir.filePath(name));
        if (!m.usable()) {
            if (problems)
                *problems << QStringLiteral("Файл привязки \"") + name
                                 + QStringLiteral("\" не прочитан или растр не найден");
            continue;
        }
        if (std::isnan(rasterAngle(m, baseMapType))) {
            if (problems)
                *problems << QStringLiteral("Файл привязки \"") + name
                                 + QStringLiteral("\": углы 1 и 4 совпадают");
            continue;
        }
        list.push_back({name, m});
    }
    return list;
}

RasterCutter::RasterCutter(DecodedTileCache* cache, RasterCutOptions options,
                           RasterCutObserver& observer)
    : cache_(cache), options_(std::move(options)), observer_(observer)
{
}

void RasterCutter::togglePause()
{
    state_ = state_ != RasterRunState::Running ? RasterRunState::Running : RasterRunState::Paused;
}

bool RasterCutter::cutRaster(const crd_map& map)
{
    if (!map.cornerSet(0) || !map.cornerSet(2) || map.path.isEmpty())
        return true;
    // A pause or break left from an earlier raster ends here. With the path set emptied, and glue
    // off, the first write of a tile replaces what an earlier raster put there.
    state_ = RasterRunState::Running;
    writtenThisRaster_.clear();
    const double angle = rasterAngle(map, options_.baseMapType);
    if (std::isnan(angle)) {
        observer_.problem(QStringLiteral("Углы 1 и 4 растра совпадают: растр пропущен"));
        return true;
    }
    if (QFileInfo(map.path).suffix() != QLatin1String("png"))
        observer_.addLine(QStringLiteral("Изменение формата растра"));
    QString error;
    QImage image = loadRasterImage(map.path, &error);
    if (image.isNull()) {
        observer_.problem(error);
        return true;
    }
    QRgb key = 0;
    const QRgb* keyed = nullptr;
    // The key is taken before the rotation, because the rotated picture can have transparent
    // corners instead of the scan's own. The pointer stays null without transparency, and
    // calc_rastr uses that to decide whether tiles are keyed again.
    if (options_.transparency != RasterTransparency::None) {
        key = options_.transparency == RasterTransparency::Auto ? autoKeyColour(image)
                                                                : options_.userKey;
        keyed = &key;
        image = applyColourKey(image, key);
    }
    if (angle != 0) {
        observer_.addLine(QStringLiteral("Поворот растра на") + NumText(angle)
                          + QStringLiteral("градусов"));
        image = rotateRaster(image, angle);
        if (image.isNull()) {
            observer_.problem(QStringLiteral("Недостаточно памяти для поворота растра"));
            return true;
        }
    }
    const GeoRect rect = rasterRect(map, angle);
    for (int z = options_.zoomFrom; z <= options_.zoomTo; ++z) {
        observer_.addLine(QStringLiteral("Обработка растра на масштабе:") + QString::number(z)
                          + QStringLiteral("(до") + QString::number(options_.zoomTo)
                          + QLatin1Char(')'));
        if (!cutZoom(image, rect, z, keyed))
            return false;
    }
    return true;
}

bool RasterCutter::cutZoom(const QImage& image, const GeoRect& rect, int z, const QRgb* key)
{
    WorldPixel a;
    WorldPixel b;
    if (!calc_xy(rect.west, rect.north, z, options_.baseMapType, a)
        || !calc_xy(rect.east, rect.south, z, options_.baseMapType, b))
        return true;
    // The span counts whole tiles, not pixels: from x = 100 to x = 2100 it covers tiles 0 to 8, so
    // 9 * 256 = 2304, which exceeds the limit and gives two pieces.
    const qint64 sx = (std::llabs(floorDiv256(b.x) - floorDiv256(a.x)) + 1) * 256;
    const qint64 sy = (std::llabs(floorDiv256(b.y) - floorDiv256(a.y)) + 1) * 256;
    const int w = image.width();
    const int h = image.height();
    const int cx = rasterPieces(sx, w);
    const int cy = rasterPieces(sy, h);
    const int total = cx * cy;
    if (total == 1)
        return calc_rastr(image, rect, z, key);
    const int pw = int(std::lround(double(w) / cx));
    const int ph = int(std::lround(double(h) / cy));
    const double lonStep = (rect.east - rect.west) / cx;
    // Negative for a rectangle with north above south, so row 0 is the northernmost, matching the
    // picture's top row.
    const double latStep = (rect.south - rect.north) / cy;
    int k = 0;
    for (int col = 0; col < cx; ++col) {
        // Neighbouring pieces can end inside the same tile. Each writes that tile, and saveTile
        // merges the later one with the earlier.
        for (int row = 0; row < cy; ++row, ++k) {
            observer_.addLine(QStringLiteral("Обработка сегмента") + QString::number(k + 1)
                              + QStringLiteral("из") + QString::number(total));
            const QImage piece = image.copy(col * pw, row * ph, pw, ph);
            GeoRect r;
            r.west = rect.west + col * lonStep;
            r.east = r.west + lonStep;
            r.north = rect.north + row * latStep;
            r.south = r.north + latStep;
            if (!calc_rastr(piece, r, z, key))
                return false;
        }
    }
    return true;
}

bool RasterCutter::calc_rastr(const QImage& piece, const GeoRect& rect, int z, const QRgb* key)
{
    WorldPixel p1;
    WorldPixel p2;
    if (!calc_xy(rect.west, rect.north, z, options_.baseMapType, p1)
        || !calc_xy(rect.east, rect.south, z, options_.baseMapType, p2))
        return true;
    const qint64 t1x = floorDiv256(p1.x);
    const qint64 t1y = floorDiv256(p1.y);
    // The pixel at P2 lies outside the raster: the last tile is the one
    // holding the pixel before it.
    const qint64 t2x = floorDiv256(p2.x > p1.x ? p2.x - 1 : p2.x);
    const qint64 t2y = floorDiv256(p2.y > p1.y ? p2.y - 1 : p2.y);
    // For p1.x = 300 and p2.x = 768 the tiles are 1 and 2, since 767 is the last pixel covered.
    // The canvas is then 512 wide and the piece is drawn from 44 with a width of 468, exactly to
    // the canvas edge.
    const int columns = int(std::llabs(t2x - t1x) + 1);
    const int rows = int(std::llabs(t2y - t1y) + 1);
    QImage canvas(columns * 256, rows * 256, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        observer_.problem(QStringLiteral("Недостаточно памяти для сегмента растра"));
        return true;
    }
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the canvas before tiles
        // are copied from it. Drawing into the target rectangle also scales the piece to this
        // zoom.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(double(p1.x - t1x * 256), double(p1.y - t1y * 256),
                           double(std::llabs(p2.x - p1.x)), double(std::llabs(p2.y - p1.y))),
                    piece);
    }
    const int max = columns * rows;
    observer_.tileProgress(0, max);
    observer_.addLine(QStringLiteral("Процесс..."));
    const qint64 side = tilesPerSide[z];
    int done = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // Events come first because the observer's buttons can change state_ there. The pause
            // loop ends only when waitPaused leads to another state, and the break test after it
            // also catches a break made during the pause.
            observer_.processEvents();
            while (state_ == RasterRunState::Paused)
                observer_.waitPaused();
            if (state_ == RasterRunState::Break) {
                observer_.tileProgress(0, 0);
                return false;
            }
            // Squares outside the world are counted too, so the numbering still ends at max
            // although nothing is written for them.
            ++done;
            const qint64 x = t1x + c;
            const qint64 y = t1y + r;
            if (x < 0 || y < 0 || x >= side || y >= side)
                continue;
            QImage tile = canvas.copy(c * 256, r * 256, 256, 256);
            // Scaling and smoothing can produce the key colour anew, so the finished tile is keyed
            // once more.
            if (key)
                tile = applyColourKey(tile, *key);
            const QString name = GetBlockName(int(x), int(y), z);
            const QString path = tileCachePath(options_.root, QStringLiteral("us"), z, name,
                                               QStringLiteral("png"));
            if (!saveTile(path, tile))
                observer_.problem(QStringLiteral("Не удалось записать \"") + path
                                  + QLatin1Char('"'));
            observer_.tileProgress(done, max);
            observer_.setLastLine(QStringLiteral("Файл") + QString::number(done)
                                  + QStringLiteral("из") + QString::number(max)
                                  + QStringLiteral("  \"") + name + QStringLiteral(".png\""));
        }
    }
    observer_.tileProgress(0, 0);
    return true;
}

// Merging happens with glue on, or when this raster has already written the path. The old tile is
// drawn over the new one, so its opaque pixels win and the new picture shows only through its
// transparent parts. An old file that cannot be read is simply replaced.
bool RasterCutter::saveTile(const QString& path, QImage tile)
{
    const bool merge = options_.glue || writtenThisRaster_.contains(path);
    if (merge && QFileInfo::exists(path)) {
        const QImage old(path);
        if (!old.isNull()) {
            tile = tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&tile);
            p.drawImage(0, 0, old);
        }
    }
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile replaces the target only at commit, so a failed write leaves the previous tile in
    // place. It does not create folders, hence mkpath before it.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !tile.save(&f, "PNG") || !f.commit())
        return false;
    // Done after the commit, when the new file is already in place for the next reader.
    if (cache_)
        cache_->invalidate(path);
    writtenThisRaster_.insert(path);
    // A tile written several times, by pieces or by several rasters, is listed once, in the order
    // of first writing.
    if (!writtenSet_.contains(path)) {
        writtenSet_.insert(path);
        written_ << path;
    }
    return true;
}

}  // namespace corvane
