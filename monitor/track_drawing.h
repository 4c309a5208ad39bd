#pragma once
// The track layers of the map: `refresh_groute` (the legs between the
// positions styled online, offline, speeding or across a gap, leg arrows,
// node marks, the end arrow, the labels of checked positions, the track
// length), `refresh_p` (parking marks) and `refresh_car` (the car picture at
// the last position before the period, with its hint).
//
// Built for tracks of a million points:
// - the working copies (the positions, in the selection's order), the leg
//   lengths and the leg times are made once per selection;
// - the points are projected once per selection (in parallel, to world
//   fractions that give calc_xy's pixels bit for bit); each zoom's pixels
//   are scaled from them in parallel and kept for the last few zooms;
// - legs outside the canvas are skipped, consecutive points on one pixel
//   merge, each run of legs of one style is one polyline;
// - when more than kPenLegLimit legs are visible they are rasterised
//   without pens (track_raster.h), once per zoom in world pixels when the
//   whole track fits kWorldRasterPixels; the rasters of the last few zooms
//   are kept, so zooming back shows one at once; node marks and leg arrows are drawn only
//   while at most kMarkLimit positions are visible;
// - after a redraw from a world raster (with the background pre-render
//   on, after the drawing over its surroundings when it hands over), the
//   world rasters of the neighbouring zooms are made ahead on a worker thread (their pixels
//   only while each raster is drawn) from what they
//   need (the fractions, the positions only calc_xy places, the leg styles
//   and flags), shared with it and replaced rather than changed while it
//   holds them; it reads and draws the legs a piece at a time. A later
//   redraw takes its work when it is done and still of the same working
//   copies (it never waits for the worker).
//   A new selection cancels that work before anything else, and the worker
//   leaves off within a block of points, so it does not take the cores
//   the new selection's first redraw needs.
//
// Main thread only (but for the worker above, which touches nothing of the
// layer's); the layers read the Selection, the settings and their host
// (track_layer_host.h) and change nothing but the track length and the
// hint list.
#include "map/projection.h"
#include "monitor/gps_point.h"
#include "monitor/point_texts.h"
#include "monitor/track_layer_host.h"
#include "monitor/track_map_layers.h"
#include "monitor/track_legs.h"
#include "monitor/selection.h"

#include <QPainter>
#include <QPoint>
#include <QString>

#include <array>

#include <list>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace corvane {

struct Settings;
class MapLayers;

// Style of one leg.
enum class LegStyle : quint8 { Online = 0, Offline, OnlineSpeeding, OfflineSpeeding, Gap, Count };

class TrackLayer {
public:
    // More visible legs than this are rasterised without pens.
    static constexpr int kPenLegLimit = 20000;
    // Node marks and leg arrows only while at most this many positions are
    // visible.
    static constexpr int kMarkLimit = 5000;
    // Zooms whose pixels are kept.
    static constexpr int kZoomCacheSize = 4;
    // From this many legs on, a redraw works on several threads.
    static constexpr int kParallelLegs = 100000;
    // Largest world raster of a dense track kept for a zoom (pixels of 4 bytes).
    static constexpr qint64 kWorldRasterPixels = 8 * 1024 * 1024;
    // World rasters kept for the zooms seen last (zooming back and forth
    // shows a kept one), and their pixels together at most (the newest
    // always stays).
    static constexpr int kWorldRasters = 5;
    static constexpr qint64 kWorldRasterBudget = 12 * 1024 * 1024;
    // A neighbouring zoom's raster larger than this is not made ahead (it
    // would take most of the budget and push the others out): zooming
    // there draws it then.
    static constexpr qint64 kAheadRasterPixels = 4 * 1024 * 1024;

    TrackLayer(Selection& selection, const Settings& settings);
    ~TrackLayer();
    TrackLayer(const TrackLayer&) = delete;
    TrackLayer& operator=(const TrackLayer&) = delete;

    // What the layers ask of the program (track_layer_host.h). None: zoom
    // 1, base map 0, no player, no labels, a gauge of 200 km/h, the plain
    // texts, no object info and no car hint.
    TrackLayerHost* host = nullptr;

    // `surroundings`: the canvas is the pre-render's picture of the view's
    // surroundings (drawn when it hands over), not the view.
    void refresh_groute(QPainter& canvas, qint64 originX, qint64 originY, bool surroundings = false);
    void refresh_p(QPainter& canvas, qint64 originX, qint64 originY);
    void refresh_car(QPainter& canvas, qint64 originX, qint64 originY, bool withHint);

    // The three as layers of the map view.
    TrackLegsLayer legsLayer{*this};
    ParkingMarksLayer parkingLayer{*this};
    CarMarkerLayer carLayer{*this};
    // Registers the three with the map view.
    void registerLayers(MapLayers& layers);
    // Takes the three out of it again.
    void unregisterLayers(MapLayers& layers);

    // The local time up to which stops and parkings are shown (the player's
    // point); none: all of them.
    std::optional<double> standstillReference();

    // The drawn part starts at copies[s - 1] (1: the whole track).
    int drawnStart();
    // Number of working copies of the current selection.
    int copyCount();
    // The world pixels of the working copies at a zoom (kept for it).
    const std::vector<PixelPt>& pixelsAt(int zoom, int baseMapType)
    {
        ensureCopies();
        return pixels(zoom, baseMapType);
    }
    // Legs rasterised in the last refresh_groute (0: drawn with pens).
    int lastRasterisedLegs() const { return lastRasterised_; }
    int lastVisibleLegs() const { return lastVisibleLegs_; }
    // The last refresh_groute showed a world raster made ahead.
    bool lastDrawnFromWorkAhead() const { return lastFromAhead_; }

    // The zoom and base map the layers draw at.
    int currentZoom() const { return zoom(); }
    int currentBaseMapType() const { return baseMapType(); }

    // Forgets every cache (the settings that style the legs changed).
    void invalidate();

    // Waits until the work ahead for the neighbouring zooms is done (tests
    // and benchmarks; redraws never wait for it). The next redraw takes it.
    void waitForWorkAhead();

private:
    struct ZoomCache {
        int zoom = 0;
        int baseMapType = 0;
        std::vector<PixelPt> px;
    };

    // What a world raster was drawn for.
    struct WorldKey {
        struct Pen {
            QRgb rgba = 0;
            int width = 0;
            quint8 dash = 0;
            bool operator==(const Pen&) const = default;
        };
        quint64 generation = 0;
        int zoom = 0;
        int base = 0;
        int styles[3] = {0, 0, 0};
        std::array<Pen, size_t(LegStyle::Count)> pens{};
        int marks = 0;
        bool operator==(const WorldKey&) const = default;
    };
    struct WorldRaster {
        bool valid = false;
        bool madeAhead = false;
        WorldKey key;
        bool rasterised = false;  // false: drawn with pens, culled per canvas
        qint64 left = 0;          // world pixel of the raster's corner
        qint64 top = 0;
        TrackRaster raster;
        int segments = 0;
        std::vector<int> cells;
        bool cellsOverflow = false;
        bool cellsPerRedraw = false;
        std::vector<int> arrows;
        bool arrowsOverflow = false;
    };
    // The world rasters (track_world_raster.cpp).
    // The world raster for `key`, kept or built (then at the front of worlds_).
    const WorldRaster& worldRaster(const WorldKey& key, const LegInput& common, int n,
                                   const std::vector<RasterPen>& pens, int margin);
    void buildWorldRaster(const WorldKey& key, const LegInput& common, int n,
                          const std::vector<RasterPen>& pens, int margin);
    // The world raster of `px` for `key` into `world`; the legs' reading on
    // up to `threads` threads (the picture is the same for any number).
    // Once `stop` is set it leaves off soon, with a world only to be dropped.
    static void buildWorld(const WorldKey& key, const LegInput& common, const std::vector<PixelPt>& px, int n,
                           const std::vector<RasterPen>& pens, int margin, int threads, WorldRaster& world,
                           const std::atomic<bool>* stop = nullptr);
    // Drops the oldest world rasters beyond kWorldRasters and the budget.
    void trimWorlds();

    // The work ahead: the pixels and world rasters of a few zooms made on
    // a worker thread (track_work_ahead.cpp).
    struct AheadJob;
    struct AheadZoom {
        WorldKey key;
        LegInput in;
    };
    // Takes the done work ahead of the current working copies.
    void takeWorkAhead();
    // Tells the work under way that it is of old working copies.
    void cancelWorkAhead();
    // Waits for cancelled work to leave off (within a block of points or a
    // piece of legs) and drops it.
    void dropCancelledWork();
    // Starts the work ahead for `zooms` unless some is under way.
    void startWorkAhead(std::vector<AheadZoom> zooms, const std::vector<RasterPen>& pens, int margin);

    // The steps of refresh_groute, in their order; Redraw holds what one
    // redraw works with and collects.
    struct Redraw;
    // The first copy's node picture and cell.
    void drawFirstCopy(QPainter& canvas, Redraw& r);
    // The pens of the leg styles.
    void setPens(Redraw& r) const;
    // The legs' input at the redraw's zoom.
    void setLegInput(Redraw& r) const;
    // What the marks of a zoom depend on.
    void setMarks(int zoom, LegInput& into) const;
    // What a world raster at `zoom` with these marks is drawn for.
    WorldKey worldKey(int zoom, const Redraw& r, const LegInput& marks) const;
    // The legs from the world raster of the zoom; false when the track has
    // none (too large, or few enough legs for pens).
    bool drawFromWorldRaster(QPainter& canvas, Redraw& r);
    // The work ahead for the neighbouring zooms not yet made or given.
    void startAheadOfZoom(const Redraw& r);
    // The legs culled to the canvas, with pens or rasterised.
    void drawCulledLegs(QPainter& canvas, Redraw& r);
    // The checked copies of the drawn part (the first copy's too).
    void collectLabels(Redraw& r);
    void drawLegArrows(QPainter& canvas, const Redraw& r);
    void drawNodeMarks(QPainter& canvas, const Redraw& r);
    void drawLabels(QPainter& canvas, const Redraw& r);

    // The working copies and what is made of them (track_copies.cpp).
    void ensureCopies();
    void computeLengths();
    const std::vector<PixelPt>& pixels(int zoom, int baseMapType);
    void ensureStyles(int gaugeMaxSpeed);

    int zoom() const;
    int baseMapType() const;
    QPoint screen(const TrackPoint& p, qint64 ox, qint64 oy, int zoom, int baseMapType) const;
    void drawLegArrow(QPainter& canvas, QPoint newer, QPoint older, QColor colour, int zoom);
    void drawEndArrow(QPainter& canvas, qint64 ox, qint64 oy, int alpha);
    void drawLabel(QPainter& canvas, int x, int y, const TrackPoint& p, const PointTextContext& ctx);

    Selection& selection_;
    const Settings& settings_;

    // Per selection.
    quint64 copiesGeneration_ = ~quint64(0);
    bool copiesExtended_ = true;
    // The working copies: the numbers of the position records of the
    // selection's list, in drawing order (the records stay where they are).
    std::vector<qint32> order_;
    const TrackPoint* records_ = nullptr;
    size_t recordCount_ = 0;
    const TrackPoint& copy(size_t i) const { return records_[size_t(order_[i])]; }
    std::vector<double> lengthPrefix_;  // lengthPrefix_[i]: legs 1..i
    bool lengthsValid_ = false;
    // Of the copies, read by the redraw loop. Shared with the worker ahead,
    // like legStyles_: a list it holds is replaced, never changed.
    std::shared_ptr<std::vector<quint8>> flags_ = std::make_shared<std::vector<quint8>>();
    // The copies are in the list's own order (their numbers ascend).
    bool copiesInListOrder_ = true;
    // Point-list row -> copy, -1: none; only for copies ordered afterwards.
    std::vector<int> rowToCopy_;
    // The copy of a point-list row, -1: none.
    int copyOfRow(int row) const;
    // The world rasters of the last few zooms and styles, newest first.
    std::list<WorldRaster> worlds_;

    // Per selection and style settings.
    quint64 stylesGeneration_ = ~quint64(0);
    // (*legStyles_)[i]: the leg copies[i-1] -> copies[i].
    std::shared_ptr<std::vector<quint8>> legStyles_ = std::make_shared<std::vector<quint8>>();
    int stylesKey_[3] = {0, 0, 0};

    std::list<ZoomCache> zooms_;
    // Buffers of dropped pixels and world rasters, reused by the next ones:
    // a new selection then writes into memory it already has instead of
    // taking fresh pages from the system.
    std::vector<PixelPt> sparePixels_;
    TrackRaster spareRaster_;
    // Drops the kept pixels, keeping one list's memory.
    void dropZooms();
    // Keeps `px`'s memory when it is more than the spare's.
    void keepSpare(std::vector<PixelPt>&& px);
    // The world fractions of the working copies, computed once per
    // selection and base map; every zoom's pixels are scaled from them (the
    // rare pixel calc_xy itself must give takes the copy's position).
    // Shared with the worker ahead, so a new list replaces the old one,
    // never changes it.
    std::shared_ptr<std::vector<QuickFraction>> fractions_;
    int fractionBase_ = -1;
    // The positions the worker ahead, which has no records to read, needs
    // besides the fractions: those of the copies whose pixel at some zoom
    // below 24 calc_xy itself gives (a few in a hundred), by ascending
    // number; or, for zoom 24, every copy's.
    struct SlowPoints {
        bool all = false;  // lonLat[i] is copy i's
        std::vector<qint32> copies;
        std::vector<std::pair<double, double>> lonLat;
        // The position of copy i; `at` walks on with ascending i.
        std::pair<double, double> of(size_t i, size_t& at) const;
    };
    // Made with the fractions and replaced with them, never changed.
    std::shared_ptr<const SlowPoints> slowPoints_;
    // Every copy's position (zoom 24 ahead).
    std::shared_ptr<const SlowPoints> allPoints() const;

    int lastRasterised_ = 0;
    int lastVisibleLegs_ = 0;
    bool lastFromAhead_ = false;

    // Counts every change of the working copies and every invalidate().
    quint64 epoch_ = 0;
    int lastZoom_ = 0;
    // The keys given to the work ahead since the zoom last changed (of
    // aheadEpoch_): not given again, even when their rasters did not stay,
    // so redraws at one zoom start it once.
    std::vector<WorldKey> aheadGiven_;
    quint64 aheadEpoch_ = ~quint64(0);
    std::shared_ptr<AheadJob> ahead_;
    std::thread aheadThread_;
};

// A TColor value (red in the low byte) with the alpha of a transparency
// step: 255 - 25 x step.
QColor trackColour(qint32 tcolor, int alphaStep);

// The three corners of an arrow head with its tip at `tip`, pointing along
// θ, head length h and half-angle a (the corners as the drawing rounds them).
std::array<QPoint, 3> arrowHead(QPoint tip, double theta, double h, double a);

}  // namespace corvane
