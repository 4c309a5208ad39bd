#include "map/tile_download.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

#include "map/projection.h"
#include "map/tile_sources.h"

namespace corvane {

namespace {

// The tile column or row of a world pixel, rounded down.
int tileOf(qint64 pixel)
{
    return int(pixel >= 0 ? pixel / 256 : -((-pixel + 255) / 256));
}

bool anyOn(const Settings& settings, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        const TileSource* s = tileSourceByCode(QLatin1String(code));
        if (s && tileLayerOn(*s, settings))
            return true;
    }
    return false;
}

}  // namespace

QString overwriteQuestionTitle()
{
    return QStringLiteral("Вы уверены?");  // restr511
}

QString overwriteQuestionText(const QString& layerName)
{
    // restr512 + layer name + restr513
    return QStringLiteral("Файл слоя \"") + layerName
           + QStringLiteral("\" существует. Загрузить его заново?");
}

TileDownloader::TileDownloader(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls,
                               const QString& root)
    : settings_(settings), inet_(inet), urls_(urls), root_(root)
{
}

void TileDownloader::status(const QString& line)
{
    if (hooks.status)
        hooks.status(line);
}

void TileDownloader::processEvents()
{
    if (hooks.processEvents)
        hooks.processEvents();
    else
        QCoreApplication::processEvents();
}

QString TileDownloader::relativePath(const QString& cachePath) const
{
    return cachePath.startsWith(root_) ? cachePath.mid(root_.size()) : cachePath;
}

FetchResult TileDownloader::fetchWithPageRetry(const QString& url, const QString& file,
                                               bool honourBreak)
{
    const BodyCheck check = bodyCheckForExtension(QFileInfo(file).suffix());
    FetchResult r = inet_.GetInetFile(url, file, check);
    if (r == FetchResult::Page) {
        if (hooks.showBrowser)
            hooks.showBrowser(url);
        if (honourBreak && breakRequested())
            return r;
        r = inet_.GetInetFile(url, file, check);
    }
    if (r != FetchResult::Stored && (!downloading_ || ++queueFailed_ == 1))
        status(tileNotLoadedLine(url, inet_.lastError()));
    return r;
}

TileFetch TileDownloader::fetchQueuedTile(const blk& tile, bool honourBreak)
{
    switch (copyFromExtraTree(settings_, relativePath(tile.path), tile.path)) {
    case ExtraTreeCopy::Copied:
        if (hooks.redraw)
            hooks.redraw();
        return TileFetch::Copied;
    case ExtraTreeCopy::Failed:
        status(fileCopyCancelledText());
        return TileFetch::Missing;
    case ExtraTreeCopy::NotInUse:
    case ExtraTreeCopy::Missing:
        break;
    }
    if (!settings_.tilesFromInternet || tile.url.isEmpty())
        return TileFetch::Missing;
    if (fetchWithPageRetry(tile.url, tile.path, honourBreak) != FetchResult::Stored)
        return TileFetch::Missing;
    if (hooks.redraw)
        hooks.redraw();
    return TileFetch::Stored;
}

void TileDownloader::btDownloadClick(TileQueue& queue)
{
    // The buttons stay live between tiles: a second start during a run
    // would work through the same queue again inside the first.
    if (downloading_)
        return;
    if (hooks.checkRight && !hooks.checkRight(kRightManualDownload))
        return;
    // The run works through its own copy: between tiles the view's queue may
    // grow, or be emptied by the automatic run's end or the shutdown.
    const TileQueue jobs = queue;
    downloading_ = true;
    cancelled_ = false;
    queueFailed_ = 0;
    *breakFlag_ = false;
    // The automatic run of the same view gives way: the tiles are fetched
    // once, by this run.
    if (hooks.stopAutomaticRun)
        hooks.stopAutomaticRun();
    const int count = int(jobs.size());
    if (hooks.progressStart)
        hooks.progressStart(count);
    for (int i = 0; i < count && !cancelled_; ++i) {
        if (!breakRequested())
            fetchQueuedTile(jobs.at(i), true);
        if (hooks.progressStep)
            hooks.progressStep(i + 1);
        processEvents();
    }
    const bool cancelled = cancelled_;
    if (hooks.progressEnd)
        hooks.progressEnd();
    if (queueFailed_ > 1)
        status(tilesNotLoadedLine(queueFailed_, count));
    queue.clear();
    downloading_ = false;
    cancelled_ = false;
    if (hooks.redraw && !cancelled)
        hooks.redraw();
}

void TileDownloader::cancel()
{
    if (downloading_)
        cancelled_ = true;
}

bool TileDownloader::get_file_from_inet(const QString& layerName, const QString& url,
                                        const QString& file)
{
    if (QFileInfo::exists(file)) {
        const bool yes = hooks.askYesNo
                         && hooks.askYesNo(overwriteQuestionTitle(), overwriteQuestionText(layerName));
        if (!yes)
            return false;
    }
    switch (copyFromExtraTree(settings_, relativePath(file), file)) {
    case ExtraTreeCopy::Copied:
        return false;
    case ExtraTreeCopy::Failed:
        status(fileCopyCancelledText());
        return false;
    case ExtraTreeCopy::NotInUse:
    case ExtraTreeCopy::Missing:
        break;
    }
    if (!settings_.tilesFromInternet || url.isEmpty())
        return false;
    return fetchWithPageRetry(url, file, true) == FetchResult::Stored;
}

const QStringList& TileDownloader::singleTileOrder()
{
    static const QStringList order = {
        "te", "os", "o2", "o3", "w1", "w2", "w3", "rl", "mm", "in", "gu",
        "ea", "m1", "m2", "v1", "v2", "k1", "k2", "y1", "y2", "y3", "y4",
        "y5", "y6", "ys", "yh", "ym", "kh", "tt", "mt", "pt", "wi", "ph",
    };
    return order;
}

void TileDownloader::itDownloadClick(double lon, double lat, int zoom)
{
    if (hooks.checkRight && !hooks.checkRight(kRightManualDownload))
        return;

    WorldPixel spherical;
    WorldPixel ellipsoidal;
    lonlat_to_pixel(lon, lat, zoom, kSphericalParams, spherical);
    lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, ellipsoidal);

    for (const QString& code : singleTileOrder()) {
        if (code == QLatin1String("y1")
            && anyOn(settings_, {"y1", "y2", "y3", "y4", "y5", "y6"}))
            urls_.inc_mirror();
        if (code == QLatin1String("kh")
            && anyOn(settings_, {"kh", "tt", "mt", "pt", "wi", "ph"}))
            urls_.inc_mirror();

        const TileSource* source = tileSourceByCode(code);
        if (!source || !tileLayerOn(*source, settings_))
            continue;
        const WorldPixel& px = source->kind == kEllipsoidalMercator ? ellipsoidal : spherical;
        const int x = tileOf(px.x);
        const int y = tileOf(px.y);

        const QString url = urls_.tileUrl(*source, x, y, zoom);
        if (!url.isEmpty())
            get_file_from_inet(source->name(), url, tileCachePath(root_, *source, x, y, zoom));
        if (code == QLatin1String("ph"))
            get_file_from_inet(photoPointsLayerName(), urls_.photoXmlUrl(x, y, zoom),
                               tileCachePath(root_, *source, x, y, zoom,
                                             QLatin1String(kPhotoPointsExtension)));
    }
    if (hooks.redraw)
        hooks.redraw();
}

}  // namespace corvane
