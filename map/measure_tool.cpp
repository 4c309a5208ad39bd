/*
 * Turns clicked points and the cursor position into lines and texts on the map, in two ways. On
 * mouse moves measureRubberBand draws straight into the finished picture, after putting back the
 * pixels its last band covered. A click goes to measurePoint, which stores a point, and
 * refresh_ruler paints the stored points whenever the map draws its layer. Both drawings do
 * nothing without points or with both modes off. The mode flags, the cursor position and the saved
 * pixels belong to MapMouse, so its state has to be current before these methods run.
 */
#include "map/measure_tool.h"

#include <QPainter>

#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/zoom_control.h"
#include "shell/numtext.h"
#include "shell/settings.h"

namespace corvane {
namespace {

// The rubber band's colour (0x00BBGGRR): pure green.
constexpr qint32 kMeasureBandColour = 0x00FF00;
// The box: its height and the width it adds to the texts' width.
constexpr int kBoxHeight = 42;
// Covers the callout's right edge: with texts 60 wide the saved rectangle is 75 wide and ends at x
// + 74, which is the callout's x + w + 14.
constexpr int kBoxExtraWidth = 15;

}  // namespace

void RulerLayer::draw(const LayerCanvas& c) { tool_.refresh_ruler(c.painter, c.originX, c.originY); }

MeasureTool::MeasureTool(MapRenderer& map, Settings& settings, MapMouse& mouse, ZoomControl& zoom)
    : map_(map), settings_(settings), mouse_(mouse), zoom_(zoom)
{
}

bool MeasureTool::on() const { return mouse_.ruler || mouse_.area; }

bool MeasureTool::menuIsRuler() const { return on(); }

QPoint MeasureTool::screenOf(const LonLatPoint& p, qint64 originX, qint64 originY) const
{
    // The projection uses the map's current zoom, so the origin passed in must be in world pixels
    // of that same zoom.
    WorldPixel w;
    calc_xy(p.lon, p.lat, map_.curZoom, settings_.baseMapType, w);
    // The difference is taken before clamping, so a point far off the canvas stops at the int
    // limit instead of wrapping round to the other side.
    return QPoint(clampToInt32(w.x - originX), clampToInt32(w.y - originY));
}

void MeasureTool::controlsChanged()
{
    if (mouse_.parts.view)
        mouse_.parts.view->controlsChanged();
}

void MeasureTool::centreOnLastPoint()
{
    // back() needs at least one point; the callers test for an empty list first.
    map_.curLon = rulerPoints.back().lon;
    map_.curLat = rulerPoints.back().lat;
}

// -- buttons --

void MeasureTool::btRulerClick(bool down)
{
    pressMeasure(mouse_.ruler, mouse_.area, down);
}

void MeasureTool::btAreaClick(bool down)
{
    pressMeasure(mouse_.area, mouse_.ruler, down);
}

void MeasureTool::pressMeasure(bool& mode, bool& other, bool down)
{
    // Both flags are references into mouse_, so clearing the other one first keeps the two modes
    // from being on together. The points stay, and a ruler can be looked at as an area by pressing
    // the other button.
    other = false;
    if (editor)
        editor->up_all_buttons_obj();
    mode = down;
    controlsChanged();
    // A fresh measure has nothing to show yet. A release does not stop here: its redraw is what
    // takes the old drawing off the picture.
    if (down && rulerPoints.empty())
        return;
    if (down)
        centreOnLastPoint();
    map_.refresh_screen();
}

void MeasureTool::itDeleteRulerClick()
{
    if (rulerPoints.empty())
        return;
    rulerPoints.pop_back();
    if (!rulerPoints.empty()) {
        centreOnLastPoint();
        zoom_.animate_screen(map_.curLon, map_.curLat);
    }
    // These saved pixels show the map before the deletion, so they are forgotten, not written
    // back; the redraw below replaces the whole picture.
    mouse_.rubberBand.discard();
    mouse_.rulerBoxBackground.drop();
    map_.refresh_screen();
}

void MeasureTool::itDeleteAllRulerClick()
{
    rulerPoints.clear();
    map_.refresh_screen();
}

// -- the mouse --

void MeasureTool::measureRubberBand(int x, int y)
{
    if (rulerPoints.empty() || !on())
        return;
    QImage& picture = map_.image();
    if (picture.isNull())
        return;
    RubberBand& band = mouse_.rubberBand;
    // Must come before the new lines, or the old band would stay in the picture beneath them.
    band.restore_line_pixels(picture);
    const qint64 ox = map_.screenOriginX();
    const qint64 oy = map_.screenOriginY();
    const QPoint p = screenOf(rulerPoints.back(), ox, oy);
    const QPoint q = screenOf(rulerPoints.front(), ox, oy);
    const bool area = mouse_.area;
    // In area mode the cursor is joined to the first point as well as the last, closing the
    // polygon; the ruler needs only the last.
    if (area)
        band.rubber_line(picture, x, y, q.x(), q.y(), false, kMeasureBandColour);
    band.rubber_line(picture, x, y, p.x(), p.y(), false, kMeasureBandColour);
    if (area)
        band.rubber_line(picture, x, y, q.x(), q.y(), true, kMeasureBandColour);
    band.rubber_line(picture, x, y, p.x(), p.y(), true, kMeasureBandColour);

    // The figures use the position stored by MapMouse::readout, not x and y, so readout has to run
    // first in the same move.
    lastBox_ = measureBoxTexts(rulerPoints, LonLatPoint{mouse_.cursorLon, mouse_.cursorLat}, area);
    const QFont font = measureFont();
    const int w = measureTextWidth(font, lastBox_.first, lastBox_.second);
    // The background is saved before the box is painted. One already held is kept, since saving
    // again would capture the box itself.
    if (!mouse_.rulerBoxBackground.shown)
        mouse_.rulerBoxBackground.save(picture, QRect(x, y, w + kBoxExtraWidth, kBoxHeight));
    QPainter painter(&picture);
    drawMeasureCallout(painter, x, y, 3, w);
    draw_outlined_text(painter, font, x + 8, y + 15, lastBox_.first);
    draw_outlined_text(painter, font, x + 8, y + 26, lastBox_.second);
}

void MeasureTool::measurePoint(int x, int y)
{
    mouse_.rubberBand.restore_line_pixels(map_.image());
    // Only a release on the very pixel of the press adds a point, so the end of a drag adds none.
    if (x == mouse_.pressX && y == mouse_.pressY)
        rulerPoints.push_back(LonLatPoint{okr(mouse_.cursorLon), okr(mouse_.cursorLat)});
    // With navigation down, a release normally goes on to centre the map, which redraws by itself.
    if (!mouse_.navigation[0])
        map_.refresh_screen();
}

// -- the drawing --

void MeasureTool::refresh_ruler(QPainter& canvas, qint64 originX, qint64 originY)
{
    if (rulerPoints.empty() || !on())
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPen linePen(QColor(0, 255, 0, 255), 2, Qt::DotLine);
    const QPoint p0 = screenOf(rulerPoints.front(), originX, originY);
    canvas.setPen(linePen);
    canvas.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i)
        canvas.drawEllipse(QRect(p0.x() - i, p0.y() - i, i + 3, i + 3));

    struct Label {
        QPoint at;
        BoxTexts texts;
    };
    // Labels are gathered here and painted after all the legs, so that no later leg crosses a box.
    std::vector<Label> labels;
    labels.push_back({p0, rulerLabelTexts(rulerPoints, 0)});
    QPoint previous = p0;
    for (int i = 1; i < int(rulerPoints.size()); ++i) {
        const QPoint pi = screenOf(rulerPoints[size_t(i)], originX, originY);
        canvas.setPen(linePen);
        canvas.drawLine(previous, pi);
        labels.push_back({pi, rulerLabelTexts(rulerPoints, i)});
        previous = pi;
    }
    // In area mode the outline is drawn without labels.
    if (mouse_.ruler) {
        const QFont font = measureFont();
        for (const Label& l : labels) {
            const int w = measureTextWidth(font, l.texts.first, l.texts.second);
            drawMeasureCallout(canvas, l.at.x(), l.at.y(), 0, w);
            draw_outlined_text(canvas, font, l.at.x() + 8, l.at.y() + 15, l.texts.first);
            draw_outlined_text(canvas, font, l.at.x() + 8, l.at.y() + 26, l.texts.second);
        }
    }
    canvas.restore();
}

}  // namespace corvane
