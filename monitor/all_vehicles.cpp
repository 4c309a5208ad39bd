/*
 * Keeps a snapshot of the objects' last positions and paints it over the map. `refresh_all_gps`
 * builds two parallel lists, `entries` and `picker`, in the order of the objects given, and
 * `takePickerTicks` copies the ticks back by index, so neither list may be reordered or cut on its
 * own. On a repaint `AllVehiclesLayer::draw` hands the map's projection and current point to
 * `refresh_all`, which skips hidden entries and passes the rest to `drawEntry`.
 */
#include "monitor/all_vehicles.h"

#include "map/map_pictures.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "shell/settings.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

namespace corvane {

namespace {

// QRgb runs alpha, red, green, blue but TColor blue, green, red, so the bytes are turned round:
// opaque, red FF, green FF, blue A0.
constexpr QRgb kLabelFill = 0xFFFFFFA0;  // TColor $A0FFFF

QPoint along(QPoint from, double angle, double d)
{
    return QPoint(int(from.x() + Round(d * std::cos(angle))), int(from.y() + Round(d * std::sin(angle))));
}

}  // namespace

void AllVehicles::refresh_all_gps(const std::vector<all_obj>& objects)
{
    // While the view is off only the entries go; the picker's lines stay, so their ticks can still
    // be remembered at the next switching on.
    entries.clear();
    if (!settings_.allObjectsMode)
        return;
    // Ticks carry over by list position, not by id, and must be copied out before the picker is
    // cleared.
    std::vector<bool> remembered;
    remembered.reserve(picker.size());
    for (const AllVehiclesPickerLine& line : picker)
        remembered.push_back(line.ticked);
    picker.clear();
    entries.reserve(objects.size());
    picker.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const all_obj& o = objects[i];
        AllVehicleEntry e;
        e.idObj = o.obj.id_obj;
        e.name = o.obj.name.left(64);
        e.plate = o.obj.gos_number.left(30);
        e.pictureSet = int(quint8(o.obj.icon));
        e.last = o.last;
        // A line the picker did not have before counts as ticked.
        const bool ticked = i < remembered.size() ? remembered[i] : true;
        e.shown = ticked;
        AllVehiclesPickerLine line;
        line.text = QString::number(e.idObj) + QStringLiteral(": ") + o.obj.name;
        line.ticked = ticked;
        // An object that never sent a position is left out.
        if (e.neverReported()) {
            // The line is unticked too, because `takePickerTicks` sets `shown` from the line alone
            // and would bring the entry back.
            e.shown = false;
            line.ticked = false;
        }
        entries.push_back(std::move(e));
        picker.push_back(std::move(line));
    }
}

void AllVehicles::takePickerTicks()
{
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].shown = i < picker.size() && picker[i].ticked;
}

QString AllVehicles::labelText(const AllVehicleEntry& e) const
{
    QString text;
    if (settings_.allObjectsShowNumber)
        text = QString::number(e.idObj);
    if (settings_.allObjectsShowName) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1Char('"') + e.name + QLatin1Char('"');
    }
    if (settings_.allObjectsShowPlate) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1Char('(') + e.plate + QLatin1Char(')');
    }
    // With all three switches off the number stands in, so the box is never empty.
    if (text.isEmpty())
        text = QString::number(e.idObj);
    return text;
}

bool AllVehicles::viewOn() const
{
    return settings_.allObjectsMode;
}

void AllVehicles::drawEntry(QPainter& canvas, const AllVehicleEntry& e, qint64 x0, qint64 y0, QSize size,
                            double curLon, double curLat) const
{
    const QString distance = NumText(okr2(1, length_coords(curLon, curLat, e.last.lon, e.last.lat))) + restr(384);
    // x0 and y0 keep the true place for the arrow while x and y are pulled inside: on an 800 by
    // 600 canvas (-300, 200) becomes (50, 200) and (900, 700) becomes (755, 570). Narrowing to int
    // waits until after this, since a far vehicle's offset may not fit.
    qint64 x = x0;
    qint64 y = y0;
    bool off = false;
    if (x < 0) {
        x = 50;
        off = true;
    }
    if (y < 0) {
        y = 60;
        off = true;
    }
    if (x > size.width()) {
        x = size.width() - 45;
        off = true;
    }
    if (y > size.height()) {
        y = size.height() - 30;
        off = true;
    }
    const int px = int(x);
    const int py = int(y);

    const QImage& marker = mapPicture(PictureList::PngCar, 6 * e.pictureSet + (off ? 1 : 4));
    if (!marker.isNull())
        canvas.drawImage(px - 24, off ? py - 28 : py - 24, marker);

    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    font.setBold(false);
    canvas.setFont(font);
    const QFontMetrics fm(font);
    const QString label = labelText(e);
    int w = fm.horizontalAdvance(label);
    if (off)
        w = std::max(w, fm.horizontalAdvance(distance));
    w += 5;
    const int th = fm.height();
    // The second line, for the distance, overlaps the first a little: a font height of 12 gives a
    // box of 22, with the distance starting 9 below the top.
    const int h = off ? 2 * th - 2 : th;
    const int left = px - int(Round(w / 2.0));
    const int top = py - int(Round(h / 2.0)) - 17;
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(QColor::fromRgba(kLabelFill));
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.drawRect(left, top, w - 1, h - 1);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(QRect(left + 3, top, w, th), Qt::AlignLeft | Qt::AlignTop, label);
    if (!off)
        return;
    canvas.drawText(QRect(left + 3, top + int(Round(h / 2.0)) - 2, w, th), Qt::AlignLeft | Qt::AlignTop, distance);

    // The arrow from the box towards the vehicle's true place.
    const QPoint c(left + int(Round(w / 2.0)), top + int(Round(h / 2.0)));
    // theta runs from the true place to the box, so adding pi turns it towards the vehicle. With c
    // at (100, 100) and the vehicle far left at the same height, the shaft runs from (80, 100) to
    // (65, 100) and the head has its tip at (60, 100) and corners at (73, 107) and (73, 93).
    const double theta = std::atan2(double(c.y() - y0), double(c.x() - x0));
    const double back = theta + std::numbers::pi;
    const QPoint p20 = along(c, back, 20);
    const QPoint p35 = along(c, back, 35);
    const QPoint p40 = along(c, back, 40);
    const double phi = std::atan2(double(p20.y() - p40.y()), double(p20.x() - p40.x()));
    const QPoint a = along(p20, phi + std::numbers::pi - std::numbers::pi / 4, 10);
    const QPoint b = along(p20, phi + std::numbers::pi + std::numbers::pi / 4, 10);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(QColor(0, 128, 0), 3));
    canvas.drawLine(p20, p35);
    canvas.setPen(QPen(QColor(0, 128, 0), 1));
    canvas.setBrush(QColor(0, 128, 0));
    canvas.drawPolygon(QPolygon({p40, a, b}));
    canvas.setBrush(Qt::NoBrush);
}

void AllVehiclesLayer::draw(const LayerCanvas& c)
{
    const auto [lon, lat] = map_->currentPoint();
    const AllVehiclesMap& map = *map_;
    view_.refresh_all(
        c.painter, c.originX, c.originY, c.area.size(),
        [&map](double lon, double lat, qint64& x, qint64& y) { return map.worldPixel(lon, lat, x, y); }, lon, lat);
}

}  // namespace corvane
