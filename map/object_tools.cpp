/*
 * Carries out the object tools' steps of the mouse handlers: rubber bands during a move, and
 * selecting, drawing and picking on release. Screen positions become geographic points through the
 * renderer's origin and zoom, and the hit tests decide what was struck. The tools share the
 * picture, the rubber band and the cursor and click positions with the mouse object, so those
 * positions must be set before the steps that read them run. Steps that change the map data or the
 * centre end in a redraw, some only while the navigation button is up.
 */
#include "map/object_tools.h"

#include <QPainter>

#include "map/map_hints.h"
#include "map/map_renderer.h"
#include "map/object_hit_tests.h"
#include "map/projection.h"
#include "shell/numtext.h"
#include "shell/settings.h"

namespace corvane {

ObjectTools::ObjectTools(MapRenderer& map, Settings& settings, MapMouse& mouse, MapHints& hints)
    : map_(map), settings_(settings), mouse_(mouse), hints_(hints)
{
}

WorldPixel ObjectTools::worldOf(double lon, double lat) const
{
    WorldPixel p;
    calc_xy(lon, lat, map_.curZoom, settings_.baseMapType, p);
    return p;
}

QPoint ObjectTools::screenOf(const LonLatPoint& p) const
{
    const WorldPixel w = worldOf(p.lon, p.lat);
    // The difference is taken in 64 bits and then clamped, because a point far outside the picture
    // may not fit the int coordinates of QPoint.
    return QPoint(clampToInt32(w.x - map_.screenOriginX()), clampToInt32(w.y - map_.screenOriginY()));
}

LonLatPoint ObjectTools::lonLatOfScreen(int x, int y) const
{
    LonLatPoint p;
    calc_LonLat(qint64(x) + map_.screenOriginX(), qint64(y) + map_.screenOriginY(), map_.curZoom,
                settings_.baseMapType, p.lon, p.lat);
    return p;
}

// -- move --

void ObjectTools::figureRubberBand(int x, int y)
{
    if (editor.figurePoints.empty() || !settings_.editorPanelOpen)
        return;
    QImage& picture = map_.image();
    if (picture.isNull())
        return;
    RubberBand& band = mouse_.rubberBand;
    // The previous band's pixels go back before new ones are saved; otherwise the old band would
    // be kept as if it were map.
    band.restore_line_pixels(picture);
    const QPoint p = screenOf(editor.figurePoints.back());
    const QPoint q = screenOf(editor.figurePoints.front());
    const qint32 colour = editor.editorFigureColor;
    if (editor.figureMode == 4) {
        band.rubber_line(picture, x, y, p.x(), p.y(), false, colour);
        band.rubber_line(picture, x, y, p.x(), p.y(), true, colour);
    } else if (editor.figureMode == 5) {
        // The open polygon is closed through the mouse: one band runs to the last point and one to
        // the first. With a single point both bands coincide.
        band.rubber_line(picture, x, y, p.x(), p.y(), false, colour);
        band.rubber_line(picture, x, y, q.x(), q.y(), false, colour);
        band.rubber_line(picture, x, y, p.x(), p.y(), true, colour);
        band.rubber_line(picture, x, y, q.x(), q.y(), true, colour);
    }
}

void ObjectTools::routeRubberBand(int x, int y)
{
    if (route.newRoutePoints.empty() || !route.chLength)
        return;
    QImage& picture = map_.image();
    if (picture.isNull())
        return;
    const QPoint p = screenOf(route.newRoutePoints.back());
    RubberBand& band = mouse_.rubberBand;
    band.restore_line_pixels(picture);
    band.rubber_line(picture, x, y, p.x(), p.y(), false, route.newRouteColor);
    band.rubber_line(picture, x, y, p.x(), p.y(), true, route.newRouteColor);
}

// -- release --

bool ObjectTools::wikiLink(int, int)
{
    if (wikiPolygons.empty())
        return false;
    // The polygons hold world pixels at the current zoom, so the cursor is projected at that same
    // zoom. The step's own x and y are not used.
    const int found = wikiPolygonAt(wikiPolygons, worldOf(mouse_.cursorLon, mouse_.cursorLat));
    if (found < 0)
        return false;
    if (dialogs)
        dialogs->openLink(wikiPolygons[size_t(found)].link);
    return true;
}

void ObjectTools::editorSelect(int x, int y)
{
    HitView view;
    view.originX = map_.screenOriginX();
    view.originY = map_.screenOriginY();
    view.width = map_.image().width();
    view.height = map_.image().height();
    view.zoom = map_.curZoom;
    view.baseMapType = settings_.baseMapType;
    editor.selectedFigure = -1;
    editor.selectedFigure = editorHit(editor.figures, view, x, y);
    if (dialogs)
        dialogs->figureSelected(editor.selectedFigure);
    if (!mouse_.navigation[0])
        map_.refresh_screen();
}

bool ObjectTools::editorPoint(int x, int y)
{
    int symbol = 0;
    QString text;
    // Cancelling the symbol choice returns false, whereas cancelling the comment below returns
    // true; the caller can tell only the second one as a cancellation.
    if (!dialogs || !dialogs->choosePointSymbol(symbol, text))
        return false;
    if (!dialogs->editComment(text))
        return true;
    const DrawStyle& s = editor.drawStyle;
    Primitive f;
    f.vertices.push_back(lonLatOfScreen(x, y));
    // Figure modes 3, 4 and 5 map to object types 1, 2 and 3, so a point in mode 3 is stored as
    // type 1.
    f.object_type = quint8(editor.figureMode - 2);
    f.contour = s.contour;
    f.fill = s.fill;
    // Sizes are stored at the scale of level m2, so that a point placed at a lower zoom keeps its
    // chosen size there: font size 8 with m2 24 at zoom 20 is stored as 128.
    f.contour_width = sizeAtLevel(s.contour_width, s.m2, map_.curZoom);
    f.font_size = sizeAtLevel(s.font_size, s.m2, map_.curZoom);
    f.contour_dash = s.contour_dash;
    f.m1 = s.m1;
    f.m2 = s.m2;
    f.paint_hatch = quint8(symbol);
    f.code = quint16(symbol);
    f.comment = text;
    editor.figures.push_back(std::move(f));
    map_.refresh_screen();
    dialogs->figuresChanged();
    return false;
}

void ObjectTools::editorVertex(int x, int y)
{
    editor.figurePoints.push_back(lonLatOfScreen(x, y));
    QImage& picture = map_.image();
    // The band must be taken off before the figure is painted, or putting its saved pixels back
    // later would erase parts of the new drawing.
    mouse_.rubberBand.restore_line_pixels(picture);
    if (picture.isNull())
        return;
    // refresh_temp_figure: the figure so far, drawn by the editor's layer
    // (shown whatever "Векторные" says, as in the map's redraw).
    QPainter p(&picture);
    map_.layers.drawSlot(LayerSlot::TempFigure, LayerPass::Screen, p, map_.screenOriginX(),
                         map_.screenOriginY(), picture.size(), LayerSwitches::fromSettings(settings_));
}

void ObjectTools::halvornNear(int, int)
{
    if (halvornEvents.empty())
        return;
    if (halvornEventNear(halvornEvents, worldOf(mouse_.clickLon, mouse_.clickLat), map_.curZoom,
                         settings_.baseMapType))
        if (mouse_.parts.view)
            mouse_.parts.view->enableHalvornAck(true);
}

bool ObjectTools::allObjectsPick(int, int)
{
    lastChoice_.clear();
    std::vector<VehicleTarget> vehicles;
    const std::vector<MapHints::Target>& targets = hints_.targets();
    // Maps a position among the vehicle targets to its index among all hint targets. For targets
    // other, vehicle, vehicle it holds 1, 2, so candidate 1 takes its text from target 2.
    std::vector<int> targetIndex;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].source == MapHints::kVehicles) {
            vehicles.push_back(VehicleTarget{targets[i].x, targets[i].y, QString()});
            targetIndex.push_back(int(i));
        }
    const std::vector<int> candidates = vehicleCandidates(
        vehicles, map_.screenOriginX(), map_.screenOriginY(), worldOf(mouse_.cursorLon, mouse_.cursorLat));
    if (candidates.empty())
        return false;
    for (int c : candidates)
        lastChoice_ << hints_.targetText(targetIndex[size_t(c)]);
    int chosen = 0;
    if (candidates.size() > 1) {
        // A cancelled choice, or no dialogs to ask with, still ends the step as handled; a single
        // candidate is taken without asking.
        if (!dialogs || !dialogs->chooseObject(lastChoice_, chosen))
            return true;
        if (chosen < 0 || chosen >= int(candidates.size()))
            return false;
    }
    // The chosen target stands for the n-th drawn object.
    const std::optional<int> entry = nthDrawnEntry(allObjectsPositions, candidates[size_t(chosen)]);
    if (!entry)
        return false;
    map_.curLon = allObjectsPositions[size_t(*entry)].lon;
    map_.curLat = allObjectsPositions[size_t(*entry)].lat;
    // The saved pixels belong to the picture at the old centre and must not be drawn onto the new
    // one.
    mouse_.hintBackground.drop();
    mouse_.rulerBoxBackground.drop();
    map_.refresh_screen();
    return true;
}

void ObjectTools::routePoint(MouseButton, int, int)
{
    // The band's saved pixels are forgotten, not put back. The point comes from the cursor
    // position, rounded by okr, and the length is recomputed over the whole route before the view
    // is told, so the view finds both up to date.
    mouse_.rubberBand.discard();
    route.newRoutePoints.push_back(LonLatPoint{okr(mouse_.cursorLon), okr(mouse_.cursorLat)});
    route.edLLength = refresh_length(route.newRoutePoints);
    if (route.view)
        route.view->draftChanged();
    if (!mouse_.navigation[0])
        map_.refresh_screen();
}

}  // namespace corvane
