#pragma once
// A drawing layer over the map tiles. Each subsystem that draws on the map
// owns its layer objects and registers them with the renderer's MapLayers;
// the renderer runs them in the fixed drawing order of their slots. A slot
// with no layer registered draws nothing.
//
// A layer is given the canvas and the world pixel of the canvas's top-left
// corner, and draws a position at its world pixel minus that origin. Layers
// run on the main thread only: in the redraw of the visible picture and in
// the pre-render's hand-over on the finished off-screen picture; none runs
// on the pre-render's worker thread.
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

namespace corvane {

struct Settings;
class MapLayers;

// The fixed drawing order. Every place keeps its slot, so a subsystem built
// later registers into its own place.
enum class LayerSlot : int {
    Hints,           // refresh_hints: hint targets of the visible objects (screen only)
    Wiki3,           // refresh_wiki3: Wikimapia polygons, while chWiki3 is checked
    Yandex6,         // refresh_yandex6: people's-map objects, while chYandex6 is checked (screen only)
    Lines,           // refresh_lines: checked laid routes
    GrObjects,       // refresh_grObjects: stored primitives, while chVector is checked
    Primitives,      // refresh_primitives: the editor's primitives, while chVector is checked
    TempFigure,      // refresh_temp_figure: the figure being drawn, while chVector is checked
    AllObjects,      // refresh_all: last positions, in the all-vehicles mode (on the visible
                     // picture after it was copied into the off-screen one)
    Groute,          // refresh_groute: the track, unless all vehicles are shown
    Stop,            // refresh_stop: stops and parkings, unless all vehicles are shown
    P,               // refresh_p: stop marks, unless all vehicles are shown
    Car,             // refresh_car: the object's marker, unless all vehicles are shown
    Bookmarks,       // refresh_bookmarks
    Pano,            // refresh_pano: photo points
    Select,          // refresh_select: the glue rectangle
    Select2,         // refresh_select2: raster map borders
    Select3,         // refresh_select3: the download area
    Select4,         // refresh_select4: the cache-deletion rectangle
    Ruler,           // refresh_ruler
    ObjectsHalvorn,  // refresh_objects_halvorn: objects reported by the security program
    Charges,         // refresh_charges: fuel fill and drain markers
    PlayerMarker,    // the player's car in the middle of the view (screen only)
    Center,          // refresh_center: centre marker and scale box (screen only, last)
    Count
};

// The slot's name, e.g. "refresh_lines".
QString layerSlotName(LayerSlot slot);

// The passes of one redraw.
enum class LayerPass {
    Screen,     // over the visible picture's tiles
    AfterCopy,  // over the visible picture after it was copied into the off-screen one
    Prerender,  // over the finished pre-render picture
};

// The switches that decide which layers run.
struct LayerSwitches {
    bool wiki3 = false;           // chWiki3 (wikimapiaVectorLayer)
    bool yandex6 = false;         // chYandex6 (peopleVectorLayer)
    bool vector = false;          // chVector (showVectorMaps)
    bool allObjectsMode = false;  // allObjectsMode

    static LayerSwitches fromSettings(const Settings& settings);
};

// Whether a slot's layers draw in a pass, and whether they are on for the
// switches: the fixed rules a layer follows unless it says otherwise.
bool slotDrawsIn(LayerSlot slot, LayerPass pass);
bool slotIsOn(LayerSlot slot, const LayerSwitches& on);

struct LayerCanvas {
    QPainter& painter;
    qint64 originX;  // world pixel of the canvas's top-left corner
    qint64 originY;
    // The canvas: (0, 0, W, H) on the screen, (0, 0) and the off-screen
    // picture's size in the pre-render.
    QRect area;
    // Where the visible picture lies on the canvas: (0, 0) on the screen,
    // the visible part's position in the pre-render.
    QPoint visiblePart;
    bool prerender = false;

    // The origin as the 32-bit values the drawing operations take.
    int originX32() const;
    int originY32() const;
};

class MapLayer {
public:
    explicit MapLayer(LayerSlot slot) : slot_(slot) {}
    // A layer still registered leaves its registry.
    virtual ~MapLayer();
    MapLayer(const MapLayer&) = delete;
    MapLayer& operator=(const MapLayer&) = delete;

    // Its place in the drawing order.
    LayerSlot slot() const { return slot_; }
    // Whether it draws in a pass (screen-only layers stay out of the
    // pre-render).
    virtual bool drawsIn(LayerPass pass) const { return slotDrawsIn(slot_, pass); }
    // Whether it is on for the current switches.
    virtual bool isOn(const LayerSwitches& on) const { return slotIsOn(slot_, on); }
    // Draws on the canvas; the painter's state is saved around the call. A
    // layer that throws is reported and the others still draw.
    virtual void draw(const LayerCanvas& canvas) = 0;

    // The registry it is in, if any.
    const MapLayers* registry() const { return registry_; }

private:
    friend class MapLayers;
    const LayerSlot slot_;
    MapLayers* registry_ = nullptr;
};

}  // namespace corvane
