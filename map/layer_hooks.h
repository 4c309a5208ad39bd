#pragma once
// The drawing layers of the other subsystems over the map tiles, in their
// fixed order. Each later subsystem registers its operations in its own
// slot; an empty slot draws nothing. Every layer is given the canvas and the
// world pixel of the canvas's top-left corner and draws a position at its
// world pixel minus that origin.
//
// The registry is used on the main thread only: by the map redraw on the
// visible picture, and by the background pre-render's hand-over on the
// finished off-screen picture. Layers read their own state there; no layer
// runs on the pre-render's worker thread.
#include <QPainter>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "shell/settings.h"

namespace corvane {

struct Seams;

// The slots, in drawing order.
enum class MapLayer : int {
    Hints,           // refresh_hints: hint targets of the visible objects (screen only)
    Wiki3,           // refresh_wiki3: Wikimapia polygons, while chWiki3 is checked
    Yandex6,         // refresh_yandex6: people's-map objects, while chYandex6 is checked (screen only)
    Lines,           // refresh_lines: checked laid routes
    GrObjects,       // refresh_grObjects: stored primitives, while chVector is checked
    Primitives,      // refresh_primitives: the editor's primitives, while chVector is checked
    TempFigure,      // refresh_temp_figure: the figure being drawn, while chVector is checked
    Groute,          // refresh_groute: the track, unless all vehicles are shown
    Stop,            // refresh_stop: stops and parkings, unless all vehicles are shown
    P,               // refresh_p: stop marks, unless all vehicles are shown
    Car,             // refresh_car: the object's marker, unless all vehicles are shown
    Bookmarks,       // refresh_bookmarks
    Pano,            // refresh_pano: photo points
    Select,          // refresh_select: selection marks
    Select2,         // refresh_select2: raster map borders
    Select3,         // refresh_select3: the download area
    Select4,         // refresh_select4: the cache-deletion rectangle
    Ruler,           // refresh_ruler
    ObjectsHalvorn,  // refresh_objects_halvorn: objects reported by the security program
    Charges,         // refresh_charges: fuel fill and drain markers
    PlayerMarker,    // the player's car in the middle of the view (screen only)
    AllObjects,      // refresh_all: last positions, in the all-vehicles mode
    Center,          // refresh_center: centre marker and scale box (screen only)
    Count
};

// The layer name, e.g. "refresh_lines".
QString mapLayerName(MapLayer layer);

struct LayerCanvas {
    QPainter& canvas;
    qint64 originX;  // world pixel of the canvas's top-left corner
    qint64 originY;
    // The primitives layers' rectangle: (0, 0, W, H) on the screen, the
    // visible part's position and the off-screen picture's size in the
    // pre-render.
    QRect area;
    // The flag of refresh_grObjects / refresh_primitives (0 on the screen,
    // 1 in the pre-render) and of refresh_car (1 on the screen, 0 in the
    // pre-render).
    int flag = 0;
    bool prerender = false;

    // The origin as the 32-bit values the drawing operations take.
    int originX32() const;
    int originY32() const;
};

using LayerFn = std::function<void(const LayerCanvas& layer)>;

// The switches that decide which layers run.
struct LayerSwitches {
    bool wiki3 = false;           // chWiki3 (wikimapiaVectorLayer)
    bool yandex6 = false;         // chYandex6 (peopleVectorLayer)
    bool vector = false;          // chVector (showVectorMaps)
    bool allObjectsMode = false;  // allObjectsMode

    static LayerSwitches fromSettings(const Settings& settings);
};

class LayerHooks {
public:
    void set(MapLayer layer, LayerFn fn);
    void reset(MapLayer layer);
    bool isSet(MapLayer layer) const;

    // Redraw start, each in turn: the overlay collections (photo points,
    // Wikimapia polygons, people's-map objects) are emptied and the other
    // subsystems reset their per-redraw state (the saved car background,
    // the link animation).
    std::vector<std::function<void()>> redrawStarted;
    // A cached data file of an overlay: code "w3" (parse_wiki_file), "y6"
    // (parse_yandex_file) or "ph" (parse_klm_file), and its path.
    std::function<void(const QString& code, const QString& path)> overlayFile;
    // A layer that throws is reported here (and the others still draw).
    std::function<void(const QString& layer, const QString& message)> failed;

    // The layers over the visible picture's tiles (W x H), in order, ending
    // with the player marker.
    void drawScreenLayers(QPainter& canvas, qint64 originX, qint64 originY, QSize size,
                          const LayerSwitches& on) const;
    // What is drawn after the picture was copied into the off-screen
    // picture: the all-vehicles positions (in that mode), then the centre marker.
    void drawAfterCopy(QPainter& canvas, qint64 originX, qint64 originY, QSize size,
                       const LayerSwitches& on) const;
    // The layers over the finished pre-render picture.
    void drawPrerenderLayers(QPainter& canvas, qint64 originX, qint64 originY,
                             QPoint visiblePart, QSize bigSize, const LayerSwitches& on) const;

    // The layer names one redraw runs, in order (for checks and logs).
    std::vector<MapLayer> screenOrder(const LayerSwitches& on) const;
    std::vector<MapLayer> prerenderOrder(const LayerSwitches& on) const;

    // Fills the slots whose operations the other subsystems publish through
    // the program's seams (geo, monitor, intake, analysis). The seams must
    // outlive the registry; slots filled later in the seams take effect at
    // once.
    void connectSeams(const Seams& seams);

private:
    void run(MapLayer layer, const LayerCanvas& c) const;

    std::array<LayerFn, size_t(MapLayer::Count)> fns_;
};

}  // namespace corvane
