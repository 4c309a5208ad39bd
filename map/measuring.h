#pragma once
// The texts and figures of the measuring tools: the length of a polyline
// (refresh_length), the area of a polygon on the sphere, the two lines of
// the measuring box, and the font and outlined text the box and the ruler's
// labels are written in. Plain functions of plain data; the tool
// (map/measure_tool.h) only calls them.
#include <QFont>
#include <QPainter>
#include <QString>

#include <span>

namespace corvane {

// A point clicked on the map: longitude and latitude in degrees.
struct LonLatPoint {
    double lon = 0;
    double lat = 0;
    bool operator==(const LonLatPoint&) const = default;
};

// The length in kilometres of the polyline points[0..high] (sum of the
// great-circle legs); 0 for one point or none.
double polylineLengthKm(std::span<const LonLatPoint> points, int high);

// A length in kilometres cut (not rounded) to three decimals, as text: the
// one rule of every route length shown (the route being laid, a saved
// route selected in the routes tree).
QString lengthText(double km);

// refresh_length: that length as lengthText writes it ("0" for a single
// point).
QString refresh_length(std::span<const LonLatPoint> points, int high);
inline QString refresh_length(std::span<const LonLatPoint> points)
{
    return refresh_length(points, int(points.size()) - 1);
}

// The area in square metres of the polygon through the points (closed back
// to the first) on the sphere of the distances (6371 km): the trapezoid sum
// over longitude differences and sines of latitude, so the result holds at
// every latitude. Fewer than three points give 0.
double sphericalAreaM2(std::span<const LonLatPoint> polygon);

// A distance in kilometres cut to three decimals, followed by "км".
QString kmText(double km);
// An area: the whole square metres, "кв.м. /", the hectares cut to two
// decimals, "га" ("1236431кв.м. /123.64га").
QString areaText(double squareMetres);

// The two lines of the measuring box for the points clicked so far and the
// mouse at `mouse`: the ruler's running length (or, with `area`, the area of
// the points and the mouse) and the distance from the last point.
struct BoxTexts {
    QString first;
    QString second;
};
BoxTexts measureBoxTexts(std::span<const LonLatPoint> points, LonLatPoint mouse, bool area);

// The labels of the ruler at point i: the length from the first point to
// it and the length of the leg ending there (point 0: "0 км", "0 км").
BoxTexts rulerLabelTexts(std::span<const LonLatPoint> points, int i);

// The font of the box and the labels: a 9-pixel sans face metric-close to
// the one the tool was designed with.
QFont measureFont();
// The width of the box's text area: the bounding box of both texts' outlines
// laid at (0, 0) in `font`, rounded up.
int measureTextWidth(const QFont& font, const QString& first, const QString& second);

// The callout box of a label or the mouse box: its outline polygon with its
// tip at (x + tipDx, y + 3), the texts' area w wide.
void drawMeasureCallout(QPainter& p, int x, int y, int tipDx, int w);
// draw_outlined_text: the text in black at the eight neighbours of (x, y),
// then in green at (x, y); (x, y) is the top-left corner of the text.
void draw_outlined_text(QPainter& p, const QFont& font, int x, int y, const QString& text);

}  // namespace corvane
