/*
 * Turns a rectangle of the map into JPEG pictures put together from 256-pixel tiles. makeGluePlan
 * fixes the tile span and its split into parts; picture sizes, tile positions and calibration
 * corners all come from that plan, so a picture and its calibration file agree. glueAll then works
 * part by part: tiles first, vector layers over them, the saved picture, and its calibration file
 * when asked for.
 */
#include "map/glue.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "map/map_layers.h"
#include "map/projection.h"
#include "map/tile_painter.h"

namespace corvane {

namespace {

constexpr int kTilesPerPart = 400;

void lonLatOf(const GluePlan& plan, qint64 x, qint64 y, double& lon, double& lat)
{
    calc_LonLat(x, y, plan.zoom, plan.baseMapType, lon, lat);
}

}  // namespace

// `plan` is left as it was on false, because it is written only after both corners have been
// placed. Columns and rows count both end tiles: tiles 5 and 8 make 4 columns, two corners in one
// tile make 1, so neither count is zero.
bool makeGluePlan(double lon1, double lat1, double lon2, double lat2, int zoom,
                  int baseMapType, bool fragments, GluePlan& plan)
{
    if (zoom < kMinZoom || zoom > kMaxZoom)
        return false;
    WorldPixel a;
    WorldPixel b;
    if (!calc_xy(lon1, lat1, zoom, baseMapType, a) || !calc_xy(lon2, lat2, zoom, baseMapType, b))
        return false;
    const qint64 side = tilesPerSide[zoom];
    // A pixel on the far edge of the map, x = side * 256, divides to tile `side`, one past the
    // last; the clamp brings it back to side - 1.
    const qint64 tx1 = std::clamp<qint64>(floorDiv256(a.x), 0, side - 1);
    const qint64 tx2 = std::clamp<qint64>(floorDiv256(b.x), 0, side - 1);
    const qint64 ty1 = std::clamp<qint64>(floorDiv256(a.y), 0, side - 1);
    const qint64 ty2 = std::clamp<qint64>(floorDiv256(b.y), 0, side - 1);
    plan = GluePlan{};
    plan.zoom = zoom;
    plan.baseMapType = baseMapType;
    plan.columns = int(std::min<qint64>(std::llabs(tx2 - tx1) + 1, side));
    plan.rows = int(std::min<qint64>(std::llabs(ty2 - ty1) + 1, side));
    plan.tx0 = int(std::min(tx1, tx2));
    plan.ty0 = int(std::min(ty1, ty2));
    if (fragments) {
        // Whole rows of at most 400 tiles, and only as many parts as the
        // rows need.
        plan.rowsPerPart = std::min(plan.rows, (kTilesPerPart + plan.columns - 1) / plan.columns);
        // Parts have equal heights, so the last may reach below the area: 20 columns and 50 rows
        // give 20 rows a part and (50 + 19) / 20 = 3 parts. rowsPerPart is at least 1 even for
        // very wide areas, so the division is defined.
        plan.parts = (plan.rows + plan.rowsPerPart - 1) / plan.rowsPerPart;
    } else {
        plan.rowsPerPart = plan.rows;
        plan.parts = 1;
    }
    return true;
}

QString glueQuestion(const GluePlan& plan)
{
    return QStringLiteral("Размер изображения составит") + QString::number(qint64(plan.columns) * 256)
           + QLatin1Char('x') + QString::number(qint64(plan.rows) * 256) + QStringLiteral(" (")
           + QString::number(plan.columns) + QLatin1Char('x') + QString::number(plan.rows)
           + QLatin1Char('=') + QString::number(qint64(plan.columns) * plan.rows)
           + QStringLiteral("блоков). Приступить к склейке растра?");
}

QString gluePartFile(const QString& chosen, int k)
{
    return chosen.left(chosen.size() - 1) + QString::number(k) + QStringLiteral(".jpg");
}

QString gluePartMapFile(const QString& chosen, int k)
{
    return chosen.left(chosen.size() - 1) + QString::number(k) + QStringLiteral(".map");
}

// The second corner is the outer edge, one pixel past the picture, while lonLast and latLast
// belong to its last pixel. With tx0 = 10 and 2 columns, x runs from 2560 to the edge 3072, and
// the last pixel is 3071.
MapFileCorners gluePartCorners(const GluePlan& plan, int k, const QString& imageName)
{
    MapFileCorners c;
    c.imageName = imageName;
    c.width = plan.width();
    c.height = plan.partHeight();
    const qint64 x0 = qint64(plan.tx0) * 256;
    const qint64 y0 = qint64(plan.partFirstRow(k)) * 256;
    lonLatOf(plan, x0, y0, c.lon1, c.lat1);
    lonLatOf(plan, x0 + c.width, y0 + c.height, c.lon2, c.lat2);
    lonLatOf(plan, x0 + c.width - 1, y0 + c.height - 1, c.lonLast, c.latLast);
    return c;
}

// Picks the overlays in the order of kOrder, not of the settings; one whose code is not listed
// there is dropped. They are gathered in a second vector because the loop still reads the first.
TileLayers glueTileLayers(const Settings& settings, int zoom, bool showBlockNames)
{
    TileLayers l = TileLayers::fromSettings(settings, zoom, OverlayOrder::View, showBlockNames);
    l.baseLowerZoom = false;
    static const char* const kOrder[] = {"w2", "m2", "v2", "k2", "yh", "ym", "y2", "y3",
                                         "y4", "y5", "tt", "mt", "pt", "us", "wi", "ph"};
    std::vector<TileLayers::Overlay> overlays;
    for (const char* code : kOrder)
        for (const TileLayers::Overlay& o : l.overlays)
            if (qstrcmp(o.source->code, code) == 0) {
                TileLayers::Overlay g = o;
                g.lowerZoom = false;
                g.photoPoints = false;
                overlays.push_back(g);
            }
    l.overlays = std::move(overlays);
    return l;
}

// A pixel takes 4 bytes, so a tile takes 262144 and at most 8191 tiles stay within the limit: 90 x
// 90 tiles fit, 91 x 91 do not.
bool gluePartFits(const GluePlan& plan)
{
    const qint64 bytes = qint64(plan.width()) * plan.partHeight() * 4;
    if (plan.width() <= 0 || plan.partHeight() <= 0 || bytes > std::numeric_limits<int>::max())
        return false;
    return true;
}

void drawGlueLayers(const MapLayers& layers, QPainter& painter, qint64 originX, qint64 originY,
                    QSize size, const LayerSwitches& on)
{
    static const LayerSlot kOrder[] = {
        LayerSlot::Lines,  LayerSlot::GrObjects, LayerSlot::Primitives, LayerSlot::Groute,
        LayerSlot::Stop,   LayerSlot::P,         LayerSlot::Bookmarks,  LayerSlot::Ruler,
    };
    for (LayerSlot slot : kOrder)
        layers.drawSlot(slot, LayerPass::Prerender, painter, originX, originY, size, on);
}

QImage glueTilePart(const GluePlan& plan, int k, const TilePainter& painter,
                    const MapLayers* layers, const LayerSwitches& on,
                    GlueProgress* progress)
{
    if (!gluePartFits(plan))
        return {};
    QImage picture(plan.width(), plan.partHeight(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    // A new QImage holds uninitialised memory; the fill makes any cell the painter leaves alone
    // come out black.
    picture.fill(Qt::black);
    const int firstRow = plan.partFirstRow(k);
    {
        // The painter has its own block so that it has ended before the picture is returned.
        QPainter p(&picture);
        for (int r = 0; r < plan.rowsPerPart; ++r) {
            for (int c = 0; c < plan.columns; ++c) {
                // The position is within the picture, the tile numbers are the map's: with ty0 =
                // 100 and 20 rows a part, row r = 1 of part 2 is drawn at y = 256 from tile row
                // 121.
                painter.paintCell(p, QPoint(c * 256, r * 256), plan.tx0 + c, firstRow + r, c, r);
                if (progress)
                    progress->tileDone();
            }
        }
        if (layers)
            drawGlueLayers(*layers, p, qint64(plan.tx0) * 256, qint64(firstRow) * 256,
                           picture.size(), on);
    }
    return picture;
}

// QSaveFile writes to a temporary file and replaces `path` only in commit, so a failure at any
// step leaves an earlier picture of that name intact.
bool saveGluedJpeg(const QImage& picture, const QString& path, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QImageWriter w(&f, "jpg");
    w.setQuality(100);
    if (!w.write(picture)) {
        if (error)
            *error = w.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool glueAll(const GlueJob& job, QStringList* written, QString* error)
{
    const GluePlan& plan = job.plan;
    if (!job.painter)
        return false;
    // One check serves the whole run, as all parts have the same size.
    if (!gluePartFits(plan)) {
        if (error)
            *error = QStringLiteral("Изображение слишком велико: включите разбиение растра на части");
        return false;
    }
    for (int k = 1; k <= plan.parts; ++k) {
        const QImage picture =
            glueTilePart(plan, k, *job.painter, job.layers, job.switches, job.progress);
        if (picture.isNull()) {
            if (error)
                *error = QStringLiteral("Недостаточно памяти для изображения: включите разбиение растра на части");
            return false;
        }
        const QString file = gluePartFile(job.chosen, k);
        if (!saveGluedJpeg(picture, file, error))
            return false;
        if (written)
            *written << file;
        if (job.ozi) {
            const QString mapFile = gluePartMapFile(job.chosen, k);
            if (!writeMapFile(mapFile, gluePartCorners(plan, k, QFileInfo(file).fileName()), error))
                return false;
            if (written)
                *written << mapFile;
        }
        // A stop asked for here is not a failure: the loop ends, the result is true, and `written`
        // holds the files saved up to then.
        if (job.progress && !job.progress->partDone(k))
            break;
    }
    return true;
}

}  // namespace corvane
