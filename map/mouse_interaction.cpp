/*
 * Turns the presses, moves and releases over the map picture into dragging, centring, picking
 * rectangles and steps of the attached tools. A press records its pixel and world position, and
 * later moves and the release are judged against them. Hints, boxes and bands are painted into the
 * picture itself with the covered pixels kept aside, so a move puts those back before drawing
 * anew, and a redraw of the map makes them void. The view and the tools are reached through
 * pointers in parts that may be null, so they are tested before use.
 */
#include "map/mouse_interaction.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "map/map_renderer.h"
#include "map/pick_rect_layer.h"
#include "map/projection.h"
#include "map/view_geometry.h"
#include "map/zoom_control.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// Clears a flag when the scope ends, also by an exception.
struct FlagGuard {
    bool& flag;
    ~FlagGuard() { flag = false; }
};


bool outsideWorld(double lon, double lat)
{
    // Written as a negated range test so that NaN, for which every comparison is false, counts as
    // outside.
    return !(lon >= -180 && lon <= 180 && lat >= -kMouseMaxLat && lat <= kMouseMaxLat);
}

}  // namespace

void SavedBackground::save(const QImage& picture, QRect rect)
{
    // The clipped corner is kept along with the clipped pixels, so they go back to the right
    // place: a 20 wide rectangle starting at x = -5 is stored as 15 pixels at x = 0. A rectangle
    // wholly outside stores no pixels but still counts as shown.
    const QRect r = rect.intersected(picture.rect());
    at = r.topLeft();
    pixels = r.isEmpty() ? QImage() : picture.copy(r);
    shown = true;
}

void SavedBackground::restore(QImage& picture)
{
    if (!pixels.isNull() && !picture.isNull()) {
        QPainter p(&picture);
        // Source mode replaces the pixels, alpha included; blending could let the overlay show
        // through.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, pixels);
    }
    drop();
}

void SavedBackground::drop()
{
    pixels = QImage();
    shown = false;
}

QStringList MouseParts::missing() const
{
    QStringList out;
    if (!view)
        out << QStringLiteral("MouseView");
    if (!measure)
        out << QStringLiteral("MouseMeasure");
    if (!objects)
        out << QStringLiteral("MouseObjectTools");
    static const char* const tools[] = {"glue", "load", "delete"};
    for (int t = 0; t < 3; ++t)
        if (!pickEdits[size_t(t)])
            out << QStringLiteral("PickEdits ") + QLatin1String(tools[t]);
    return out;
}

MapMouse::MapMouse(MapRenderer& map, Settings& settings) : map_(map), settings_(settings)
{
    // Pixels saved from the old picture would leave stale patches in the new one, so a redraw
    // forgets them without restoring.
    redrawn_ = QObject::connect(&map_, &MapRenderer::redrawStarted, [this] {
        rubberBand.discard();
        hintBackground.drop();
        rulerBoxBackground.drop();
    });
}

// The lambda holds this and was connected without a context object, so Qt would not end the
// connection when this object dies.
MapMouse::~MapMouse() { QObject::disconnect(redrawn_); }

void MapMouse::repaint()
{
    if (parts.view)
        parts.view->repaint();
    else
        emit map_.pictureChanged();
}

void MapMouse::lonLatOfScreen(int x, int y, double& lon, double& lat) const
{
    lon = 0;
    lat = 0;
    // Widened before the addition, as world pixels can exceed the range of int.
    calc_LonLat(qint64(x) + map_.screenOriginX(), qint64(y) + map_.screenOriginY(),
                map_.geometry().zoom, settings_.baseMapType, lon, lat);
}

QString MapMouse::coordText(double lon, double lat) const
{
    if (outsideWorld(lon, lat))
        return QString::fromLatin1(kOutsideWorldText);
    // The qualified name is needed because inside this method a plain coordText means the method
    // itself. The text puts latitude first, the reverse of the parameters.
    const corvane::coordText t = CrdToStr(lon, lat, settings_.coordFormat);
    return t.lat + QLatin1Char(' ') + t.lon;
}

// -- press --

void MapMouse::ImageMouseDown(MouseButton, int x, int y)
{
    pressX = x;
    pressY = y;
    // The world position is fixed at the press because the picking rectangle is built from it at
    // the release.
    pressWorldX = qint64(x) + map_.screenOriginX();
    pressWorldY = qint64(y) + map_.screenOriginY();
    dragOffsetX = 0;
    dragOffsetY = 0;
    if (parts.view)
        parts.view->enableHalvornAck(false);
}

// -- move --

void MapMouse::ImageMouseMove(HeldButtons held, int x, int y)
{
    // The calls below may bring in another move before this one is done; such a nested move is
    // dropped.
    if (mouseMoveBusy)
        return;
    if (parts.view)
        parts.view->enablePointItems(false);
    mouseMoveBusy = true;
    const FlagGuard guard{mouseMoveBusy};

    QImage& picture = map_.image();
    // Undone in reverse order of drawing: hoverHints runs after measureRubberBand, so a hint may
    // lie over the box and its saved pixels may contain parts of it.
    if (hintBackground.shown)
        hintBackground.restore(picture);
    if (rulerBoxBackground.shown)
        rulerBoxBackground.restore(picture);

    // Navigation comes first: while it is down a left drag moves the map and never reaches the
    // picking band. drag repaints by itself.
    if (held.left && navigationDown()) {
        drag(x, y);
        return;
    }

    if (parts.objects)
        parts.objects->figureRubberBand(x, y);

    if (!held.left && !held.right) {
        // Must precede measureRubberBand, which takes its figures from the cursor position stored
        // here.
        readout(x, y);
        if (parts.objects)
            parts.objects->routeRubberBand(x, y);
        if (parts.measure)
            parts.measure->measureRubberBand(x, y);
        if (parts.view && parts.view->hoverHints(x, y))
            return;
    }

    if (held.left && (selectBox[0] || selectBox[1] || selectBox[2]))
        pickingBand(x, y);

    // Cleared before the guard does it, so that moves delivered by processEvents are handled and
    // not dropped. The guard still covers the early returns and exceptions.
    mouseMoveBusy = false;
    repaint();
    if (parts.view)
        parts.view->processEvents();
}

void MapMouse::drag(int x, int y)
{
    if (parts.view)
        parts.view->stop_player();
    // Measured from the press and not from the previous move, so a dropped frame costs nothing.
    // The map's centre stays unchanged until endOfDrag.
    const int dx = x - pressX;
    const int dy = y - pressY;
    dragOffsetX = dx;
    dragOffsetY = dy;
    try {
        drawShiftedView(map_, dx, dy);
        // The all-vehicles positions (in that mode) at the shifted origin,
        // then the centre marker.
        map_.drawLayerSlot(LayerSlot::AllObjects, map_.image(), map_.screenOriginX() - dx,
                           map_.screenOriginY() - dy);
        // Takes the unshifted origin, unlike the layer above: the marker stays in place while the
        // map moves beneath it.
        map_.drawLayerSlot(LayerSlot::Center, map_.image(), map_.screenOriginX(),
                           map_.screenOriginY());
    } catch (...) {
        // A failed frame of the drag is dropped; the next move draws again.
    }
    repaint();
}

void MapMouse::pickingBand(int x, int y)
{
    try {
        QImage& picture = map_.image();
        // The order matters: the old band is taken off, the pixels under the new one are saved,
        // and only then is it painted. Saving after painting would make the band permanent.
        rubberBand.restore_line_pixels(picture);
        const PixelList list = rectangle_pixels(QPoint(pressX, pressY), QPoint(x, y));
        rubberBand.save_line_pixels(picture, list);
        RubberBand::paint_line_pixels(picture, list, kPickingBandColour);
    } catch (...) {
        // The band is only a guide: a failure leaves it out for this move.
    }
}

void MapMouse::readout(int x, int y)
{
    double lon = 0;
    double lat = 0;
    lonLatOfScreen(x, y, lon, lat);
    statusCoordText = coordText(lon, lat);
    cursorLon = lon;
    cursorLat = lat;
}

// -- release --

void MapMouse::ImageMouseUp(MouseButton button, int x, int y)
{
    // The test is exact: a release one pixel away is already a drag.
    const bool atPress = x == pressX && y == pressY;
    const bool click = button == MouseButton::Left && atPress;
    QImage& picture = map_.image();

    if (hintBackground.shown)
        hintBackground.restore(picture);
    if (click) {
        hintBackground.drop();
        rulerBoxBackground.drop();
    }
    // A link that was hit ends the release here, before clickLon and clickLat are updated.
    if (click && settings_.wikimapiaVectorLayer && parts.objects && parts.objects->wikiLink(x, y))
        return;
    const int figure = parts.objects ? parts.objects->figureMode() : 0;
    // A click the editor takes for a vertex is not also a navigation click:
    // centring the map there would move the figure away from the next click.
    bool vertexTaken = false;
    // The modes differ in what follows: a selection (1) lets the release run on, an accepted point
    // (3) ends it, and a vertex (4 or 5) only blocks the centring below.
    if (click && settings_.editorPanelOpen && parts.objects) {
        if (figure == 1) {
            parts.objects->editorSelect(x, y);
        } else if (figure == 3 && parts.objects->editorPoint(x, y)) {
            return;
        } else if (figure == 4 || figure == 5) {
            parts.objects->editorVertex(x, y);
            vertexTaken = true;
        }
    }

    double lon = 0;
    double lat = 0;
    lonLatOfScreen(x, y, lon, lat);
    if (parts.view)
        parts.view->setStatusCoords(coordText(lon, lat));
    clickLon = lon;
    clickLat = lat;

    if (button == MouseButton::Right && atPress)
        if (parts.objects)
            parts.objects->halvornNear(x, y);
    // A left click has dropped the box already, so this is for other releases. The band thus
    // survives a click, and measurePoint can still put its pixels back.
    if (rulerBoxBackground.shown) {
        rubberBand.discard();
        rulerBoxBackground.drop();
    }
    // A pick that succeeds skips all that follows, including the reset of the drag offsets.
    if (settings_.allObjectsMode && parts.objects && parts.objects->allObjectsPick(x, y))
        return;
    dragOffsetX = 0;
    dragOffsetY = 0;

    for (PickTool tool : {kGluePick, kLoadPick, kDeletePick})
        if (selectBox[tool])
            pickingRelease(tool, x, y);

    if (routeDrawing)
        if (parts.objects)
            parts.objects->routePoint(button, x, y);
    // Runs before the centring, so one click can add a measuring point and then centre the map on
    // it.
    if (button == MouseButton::Left && (ruler || area))
        if (parts.measure)
            parts.measure->measurePoint(x, y);
    if (click && navigationDown() && !vertexTaken) {
        centreOnClick(x, y);
        return;
    }
    if (button == MouseButton::Left && !atPress && navigationDown())
        endOfDrag(x, y);
}

void MapMouse::pickingRelease(PickTool tool, int x, int y)
{
    // Cleared before controlsChanged, so the view finds the tick already off: each tick serves one
    // rectangle.
    selectBox[tool] = false;
    if (parts.view)
        parts.view->controlsChanged();
    releaseWorldX = qint64(x) + map_.screenOriginX();
    releaseWorldY = qint64(y) + map_.screenOriginY();
    // Each axis is swapped by itself, so corner1 gets the smaller world coordinates whichever way
    // the band was drawn. A press at X 900 released at 700 becomes 700 and 900; the press position
    // is overwritten in doing so.
    if (releaseWorldX < pressWorldX)
        std::swap(releaseWorldX, pressWorldX);
    if (releaseWorldY < pressWorldY)
        std::swap(releaseWorldY, pressWorldY);
    const int zoom = map_.geometry().zoom;
    LonLat c1;
    LonLat c2;
    c1.lon = c1.lat = c2.lon = c2.lat = 0;
    calc_LonLat(pressWorldX, pressWorldY, zoom, settings_.baseMapType, c1.lon, c1.lat);
    calc_LonLat(releaseWorldX, releaseWorldY, zoom, settings_.baseMapType, c2.lon, c2.lat);
    corner1[tool] = c1;
    corner2[tool] = c2;
    if (PickEdits* edits = parts.pickEdits[size_t(tool)])
        edits->setPickEdits(NumText(c1.lat), NumText(c1.lon), NumText(c2.lat), NumText(c2.lon));
    rubberBand.discard();
    map_.refresh_screen();
}

void MapMouse::setCentre(double lon, double lat)
{
    // Clamped on the local copies first, so the map never holds an unclamped centre from here.
    clampCenter(lon, lat);
    map_.curLon = lon;
    map_.curLat = lat;
}

void MapMouse::centreOnClick(int x, int y)
{
    lastSlideFrames_ = 0;
    const QImage& picture = map_.image();
    if (settings_.mapAnimation && !picture.isNull()) {
        const int w = picture.width();
        const int h = picture.height();
        // The step per frame grows with the picture: 1140 pixels wide gives 10. A picture so
        // narrow that this rounds to 0 gets no slide, which also avoids dividing by zero below.
        const double t = double(Round(w / 114.0));
        const int cx = int(Round(w / 2.0));
        const int cy = int(Round(h / 2.0));
        const double dx = x - cx;
        const double dy = y - cy;
        // A zero step or a click exactly at the centre: no slide.
        if (t > 0 && (dx != 0 || dy != 0)) {
            qint64 n = 0;
            double sx = 0;
            double sy = 0;
            // The longer axis moves t pixels a frame and the shorter one in proportion, so both
            // arrive together. With t = 10, dx = 300 and dy = 100 there are 30 frames of 10 and
            // about 3.33 pixels. The divisor is the longer distance, which cannot be zero here.
            if (std::abs(dx) < std::abs(dy)) {
                n = Round(std::abs(dy) / t);
                sx = std::abs(dx / dy) * t;
                sy = t;
            } else {
                n = Round(std::abs(dx) / t);
                sy = std::abs(dy / dx) * t;
                sx = t;
            }
            // The picture moves against the click: a point right of the centre has to slide left.
            if (x > cx)
                sx = -sx;
            if (y > cy)
                sy = -sy;
            // Fractions add up in doubles and are rounded only for each frame, so the slow axis
            // does not drift: 30 steps of 3.33 end at 100, not 90.
            double ax = pressX;
            double ay = pressY;
            for (qint64 i = 0; i < n; ++i) {
                ax += sx;
                ay += sy;
                const int ox = int(Round(ax - pressX));
                const int oy = int(Round(ay - pressY));
                try {
                    drawShiftedView(map_, ox, oy);
                    map_.drawLayerSlot(LayerSlot::Center, map_.image(), map_.screenOriginX(),
                                       map_.screenOriginY());
                } catch (...) {
                    // The frame is shown as far as it was drawn.
                }
                repaint();
                ++lastSlideFrames_;
            }
        }
    }
    // The slide has left the map's centre alone, so the clicked pixel is still converted against
    // the view it was clicked in.
    double lon = 0;
    double lat = 0;
    lonLatOfScreen(x, y, lon, lat);
    setCentre(lon, lat);
    map_.refresh_screen();
}

void MapMouse::endOfDrag(int x, int y)
{
    WorldPixel c;
    calc_xy(map_.curLon, map_.curLat, map_.curZoom, settings_.baseMapType, c);
    const int dx = x - pressX;
    const int dy = y - pressY;
    double lon = map_.curLon;
    double lat = map_.curLat;
    // The centre moves opposite to the drag: with c.x = 5000, a pull of 30 pixels to the right
    // gives 4970.
    calc_LonLat(c.x - dx, c.y - dy, map_.curZoom, settings_.baseMapType, lon, lat);
    setCentre(lon, lat);
    map_.refresh_screen();
}

// -- controls --

void MapMouse::btNavigationClick(int tag, bool down)
{
    selectBox[kGluePick] = false;
    // The three flags change together, so testing navigation[0] alone, as the measuring tool does,
    // is enough after this. Other tags leave them as they are.
    if (tag >= 0 && tag <= 2)
        navigation = {down, down, down};
    if (parts.view)
        parts.view->controlsChanged();
}

void MapMouse::setSelectBox(PickTool tool, bool ticked)
{
    selectBox[tool] = ticked;
    // Navigation has to go off, as it would claim the left drag before the picking band. Unticking
    // does not bring it back.
    if (ticked) {
        navigation = {false, false, false};
        for (PickTool other : {kGluePick, kLoadPick, kDeletePick})
            if (other != tool)
                selectBox[other] = false;
    }
    if (parts.view)
        parts.view->controlsChanged();
}

// -- the glue rectangle --

void GlueRectLayer::draw(const LayerCanvas& c) { mouse_.refresh_select(c.painter, c.originX, c.originY); }

// Uses the corners stored by the last glue release, so the rectangle stays on the map after the
// band is gone.
void MapMouse::refresh_select(QPainter& canvas, qint64 originX, qint64 originY)
{
    // The glue rectangle is drawn as the pick rectangles are.
    drawPickRect(canvas, corner1[kGluePick], corner2[kGluePick], map_.curZoom, settings_.baseMapType, originX,
                 originY);
}

}  // namespace corvane
