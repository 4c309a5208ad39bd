#include "map/map_renderer.h"
#include "map/tile_download.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "map/map_drawing.h"
#include "map/star_background.h"
#include "map/tile_painter.h"
#include "map/tile_queue_order.h"
#include "shell/form_defaults.h"
#include "shell/seams.h"

namespace corvane {

MapRenderer::MapRenderer(Settings& settings, Session& session, InetFetcher& inet,
                         TileUrlBuilder& urls, QString root, QObject* parent)
    : QObject(parent),
      curLon(kStartCenterLon),
      curLat(kStartCenterLat),
      curZoom(kStartZoom),
      settings_(settings),
      session_(session),
      urls_(urls),
      root_(std::move(root)),
      loader_(std::make_unique<AutoTileLoader>(settings, inet, root_)),
      stars_(quint32(QDateTime::currentMSecsSinceEpoch()))
{
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshCoalesceMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &MapRenderer::refresh_screen);
    connect(loader_.get(), &AutoTileLoader::tileStored, this, &MapRenderer::tileChanged);
    connect(loader_.get(), &AutoTileLoader::runFinished, this, &MapRenderer::onRunFinished);
    // A tile the run could not fetch is a line of the status log, as in the
    // manual download.
    connect(loader_.get(), &AutoTileLoader::statusLine, this, &MapRenderer::status);
}

MapRenderer::~MapRenderer()
{
    // The receivers may be gone already: the pre-render's end is not sent.
    disconnect(this, &MapRenderer::prerenderBusyChanged, nullptr, nullptr);
    decodes_.reset();
    stopPrerender();
    loader_->disconnect(this);
    loader_->cancel();
}

void MapRenderer::status(const QString& line)
{
    emit statusLine(line);
}

void MapRenderer::setViewSize(QSize size)
{
    size_ = size.isValid() ? size : QSize(0, 0);
}

void MapRenderer::setManualDownloader(TileDownloader* downloader) { manualDownloader_ = downloader; }

bool MapRenderer::downloading() const
{
    return loader_->downloading() || (manualDownloader_ && manualDownloader_->downloading());
}

QRect MapRenderer::panSourceRect(QPoint delta) const
{
    const QPoint v = geometry_.visibleInBig();
    return QRect(v.x() - delta.x(), v.y() - delta.y(), size_.width(), size_.height());
}

QRect MapRenderer::zoomSourceRect(double s) const
{
    const int w = size_.width();
    const int h = size_.height();
    const int sw = int(std::nearbyint(w * s));
    const int sh = int(std::nearbyint(h * s));
    const QSize big = bigBitmapSize();
    const int ox = big.width() / 3;
    const int oy = big.height() / 3;
    return QRect(int(std::nearbyint(w / 2.0)) + ox + geometry_.tileOffsetX
                     - int(std::nearbyint(sw / 2.0)),
                 int(std::nearbyint(h / 2.0)) + oy + geometry_.tileOffsetY
                     - int(std::nearbyint(sh / 2.0)),
                 sw, sh);
}

MapRenderer::ViewKey MapRenderer::currentKey() const
{
    ViewKey k;
    k.zoom = geometry_.zoom;
    k.originX = geometry_.screenOriginX;
    k.originY = geometry_.screenOriginY;
    k.size = size_;
    QString layers = QString::number(settings_.baseMapType);
    for (const TileLayers::Overlay& o : overlayOrder(OverlayOrder::View))
        if (tileLayerOn(*o.source, settings_))
            layers += QLatin1Char(',') + o.source->codeText();
    layers += settings_.showGrid ? QLatin1String(",grid") : QLatin1String("");
    layers += showBlockNames ? QLatin1String(",names") : QLatin1String("");
    k.layers = layers;
    return k;
}

void MapRenderer::decodeInParallel(int threads)
{
    decodes_.reset();
    if (threads <= 0)
        return;
    decodes_ = std::make_unique<TileDecodePool>(cache_, threads);
    connect(decodes_.get(), &TileDecodePool::arrived, this, &MapRenderer::onTileDecoded);
}

void MapRenderer::onTileDecoded(bool last)
{
    // The last picture the view waited for is drawn at once; the others
    // within the coalescing interval, a few at a time.
    if (last)
        refresh_screen();
    else
        requestRefresh();
}

void MapRenderer::requestRefresh()
{
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

void MapRenderer::tileChanged(const QString& path)
{
    cache_.invalidate(path);
    prerenderStale_ = true;
    requestRefresh();
}

void MapRenderer::queueMissing(TileNeed need, const TileSource& source, int x, int y, int column,
                               int row, const QString& path)
{
    const int z = curZoom;
    const QString code = source.codeText();
    QString url;
    switch (need) {
    case TileNeed::Base:
        url = urls_.tileUrl(source, x, y, z);
        if (code == QLatin1String("kh") && settings_.rasterLayer) {
            // The satellite address without its "&s=" part while the raster
            // maps are shown.
            const int s = url.lastIndexOf(QLatin1String("&s="));
            if (s >= 0)
                url.truncate(s);
        }
        if (!url.isEmpty()) {
            get_no_block(tileQueue_, url, path, column, row);
            urls_.inc_mirror();
        }
        return;
    case TileNeed::Overlay:
    case TileNeed::Data:
    case TileNeed::PhotoPicture:
        url = urls_.tileUrl(source, x, y, z);
        if (!url.isEmpty())
            get_no_block(tileQueue_, url, path, column, row);
        if (code == QLatin1String("y2") || code == QLatin1String("y3"))
            urls_.inc_mirror();
        return;
    case TileNeed::PhotoPoints:
        url = urls_.photoXmlUrl(x, y, z);
        if (!url.isEmpty())
            get_no_block(tileQueue_, url, path, column, row);
        return;
    }
}

void MapRenderer::refresh_screen()
{
    if (session_.closing || session_.busy)
        return;
    if (inRefresh_) {
        // A layer asked for a redraw while one runs: one more afterwards.
        refreshAgain_ = true;
        return;
    }
    inRefresh_ = true;
    refreshTimer_.stop();
    emit visibilityRequested(true);

    const bool inRun = downloading();
    if (!inRun)
        tileQueue_.clear();
    emit redrawStarted();

    // Geometry.
    clampCenter(curLon, curLat);
    curZoom = qBound(kMinZoom, curZoom, kMaxZoom);
    geometry_ = computeViewGeometry(size_, curLon, curLat, curZoom, settings_.baseMapType);
    if (settings_.scrollButtons)
        emit scrollPositionsChanged(geometry_.centreTileX, geometry_.centreTileY);
    urls_.setMirrorIndex(0);
    if (decodes_)
        decodes_->beginRedraw(QPoint(geometry_.columns / 2, geometry_.rows / 2));

    // Background.
    const int w = size_.width();
    const int h = size_.height();
    // A picture still shared (the middle of the light-blue surroundings)
    // is left to its holder rather than copied only to be filled.
    if (image_.size() != size_ || !image_.isDetached())
        image_ = (w > 0 && h > 0) ? QImage(size_, QImage::Format_RGB32) : QImage();
    if (!image_.isNull()) {
        // The world's cells are painted whole below (a cell is cleared
        // before anything is drawn in it), so only the rest is filled here;
        // the stars that fall on the cells are painted over as before.
        fill_black_outside(image_, geometry_.isEmpty() ? QRect() : worldCellsOnScreen(geometry_));
        fill_stars(image_, w, h, stars_);
    }

    if (!image_.isNull() && !geometry_.isEmpty()) {
        QPainter p(&image_);
        paintTiles(p, inRun);

        // Layers of the other subsystems.
        const LayerSwitches on = LayerSwitches::fromSettings(settings_);
        report(layers.draw(LayerPass::Screen, p, geometry_.screenOriginX, geometry_.screenOriginY,
                           size_, QPoint(0, 0), on));
        p.end();

        const ViewKey key = currentKey();
        updateBigBitmap(key);

        // The picture is shared with the surroundings' middle: a painter on
        // it copies it first, so none is opened when no layer would draw.
        if (layers.drawsAny(LayerPass::AfterCopy, on)) {
            QPainter after(&image_);
            report(layers.draw(LayerPass::AfterCopy, after, geometry_.screenOriginX,
                               geometry_.screenOriginY, size_, QPoint(0, 0), on));
        }
    }
    if (decodes_)
        decodes_->endRedraw();
    ++redraws_;
    inRefresh_ = false;
    emit pictureChanged();

    // Tiles still being decoded: the redraw after the last of them goes on
    // from here (a PNG found unreadable meanwhile is queued by it).
    if (tilesPending() > 0) {
        if (refreshAgain_) {
            refreshAgain_ = false;
            requestRefresh();
        }
        return;
    }

    // Download run of the queued tiles. After a run the view is redrawn
    // once; that redraw starts no run for the same view (its tiles were
    // just tried), so a tile the server never gives is not asked for in a
    // loop.
    const bool sameAsRun = runEndRefresh_ && currentKey() == runKey_;
    runEndRefresh_ = false;
    if (settings_.autoLoadTiles && !tileQueue_.isEmpty() && !inRun && !sameAsRun) {
        runKey_ = currentKey();
        loader_->start(tileQueue_);
    }

    // Background pre-render of the surroundings.
    if (settings_.mapRasterCache && !inRun)
        restartPrerender();

    if (refreshAgain_) {
        refreshAgain_ = false;
        requestRefresh();
    }
}

// The tiles of the view; the missing ones queued unless a download run is on.
void MapRenderer::paintTiles(QPainter& p, bool inRun)
{
    const TilePainter painter(
        cache_, root_,
        TileLayers::fromSettings(settings_, curZoom, OverlayOrder::View, showBlockNames),
        decodes_.get());
    // Cached data files are parsed; missing tiles are queued unless a
    // download run is on.
    class Requests final : public TileRequests {
    public:
        Requests(MapRenderer& renderer, bool queue) : renderer_(renderer), queue_(queue) {}
        void missing(TileNeed need, const TileSource& source, int x, int y, int column, int row,
                     const QString& path) override
        {
            if (queue_)
                renderer_.queueMissing(need, source, x, y, column, row, path);
        }
        void dataFile(const TileSource& source, const QString& path) override
        {
            emit renderer_.overlayFileCached(source.codeText(), path);
        }

    private:
        MapRenderer& renderer_;
        const bool queue_;
    } requests(*this, !inRun);
    for (int j = 0; j < geometry_.rows; ++j) {
        for (int i = 0; i < geometry_.columns; ++i) {
            const int x = geometry_.firstColumn + i;
            const int y = geometry_.firstRow + j;
            if (tileInWorld(x, y, curZoom))
                painter.paintCell(p, geometry_.cellPosition(i, j), x, y, i, j, &requests);
        }
    }
    if (!inRun)
        order_tile_queue(tileQueue_, geometry_.columns, geometry_.rows);
}

void MapRenderer::updateBigBitmap(const ViewKey& key)
{
    const QSize big = geometry_.bigBitmapSize();
    if (bigKey_ == key && !plainBig_ && bigBitmap_.size() == big) {
        // The same view: the surroundings drawn before are kept.
        QPainter p(&bigBitmap_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(geometry_.visibleInBig(), image_);
        return;
    }
    // Surroundings of another view: the light-blue fill until a pre-render
    // has drawn them, filled in only when asked for. The picture is shared
    // until the layers drawn after the copy write on it.
    bigBitmap_ = QImage();
    plainBig_.reset();
    bigKey_ = ViewKey();
    if (big.isEmpty())
        return;  // no pixels; dragging then shows the picture alone
    plainBig_ = PlainSurroundings{big, geometry_.visibleInBig(), image_};
    bigKey_ = key;
}

const QImage& MapRenderer::bigBitmap() const
{
    if (plainBig_) {
        const PlainSurroundings plain = std::move(*plainBig_);
        plainBig_.reset();
        if (SetBigBitmapSize(bigBitmap_, plain.size.width(), plain.size.height())) {
            bigBitmap_.fill(colourFromBgr(kPlaceholderLightBgr));
            QPainter p(&bigBitmap_);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(plain.middleAt, plain.middle);
        }
        // Without pixels dragging shows the picture alone.
    }
    return bigBitmap_;
}

QSize MapRenderer::bigBitmapSize() const
{
    return plainBig_ ? plainBig_->size : bigBitmap_.size();
}

void MapRenderer::visible_screen(bool visible)
{
    emit visibilityRequested(visible);
    emit scrollBarsShown(visible && settings_.scrollButtons);
}

void MapRenderer::shutdown()
{
    if (decodes_)
        decodes_->cancel();
    stopPrerender();
    loader_->cancel();
}

void MapRenderer::clear_image()
{
    if (!image_.isNull())
        image_.fill(Qt::black);
    emit pictureChanged();
}

void MapRenderer::refresh_main_screen()
{
    clear_image();
    refresh_screen();
    emit overlayBoxReset();
}

void MapRenderer::chGradClick(bool checked)
{
    settings_.showGrid = checked;
    refresh_screen();
    emit layersChanged();
}

void MapRenderer::chVectorClick(bool checked)
{
    settings_.showVectorMaps = checked;
    refresh_screen();
    emit layersChanged();
}

void MapRenderer::onRunFinished()
{
    // Jobs queued by the redraws of the run are dropped with it.
    tileQueue_.clear();
    runEndRefresh_ = true;
    requestRefresh();
}

void MapRenderer::restartPrerender()
{
    // A run still busy with this very view and unchanged tiles goes on: it
    // would render the same cells, and its layers are drawn when it hands
    // over anyway.
    if (refreshTempThread_ && !refreshTempThread_->finishedFlag() && !prerenderStale_
        && prerenderKey_ == currentKey())
        return;
    prerenderStale_ = false;
    if (refreshTempThread_) {
        refresh_temp* old = refreshTempThread_;
        refreshTempThread_ = nullptr;
        old->disconnect(this);
        if (prerenderHeld_) {
            // Never started: nothing to wait for.
            delete old;
        } else {
            old->requestInterruption();
            // A picture it finished but did not hand over yet goes now.
            old->takePicture();
            // The old run ends between two tiles on its own; the main thread
            // does not wait for it, and the next run starts when it has.
            connect(old, &QThread::finished, old, &QObject::deleteLater);
            connect(old, &QThread::finished, this, &MapRenderer::startHeldPrerender);
            if (old->isFinished())
                old->deleteLater();
            retired_.push_back(old);
        }
        prerenderHeld_ = false;
    }
    std::erase_if(retired_, [](const QPointer<refresh_temp>& t) { return t.isNull(); });
    if (geometry_.isEmpty())
        return;

    PrerenderInput input;
    input.geometry = geometry_;
    input.layers =
        TileLayers::fromSettings(settings_, curZoom, OverlayOrder::Prerender, showBlockNames);
    input.root = root_;
    input.generation = ++prerenderGeneration_;
    input.starSeed = stars_.generate();
    prerenderGeometry_ = geometry_;
    prerenderKey_ = currentKey();

    auto* t = new refresh_temp(cache_, std::move(input), this);
    t->beforeCell = prerenderCellHook;
    connect(t, &refresh_temp::rendered, this, &MapRenderer::onPrerendered, Qt::QueuedConnection);
    refreshTempThread_ = t;
    prerenderHeld_ = true;
    emit prerenderBusyChanged(true);
    startHeldPrerender();
}

void MapRenderer::startHeldPrerender()
{
    // A run asked to stop may still hold its picture (it leaves off between
    // two tiles): the new one, which makes a picture of the same size,
    // starts after it has ended, so that two are never alive at once.
    if (!refreshTempThread_ || !prerenderHeld_)
        return;
    if (std::any_of(retired_.begin(), retired_.end(),
                    [](const QPointer<refresh_temp>& t) { return t && !t->finishedFlag(); }))
        return;
    prerenderHeld_ = false;
    refreshTempThread_->start(QThread::LowPriority);
}

void MapRenderer::onPrerendered(quint64 generation)
{
    if (generation != prerenderGeneration_ || !refreshTempThread_)
        return;
    QImage big = refreshTempThread_->takePicture();
    emit prerenderBusyChanged(false);
    // A view that moved meanwhile (a redraw inside a download run does not
    // restart the pre-render) keeps its own surroundings.
    if (!(prerenderKey_ == currentKey()) || big.isNull())
        return;
    // The old picture goes before the layers are drawn over the new one.
    bigBitmap_ = QImage();
    plainBig_.reset();
    {
        QPainter p(&big);
        report(layers.draw(LayerPass::Prerender, p, prerenderGeometry_.bigOriginX(),
                           prerenderGeometry_.bigOriginY(), big.size(),
                           prerenderGeometry_.visibleInBig(),
                           LayerSwitches::fromSettings(settings_)));
    }
    bigBitmap_ = std::move(big);
    bigKey_ = prerenderKey_;
    emit prerenderFinished();
}

void MapRenderer::stopPrerender()
{
    std::vector<QPointer<refresh_temp>> all = std::move(retired_);
    retired_.clear();
    if (refreshTempThread_)
        all.push_back(refreshTempThread_);
    refreshTempThread_ = nullptr;
    prerenderHeld_ = false;
    for (const QPointer<refresh_temp>& t : all) {
        if (!t)
            continue;
        t->disconnect(this);
        t->requestInterruption();
        t->wait();
        delete t.data();
    }
    emit prerenderBusyChanged(false);
}

void MapRenderer::drawLayerSlot(LayerSlot slot, QImage& picture, qint64 originX, qint64 originY)
{
    if (picture.isNull())
        return;
    QPainter p(&picture);
    report(layers.drawSlot(slot, LayerPass::AfterCopy, p, originX, originY, picture.size(),
                           LayerSwitches::fromSettings(settings_)));
}

void MapRenderer::report(const MapLayers::Failures& failures)
{
    for (const MapLayers::Failure& f : failures)
        emit layerFailed(f.layer, f.message);
}

void MapRenderer::connectSeams(Seams& seams)
{
    seams.map.screen = this;
}

}  // namespace corvane
