#pragma once
// The mouse on the map picture `Image`: press, move and release in their
// fixed order of steps, dragging by moving the cached off-screen picture,
// centring on a click (with the optional slide), the picking rectangles of
// the glue, tile-download and cache-deletion tools, the coordinate readout
// and the three navigation buttons kept in one state.
//
// There is no mode variable: every handler reads the toggle controls (the
// state below and the settings) and runs its steps, each under its own
// condition. The tools of other parts (measuring, laid route, primitives
// editor, all-vehicles pick, Wikimapia link, security-program events, hover
// hints) hang off the handlers through MouseParts at their fixed places
// in the steps; a missing part's steps are skipped.
//
// Only the steps that need the database wait for it: the parts that read it
// (bookmark hints and photos) check the connection themselves, and every
// other step (dragging, centring, coordinates, picking) works while the
// database is disconnected.
//
// Main thread only. The widget passes its mouse events in; the picture is
// the renderer's.
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>

#include "map/map_layer.h"
#include "map/rubber_band.h"
#include "shell/settings.h"

namespace corvane {

class MapRenderer;

enum class MouseButton { Left, Right, Middle };

// The buttons held during a move (only left and right are tested).
struct HeldButtons {
    bool left = false;
    bool right = false;
    bool middle = false;
};

// The longitude and latitude limits of the readout and of the centre.
inline constexpr double kMouseMaxLat = 85.051128;
// The readout outside the world: 21 hyphens.
inline constexpr char kOutsideWorldText[] = "---------------------";
// Colour of the picking rectangle (0x00BBGGRR): pure green.
inline constexpr qint32 kPickingBandColour = 0x00FF00;
// A corner coordinate of a picking rectangle that is not set.
inline constexpr double kCornerNotSet = 255.0;

// A corner of a picking rectangle; 255 in a coordinate means not set.
struct LonLat {
    double lon = kCornerNotSet;
    double lat = kCornerNotSet;
    bool isSet() const { return lon != kCornerNotSet && lat != kCornerNotSet; }
};

// The picking boxes, in the order their releases are handled.
enum PickTool { kGluePick = 0, kLoadPick = 1, kDeletePick = 2 };

// A saved piece of the picture under a box drawn over the map (the hint
// balloon, the measuring box): put back before anything else is drawn.
struct SavedBackground {
    QImage pixels;
    QPoint at;
    bool shown = false;

    // Copies the picture's pixels of `rect` (clipped to the picture).
    void save(const QImage& picture, QRect rect);
    // Draws the saved pixels back and forgets them.
    void restore(QImage& picture);
    // Forgets the pixels without drawing them.
    void drop();
};

// The frame and the map's own tools as the mouse changes them (the map
// wiring).
class MouseView {
public:
    virtual ~MouseView() = default;
    virtual void setStatusCoords(const QString& text) = 0;  // panel 2 of `status`, at once
    virtual void enablePointItems(bool enabled) = 0;        // itPoint1, itPoint2
    virtual void enableHalvornAck(bool enabled) = 0;        // itKvitMessHalvorn
    virtual void repaint() = 0;                             // repaint the picture
    virtual void processEvents() = 0;                       // let pending messages run
    // The navigation buttons and picking boxes changed state (widgets follow).
    virtual void controlsChanged() = 0;
    virtual void stop_player() = 0;
    // The hover hints; true when they ended the move (the picking and
    // repaint steps are then skipped).
    virtual bool hoverHints(int x, int y) = 0;
};

// The corner edits of one picking tool's panel (the rasters panel for the
// glue box, the tile tools' pages for the load and delete boxes): the
// picked corners as latitude 1, longitude 1, latitude 2, longitude 2.
class PickEdits {
public:
    virtual ~PickEdits() = default;
    virtual void setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                              const QString& lon2) = 0;
};

// The measuring tools' steps (map/measure_tool.h).
class MouseMeasure {
public:
    virtual ~MouseMeasure() = default;
    // Move step 8, after the laid route's band: the measuring rubber band
    // and box (it tests its own buttons).
    virtual void measureRubberBand(int x, int y) = 0;
    // Release step 15 (left button, btRuler or btArea down): a measuring point.
    virtual void measurePoint(int x, int y) = 0;
};

// The object tools' steps (map/object_tools.h): the laid route, the
// primitives editor, the Wikimapia link, the security program's events and
// the all-vehicles pick.
class MouseObjectTools {
public:
    virtual ~MouseObjectTools() = default;
    // Move step 7: the editor's figure rubber band (any buttons).
    virtual void figureRubberBand(int x, int y) = 0;
    // Move step 8, in this order after the readout.
    virtual void routeRubberBand(int x, int y) = 0;
    // -- release steps --
    virtual bool wikiLink(int x, int y) = 0;      // 4: true when a polygon was under the mouse
    virtual void editorSelect(int x, int y) = 0;  // 5
    virtual bool editorPoint(int x, int y) = 0;   // 6: true when the comment was cancelled
    virtual void editorVertex(int x, int y) = 0;  // 7
    virtual void halvornNear(int x, int y) = 0;   // 9: enables itKvitMessHalvorn near an event
    virtual bool allObjectsPick(int x, int y) = 0;  // 11: true when picked or cancelled
    virtual void routePoint(MouseButton button, int x, int y) = 0;  // 14
    // The current figure mode of the primitives editor (1 select, 3 point,
    // 4 line, 5 polygon); 0 when there is none.
    virtual int figureMode() = 0;
};

// A missing part's steps are skipped: no repaint of the widget (the
// renderer's pictureChanged is sent instead), no hover hints, nothing picked,
// figure mode 0.
struct MouseParts {
    MouseView* view = nullptr;
    MouseMeasure* measure = nullptr;
    MouseObjectTools* objects = nullptr;
    // The corner edits of each picking tool, by PickTool.
    std::array<PickEdits*, 3> pickEdits{};

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class MapMouse;

// The glue rectangle as a layer of the view (refresh_select).
class GlueRectLayer : public MapLayer {
public:
    explicit GlueRectLayer(MapMouse& mouse) : MapLayer(LayerSlot::Select), mouse_(mouse) {}
    void draw(const LayerCanvas& c) override;

private:
    MapMouse& mouse_;
};

class MapMouse {
public:
    MapMouse(MapRenderer& map, Settings& settings);
    ~MapMouse();
    MapMouse(const MapMouse&) = delete;
    MapMouse& operator=(const MapMouse&) = delete;

    MouseParts parts;

    // -- interaction state --
    int pressX = 0;
    int pressY = 0;
    qint64 pressWorldX = 0;
    qint64 pressWorldY = 0;
    qint64 releaseWorldX = 0;
    qint64 releaseWorldY = 0;
    int dragOffsetX = 0;  // while dragging: the lamps timer shifts its markers by it
    int dragOffsetY = 0;
    double cursorLon = 0;  // the last hover point, raw (also outside the world)
    double cursorLat = 0;
    double clickLon = 0;  // the last release point, raw; pmMain acts on it
    double clickLat = 0;
    QString statusCoordText;   // the readout, put into the status bar by the lamps timer
    bool mouseMoveBusy = false;

    // The two saved backgrounds put back before anything else.
    SavedBackground hintBackground;
    SavedBackground rulerBoxBackground;
    // The pixels under the rubber bands now on the picture.
    RubberBand rubberBand;

    // The picking rectangles of the three tools (glue, load, delete).
    std::array<LonLat, 3> corner1;
    std::array<LonLat, 3> corner2;

    // -- toggle controls --
    // btNavigation, btNavigation_2 (Tag 1), btNavigation_3 (Tag 2): one state.
    std::array<bool, 3> navigation{true, true, true};
    // chSelect, chSelect2, chSelect3.
    std::array<bool, 3> selectBox{};
    bool ruler = false;         // btRuler down
    bool area = false;          // btArea down
    bool routeDrawing = false;  // btNavigation2 down

    // -- handlers --
    void ImageMouseDown(MouseButton button, int x, int y);
    void ImageMouseMove(HeldButtons held, int x, int y);
    void ImageMouseUp(MouseButton button, int x, int y);

    // A navigation button was clicked; `tag` 0, 1 or 2 names the one whose
    // new state `down` the other two take. Clears chSelect.
    void btNavigationClick(int tag, bool down);
    // Ticks or clears a picking box. Ticking one releases the navigation
    // buttons and clears the other two boxes.
    void setSelectBox(PickTool tool, bool ticked);

    // refresh_select: the glue rectangle on a canvas whose top-left corner
    // is world pixel (originX, originY).
    void refresh_select(QPainter& canvas, qint64 originX, qint64 originY);
    // The same as the view's layer.
    GlueRectLayer glueLayer{*this};

    // The coordinate text of a point: latitude and longitude texts of the
    // coordinate format, or the hyphen line outside the world.
    QString coordText(double lon, double lat) const;

    // Number of slide frames the last click-centring drew (checks).
    int lastSlideFrames() const { return lastSlideFrames_; }

private:
    bool navigationDown() const { return navigation[0]; }
    void drag(int x, int y);
    void pickingBand(int x, int y);
    void readout(int x, int y);
    void pickingRelease(PickTool tool, int x, int y);
    void centreOnClick(int x, int y);
    void endOfDrag(int x, int y);
    void setCentre(double lon, double lat);
    void lonLatOfScreen(int x, int y, double& lon, double& lat) const;
    void repaint();

    MapRenderer& map_;
    Settings& settings_;
    int lastSlideFrames_ = 0;
    // Every redraw makes a new picture: what the bands and the boxes saved
    // of the old one is forgotten, never put back onto the new one.
    QMetaObject::Connection redrawn_;
};

}  // namespace corvane
