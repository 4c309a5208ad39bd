#pragma once
// The map view's drawing: `refresh_screen` and what belongs to it. The
// visible picture (W x H) is drawn around the current point from the tile
// cache (base map, lower-zoom fallback or placeholder, then the overlays),
// the other subsystems' layers go over it in their fixed order, and an
// off-screen picture three tile grids wide keeps the surroundings for
// dragging, scrolling and the animated zoom. Missing tiles are queued
// nearest the centre first; with automatic loading on they are fetched in
// the background and the view redraws as they arrive; with the raster cache
// on, the surroundings are pre-rendered on a worker thread. With parallel
// decoding on, tile files not decoded yet are decoded on a thread pool: the
// redraw leaves them out and the view redraws as they come back.
//
// Main thread only. The widget that shows the picture (map/windows/
// map_view.h) only paints what this class holds; everything here runs and
// is tested without a window.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "map/auto_download.h"
#include "map/decoded_tile_cache.h"
#include "map/inet_fetcher.h"
#include "map/map_layers.h"
#include "map/prerender.h"
#include "map/tile_decode_pool.h"
#include "map/tile_cache.h"
#include "map/url_builders.h"
#include "map/vector_styles.h"
#include "map/view_geometry.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {

struct Seams;

class TileDownloader;

class MapRenderer : public QObject, public MapScreen {
    Q_OBJECT
public:
    // Coalescing interval of requestRefresh: tiles arriving within it cause
    // one redraw.
    static constexpr int kRefreshCoalesceMs = 40;

    // root: the data root with trailing '/' (the tile cache lies under it).
    MapRenderer(Settings& settings, Session& session, InetFetcher& inet, TileUrlBuilder& urls,
                QString root, QObject* parent = nullptr);
    ~MapRenderer() override;

    // -- the current point --
    double curLon = 0;
    double curLat = 0;
    int curZoom = 1;  // 1..24

    // Options dialog check box "Отобразить имена блоков" (not stored).
    bool showBlockNames = false;

    // The layers drawn over the tiles, in their fixed order. Each subsystem
    // registers its own layer objects here.
    MapLayers layers;

    // The manual queue download: while it runs, the redraws it makes keep
    // the queue as the automatic run's do (none: only the automatic run).
    void setManualDownloader(TileDownloader* downloader);

    // Style presets of the vector maps (refresh_color_primitives).
    VectorStyles vectorStyles;

    // -- the picture --
    void setViewSize(QSize size);
    QSize viewSize() const { return size_; }
    // The visible picture (W x H, 32-bit). The centre marker and the
    // animation frames are drawn into it by their owners.
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // The off-screen picture, 3 x the visible grid in each direction; its
    // middle third holds the visible grid. Until a pre-render has drawn the
    // surroundings of a view they are the light-blue fill: that picture is
    // kept as its middle alone and filled in when first asked for here, so
    // that it and the pre-render's picture are not both held while nobody
    // drags or zooms.
    const QImage& bigBitmap() const;
    // Its size, without filling it in.
    QSize bigBitmapSize() const;
    const ViewGeometry& geometry() const { return geometry_; }
    qint64 screenOriginX() const { return geometry_.screenOriginX; }
    qint64 screenOriginY() const { return geometry_.screenOriginY; }
    int tileOffsetX() const { return geometry_.tileOffsetX; }
    int tileOffsetY() const { return geometry_.tileOffsetY; }

    // Rectangle of bigBitmap that fills the picture when the map has been
    // dragged by `delta` (the picture's content moves by delta).
    QRect panSourceRect(QPoint delta) const;
    // Rectangle of bigBitmap stretched over the picture in a frame of the
    // animated zoom at scale s (s > 1 shows more, zooming out).
    QRect zoomSourceRect(double s) const;

    // -- drawing --
    // Redraws the map; returns at once while closing or busy is set.
    void refresh_screen() override;
    // Asks for a redraw soon; requests within kRefreshCoalesceMs make one.
    void requestRefresh();
    // Clears the picture and redraws; the overlay box goes back to the left.
    void refresh_main_screen() override;
    // Empties the picture (black).
    void clear_image() override;
    // Shows or hides the map picture; the scroll bars are shown only with
    // it and while scrollButtons is on. Long operations hide the picture.
    void visible_screen(bool visible);
    // The deferred redraw after a dock panel was hidden.
    void Timer1Timer() { refresh_main_screen(); }
    // Check box "Координатная сетка": stores showGrid, redraws, rebuilds
    // the layer icons.
    void chGradClick(bool checked);
    // Check box "Векторные": stores showVectorMaps, redraws, rebuilds the
    // layer icons.
    void chVectorClick(bool checked);

    // -- tiles --
    DecodedTileCache& tileCache() { return cache_; }
    // Tile files are decoded on `threads` worker threads and drawn as they
    // come (0: each redraw decodes what it draws itself, before it returns).
    // A redraw that still waits for decodes is provisional: it neither
    // starts the download run nor restarts the pre-render; the redraw after
    // the last decode does.
    void decodeInParallel(int threads);
    // Tile files the last redraw waits for (decoded on the pool).
    int tilesPending() const { return decodes_ ? decodes_->waiting() : 0; }
    // Missing tiles of the last redraw (the manual download fetches them too).
    TileQueue& tileQueue() { return tileQueue_; }
    // A download run is in progress (automatic or manual).
    bool downloading() const;
    AutoTileLoader& loader() { return *loader_; }
    // A tile file was written or deleted by someone else: forget its
    // picture and redraw soon.
    void tileChanged(const QString& path);

    // -- pre-render --
    // The current run; it starts once the runs it replaced have ended.
    refresh_temp* refreshTempThread() const { return refreshTempThread_; }
    // Stops every pre-render run and waits for its thread.
    void stopPrerender();
    // Shutdown: the pre-render is stopped and the download run cancelled.
    void shutdown();
    // Called on each pre-render worker before every cell (tests, benchmarks).
    std::function<void(int cell)> prerenderCellHook;

    // Draws the registered layers of one slot over the visible picture at
    // the given origin (a frame of a drag or a slide), as the after-copy
    // pass does.
    void drawLayerSlot(LayerSlot slot, QImage& picture, qint64 originX, qint64 originY);

    // Fills the map seams (refresh_screen, refresh_main_screen, clear_image).
    // The seams must outlive this object.
    void connectSeams(Seams& seams);

    // Redraws made, for checks.
    int redrawCount() const { return redraws_; }

    // A status log line.
    void status(const QString& line);

signals:
    // The picture changed: repaint it.
    void pictureChanged();
    // What the drawing asks of the frame and of the other map tools:
    // the scroll bars follow the centre tile (sent with lampsBusy held, so
    // their change handlers do nothing; only while scrollButtons is on);
    void scrollPositionsChanged(int tileX, int tileY);
    // the busy sign of the status bar while the pre-render runs;
    void prerenderBusyChanged(bool busy);
    // refresh_main_screen puts the overlay box back at its left position;
    void overlayBoxReset();
    // the layer icon strip is drawn again (refresh_layers);
    void layersChanged();
    // the scroll bars sbHor, sbVer are shown or hidden with the picture;
    void scrollBarsShown(bool visible);
    // a status log line.
    void statusLine(const QString& line);
    // The picture is to be shown or hidden (every redraw shows it).
    void visibilityRequested(bool visible);
    // A pre-render run has handed its picture over.
    void prerenderFinished();
    // A redraw starts: the overlay collections (photo points, Wikimapia
    // polygons, people's-map objects) are emptied and the layers reset
    // their per-redraw state (the saved car background, the link animation).
    void redrawStarted();
    // A cached data file of an overlay was found: code "w3"
    // (parse_wiki_file), "y6" (parse_yandex_file) or "ph" (parse_klm_file).
    void overlayFileCached(const QString& code, const QString& path);
    // A layer threw while drawing (the others still drew).
    void layerFailed(const QString& layer, const QString& message);

private:
    struct ViewKey {
        int zoom = 0;
        qint64 originX = 0;
        qint64 originY = 0;
        QSize size;
        QString layers;
        bool operator==(const ViewKey&) const = default;
    };
    ViewKey currentKey() const;
    void queueMissing(TileNeed need, const TileSource& source, int x, int y, int column, int row,
                      const QString& path);
    void updateBigBitmap(const ViewKey& key);
    // The tiles of the view; the missing ones queued unless a download run is on.
    void paintTiles(QPainter& p, bool inRun);
    void onTileDecoded(bool last);
    void restartPrerender();
    // Starts the held run once every retired run has ended.
    void startHeldPrerender();
    void onPrerendered(quint64 generation);
    void onRunFinished();
    void report(const MapLayers::Failures& failures);

    Settings& settings_;
    Session& session_;
    TileUrlBuilder& urls_;
    QString root_;
    DecodedTileCache cache_;
    std::unique_ptr<TileDecodePool> decodes_;  // null: serial decoding
    std::unique_ptr<AutoTileLoader> loader_;
    QPointer<TileDownloader> manualDownloader_;

    QSize size_;
    QImage image_;
    // The light-blue surroundings of bigKey_'s view, not filled in yet: a
    // picture of `size` with `middle` at `middleAt`.
    struct PlainSurroundings {
        QSize size;
        QPoint middleAt;
        QImage middle;
    };
    mutable QImage bigBitmap_;
    mutable std::optional<PlainSurroundings> plainBig_;
    ViewKey bigKey_;  // the view bigBitmap's surroundings were drawn for
    ViewGeometry geometry_;
    TileQueue tileQueue_;
    QRandomGenerator stars_;

    QTimer refreshTimer_;
    bool inRefresh_ = false;
    bool refreshAgain_ = false;
    int redraws_ = 0;

    // The download run: the view it was started for; after it the view is
    // redrawn, and a new run starts only when the view has changed.
    ViewKey runKey_;
    bool runEndRefresh_ = false;

    refresh_temp* refreshTempThread_ = nullptr;
    // The current run waits for the retired ones to end before it starts.
    bool prerenderHeld_ = false;
    std::vector<QPointer<refresh_temp>> retired_;
    quint64 prerenderGeneration_ = 0;
    ViewGeometry prerenderGeometry_;
    ViewKey prerenderKey_;
    bool prerenderStale_ = false;  // a tile file changed since the running pre-render began
};

}  // namespace corvane
