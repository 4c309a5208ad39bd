/*
 * Downloads map tiles for an area as a chain of small steps driven by the event loop. start()
 * opens the first level, beginTile() lists the layer files of one tile, and step() takes them one
 * at a time, fetching in the second pass, until finishTile() and nextTile() move on to the next
 * tile, pass or level. The position is kept in level_, pass_, row_, column_ and item_. runId_
 * changes whenever a run starts or ends, so code resuming after a timer or a dialog can tell that
 * its run is over.
 */
#include "map/area_download.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "map/map_drawing.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "shell/settings.h"

namespace corvane {

QString areaDownloadQuestionTitle() { return QStringLiteral("Вы уверены?"); }  // restr424
QString areaDownloadQuestionText()
{
    return QStringLiteral("Процесс может занять продолжительное время. Приступить к закачке растров?");
}
QString areaStopQuestionTitle() { return QStringLiteral("Вы уверены?"); }  // restr427
QString areaStopQuestionText() { return QStringLiteral("Прервать закачку?"); }
QString areaLevelText(int level, int last)
{
    return QStringLiteral("Закачка масштаба:") + QString::number(level) + QStringLiteral(" / ")
           + QString::number(last);
}

AreaDownload::AreaDownload(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls,
                           QString root, QObject* parent)
    : QObject(parent), settings_(settings), inet_(inet), urls_(urls), root_(std::move(root))
{
}

AreaDownload::~AreaDownload() { delete fetch_.data(); }

bool AreaDownload::start(const AreaDownloadParams& params)
{
    if (running_ || !params.corner1.isSet() || !params.corner2.isSet())
        return false;
    const AreaKind* kind = areaKindByTag(params.tag);
    if (!kind)
        return false;
    params_ = params;
    // The first level is clamped before the last because it is the lower bound there. A request
    // for 30 to 5 becomes 24 to 24, one level.
    params_.firstLevel = std::clamp(params.firstLevel, 1, 24);
    params_.lastLevel = std::clamp(params.lastLevel, params_.firstLevel, 24);
    kind_ = kind;
    running_ = true;
    ++runId_;
    failed_ = 0;
    fetched_ = 0;
    *breakFlag_ = false;
    level_ = params_.firstLevel;
    // The first level begins inside this call, so signals can be emitted before start() returns;
    // slots must be connected beforehand.
    startLevel();
    return true;
}

void AreaDownload::cancel()
{
    if (running_)
        finish(true);
}

void AreaDownload::later(void (AreaDownload::*next)())
{
    // The run number is taken now and compared when the timer fires, so a step queued before
    // cancel() is dropped even if a new run has started meanwhile.
    const quint64 run = runId_;
    QTimer::singleShot(0, this, [this, run, next] {
        if (run == runId_ && running_)
            (this->*next)();
    });
}

void AreaDownload::startLevel()
{
    TileRect rect;
    if (!areaTileRect(params_.corner1, params_.corner2, level_, kind_->family, rect)) {
        finish(false);
        return;
    }
    rect_ = rect;
    // An area inside one tile still gets that tile.
    urls_.setMirrorIndex(0);
    const qint64 maximum = rect_.count() * params_.codes.size();
    // Each tile takes 32 x 32 = 1024 pixels, so the limit of 8192 x 8192 allows 65536 tiles, such
    // as 256 x 256. Above that preview_ stays null and finishTile() skips the drawing.
    const qint64 pixels = rect_.count() * 32 * 32;
    preview_ = pixels <= kMaxPreviewPixels ? QImage(rect_.columns * 32, rect_.rows * 32,
                                                    QImage::Format_RGB32)
                                           : QImage();
    if (!preview_.isNull())
        preview_.fill(Qt::white);
    emit levelStarted(level_, params_.lastLevel, rect_.columns, rect_.rows,
                      int(std::min<qint64>(maximum, INT_MAX)));
    pass_ = 1;
    done_ = 0;
    row_ = 0;
    column_ = 0;
    emit passStarted(pass_);
    beginTile();
}

void AreaDownload::beginTile()
{
    picture_ = QImage(256, 256, QImage::Format_RGB32);
    {
        // This painter has to end before afterItem() opens its own, since a QImage takes one
        // active painter at a time.
        QPainter p(&picture_);
        drawTilePlaceholder(p, 0, 0, QString());
    }
    items_.clear();
    item_ = 0;
    const int x = rect_.x0 + column_;
    const int y = rect_.y0 + row_;
    for (const QString& code : params_.codes) {
        const TileSource* source = tileSourceByCode(code);
        if (!source)
            continue;
        Item item;
        item.source = source;
        item.path = tileCachePath(root_, *source, x, y, level_);
        item.drawable = source->extensionText() != QLatin1String("xml");
        items_.push_back(item);
        if (code == QLatin1String("ph")) {
            // The photo points beside the picture: fetched by the same rule, not drawn.
            items_.back().lastOfLayer = false;
            // Copied from the local item, whose lastOfLayer is still true, so photo and points
            // count as one layer and the progress moves once, after the points.
            Item points = item;
            points.points = true;
            points.path = tileCachePath(root_, *source, x, y, level_,
                                        QLatin1String(kPhotoPointsExtension));
            points.drawable = false;
            items_.push_back(points);
        }
    }
    step();
}

void AreaDownload::step()
{
    if (item_ >= items_.size()) {
        finishTile();
        return;
    }
    const Item& item = items_[item_];
    const bool needed = params_.overwrite || !QFileInfo::exists(item.path);
    if (pass_ == 2 && needed) {
        // The address only now: some rules advance the server rotation.
        const QString url = urlOf(item);
        // A tile without an address is passed over and not counted as a failure.
        if (!url.isEmpty()) {
            retried_ = false;
            fetch(url, item.path);
            return;
        }
    }
    afterItem();
}

QString AreaDownload::urlOf(const Item& item) const
{
    const int x = rect_.x0 + column_;
    const int y = rect_.y0 + row_;
    if (item.points)
        return urls_.photoXmlUrl(x, y, level_);
    return urls_.tileUrl(*item.source, x, y, level_);
}

void AreaDownload::fetch(const QString& url, const QString& path)
{
    url_ = url;
    QDir().mkpath(QFileInfo(path).path());
    inet_.fetchCurrent(url, path, this, fetch_,
                       [this](FetchResult result, const QString& why) { onFetched(result, why); });
}

void AreaDownload::onFetched(FetchResult result, const QString& why)
{
    const Item item = items_[item_];
    switch (result) {
    case FetchResult::Stored:
        ++fetched_;
        // Consecutive tiles go to consecutive servers.
        urls_.inc_mirror();
        emit fileStored(item.path);
        break;
    case FetchResult::NotFound:
        break;  // nothing there; no file, no browser, no second try
    case FetchResult::Page:
        if (!retried_) {
            // Let the user see (and answer) the page, then try once more.
            const quint64 run = runId_;
            if (ask)
                ask->showBrowser(url_);
            // The browser is modal, so the run may have been cancelled or replaced by the time it
            // closes.
            if (run != runId_ || !running_)
                return;
            // Set before the second request, so a second page falls through to the failure case
            // instead of opening the browser again.
            retried_ = true;
            fetch(url_, item.path);
            return;
        }
        [[fallthrough]];
    case FetchResult::Failed:
        // The first failure gets its own line and finish() adds the total when there were more, so
        // seven failures write two lines.
        if (++failed_ == 1)
            emit statusLine(tileNotLoadedLine(url_, why));
        break;
    }
    afterItem();
}

void AreaDownload::afterItem()
{
    // What counts is the file on disk, so a cached tile and a freshly fetched one are drawn alike,
    // over the layers before them.
    const Item& item = items_[item_];
    if (item.drawable && QFileInfo::exists(item.path)) {
        const QImage tile(item.path);  // one that does not load is skipped
        if (!tile.isNull()) {
            QPainter p(&picture_);
            p.drawImage(QRect(0, 0, 256, 256), tile);
        }
    }
    const bool layerDone = item.lastOfLayer;
    ++item_;
    if (layerDone) {
        emit progress(++done_);
        later(&AreaDownload::step);  // window messages between layers
        return;
    }
    step();
}

void AreaDownload::finishTile()
{
    if (!preview_.isNull()) {
        QPainter p(&preview_);
        const QRect cell(32 * column_, 32 * row_, 32, 32);
        p.drawImage(cell, picture_.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.setPen(QPen(Qt::black, 0));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to 31 x 31 to stay inside the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    emit cellDrawn(column_, row_);
    // The flag is looked at between tiles, so the current tile is completed first. Without ask the
    // run stops unasked.
    if (*breakFlag_) {
        const quint64 run = runId_;
        const bool stop = !ask || ask->askStop();
        if (run != runId_ || !running_)
            return;
        if (stop) {
            finish(true);
            return;
        }
        *breakFlag_ = false;
        emit resumed();
    }
    nextTile();
}

void AreaDownload::nextTile()
{
    // With 3 columns and 2 rows, (2, 0) is followed by (0, 1), and (2, 1) ends the pass.
    if (++column_ >= rect_.columns) {
        column_ = 0;
        ++row_;
    }
    if (row_ >= rect_.rows) {
        row_ = 0;
        if (pass_ == 1) {
            pass_ = 2;
            done_ = 0;
            emit passStarted(pass_);
        } else {
            emit levelFinished(level_);
            if (++level_ > params_.lastLevel) {
                finish(false);
                return;
            }
            later(&AreaDownload::startLevel);
            return;
        }
    }
    later(&AreaDownload::beginTile);
}

void AreaDownload::finish(bool stopped)
{
    // The state is closed before finished goes out: with running_ false and a new run number,
    // queued steps are dead and a slot may call start() again.
    delete fetch_.data();
    fetch_.clear();
    running_ = false;
    ++runId_;
    if (failed_ > 1)
        emit statusLine(QStringLiteral("Не загружено блоков карты: %1").arg(failed_));
    preview_ = QImage();
    emit finished(stopped);
}

}  // namespace corvane
