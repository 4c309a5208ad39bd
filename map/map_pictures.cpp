/*
 * Paints the map's small icons in code and hands them out by list and index. mapPicture looks the
 * pair up in a static cache under a mutex; on a miss it calls make, which chooses a drawing helper
 * and gives it the size, colours or letter. The helpers all start from the transparent square of
 * blank and paint on it with antialiasing. A pair that has no picture yields a null QImage, so
 * callers can test for it with isNull.
 */
#include "map/map_pictures.h"

#include <QFont>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

#include <map>
#include <utility>

namespace corvane {

namespace {

QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill the area around each shape would
    // show garbage.
    img.fill(Qt::transparent);
    return img;
}

QImage dot(int size, QColor fill, QColor rim)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // At 4 pixels or less a rim would cover most of the dot, so it is left out and the rim
    // argument has no effect.
    p.setPen(size > 4 ? QPen(rim, 1) : Qt::NoPen);
    p.setBrush(fill);
    // A one-pixel pen is centred on the outline, so the ellipse is inset by half a pixel to keep
    // the rim inside. At size 8 it runs from 0.5 to 7.5 and its rim from 0 to 8.
    const double m = size > 4 ? 0.5 : 0;
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    return img;
}

QImage sign(int size, QColor fill, const QString& letter)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From 16 pixels on, the border is 2 wide but still centred 0.5 inside the edge, so its outer
    // half pixel is cut off and 1.5 remain visible.
    p.setPen(QPen(Qt::white, size >= 16 ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    // Smaller signs have no room for a readable letter; only their colour tells them apart.
    if (size >= 16 && !letter.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // Integer arithmetic: a 24-pixel sign gets a 16-pixel letter, a 16-pixel sign a 10-pixel
        // one.
        f.setPixelSize(size * 2 / 3);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    }
    return img;
}

QImage flag(int size, QColor colour)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(3, 2), QPointF(3, size - 1));
    QPainterPath path;
    // The cloth is a triangle fixed to the staff, whose x position does not scale. At size 16 its
    // corners are (3.5, 2), (14, 4.8) and (3.5, 9.6).
    path.moveTo(3.5, 2);
    path.lineTo(size - 2, size * 0.3);
    path.lineTo(3.5, size * 0.6);
    path.closeSubpath();
    p.fillPath(path, colour);
    return img;
}

// A photo camera seen from the front: body, lens and flash.
QImage camera(int size, QColor body)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 16 by 16 grid and u is the size of one grid unit: 1 for a
    // 16-pixel picture, 1.5 for a 24-pixel one.
    const double u = size / 16.0;
    // The outline scales with the picture but never gets thinner than one pixel: 0.8 is raised to
    // 1 at size 16, while size 24 gets 1.2.
    p.setPen(QPen(Qt::black, std::max(1.0, u * 0.8)));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1 * u, 4 * u, 14 * u, 10 * u), 2 * u, 2 * u);
    p.drawRect(QRectF(5 * u, 2 * u, 5 * u, 2 * u));
    p.setBrush(QColor(0xE0, 0xF0, 0xFF));
    p.drawEllipse(QPointF(8 * u, 9 * u), 3 * u, 3 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x40));
    p.drawRect(QRectF(12 * u, 5.5 * u, 2 * u, 1.5 * u));
    return img;
}

// A video camera on its bracket.
QImage webCamera(int size)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The same 16-unit grid as in camera. The 64-pixel picture has u = 4 and so an outline 3.2
    // wide.
    const double u = size / 16.0;
    p.setPen(QPen(Qt::black, std::max(1.0, u * 0.8)));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawRoundedRect(QRectF(1 * u, 3 * u, 11 * u, 6 * u), 1.5 * u, 1.5 * u);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    QPolygonF lens;
    lens << QPointF(12 * u, 4 * u) << QPointF(15 * u, 3 * u) << QPointF(15 * u, 9 * u) << QPointF(12 * u, 8 * u);
    p.drawPolygon(lens);
    p.drawLine(QPointF(6 * u, 9 * u), QPointF(6 * u, 14 * u));
    p.drawLine(QPointF(3 * u, 14 * u), QPointF(9 * u, 14 * u));
    // The red light is painted last and without an outline, so that it lies on top of the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x10, 0x10));
    p.drawEllipse(QPointF(3.5 * u, 5 * u), 1 * u, 1 * u);
    return img;
}

// A folder, closed or open.
QImage folder(bool open)
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    // The open folder is the closed one with a lighter, slanted flap painted over its front, so
    // both keep the same outline behind it.
    if (open) {
        p.setBrush(QColor(0xFF, 0xE0, 0x80));
        QPolygonF flap;
        flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(flap);
    }
    return img;
}

QImage car(int set, int frame)
{
    // One body colour per set. If kCarPictureSets grows past the eight colours given, the extra
    // entries become invalid default colours; if it shrinks below eight, this no longer compiles.
    static const QColor bodies[kCarPictureSets] = {
        QColor(0xD0, 0x20, 0x20), QColor(0x20, 0x60, 0xD0), QColor(0x20, 0xA0, 0x30), QColor(0xE0, 0xA0, 0x10),
        QColor(0x60, 0x60, 0x60), QColor(0x90, 0x30, 0xB0), QColor(0x10, 0x90, 0x90), QColor(0xF0, 0xF0, 0xF0)};
    QImage img = blank(48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The remainder guards the array against a set that is too large, not against a negative one;
    // make rejects negative indexes beforehand.
    const QColor body = bodies[set % kCarPictureSets];
    // A car seen from above, pointing up; frames differ by their marker.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(14, 6, 20, 36), 6, 6);
    p.setBrush(QColor(0x30, 0x40, 0x50));
    p.drawRoundedRect(QRectF(17, 12, 14, 8), 2, 2);
    p.drawRoundedRect(QRectF(17, 30, 14, 6), 2, 2);
    p.setPen(Qt::NoPen);
    // Frame 3 alone gets the blue marker. The other frames share the yellow one and look the same
    // within a set.
    p.setBrush(frame == 3 ? QColor(0x00, 0x00, 0xFF) : QColor(0xFF, 0xFF, 0x00));
    p.drawEllipse(QRectF(20, 22, 8, 6));
    return img;
}

// A shield: the guarded object of the security program.
QImage shield(QColor fill)
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 1);
    path.lineTo(14.5, 3.5);
    path.cubicTo(14.5, 10, 11, 13.5, 8, 15);
    path.cubicTo(5, 13.5, 1.5, 10, 1.5, 3.5);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    // fillPath paints no outline, and drawPath adds it afterwards with no brush set. In the
    // reverse order the fill would cover the inner half of the line.
    p.fillPath(path, fill);
    p.drawPath(path);
    return img;
}

// A warning triangle with its exclamation mark: an event.
QImage warning(QColor fill)
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF t;
    t << QPointF(8, 1.5) << QPointF(15, 14.5) << QPointF(1, 14.5);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    p.drawPolygon(t);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 6), QPointF(8, 10));
    // A point is as large as its pen, so the 2-pixel pen set for the stroke also makes the dot of
    // the mark.
    p.drawPoint(QPointF(8, 12.5));
    return img;
}

// A broken line over a light square: a drawn vector map.
QImage vectorMap()
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(QColor(0xF4, 0xF0, 0xE0));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
    QPolygonF line;
    line << QPointF(2, 13) << QPointF(6, 6) << QPointF(10, 10) << QPointF(14, 3);
    // drawPolyline ignores the brush, so the background colour still set on the painter does not
    // fill the bends of the line.
    p.drawPolyline(line);
    return img;
}

// A drop: fuel.
QImage drop(QColor fill)
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 1);
    // Four curves run clockwise from the tip and end there again, so the path needs no closing.
    // The left half mirrors the right about x = 8, so a change to one side needs its counterpart,
    // as 13.5 with 2.5.
    path.cubicTo(10, 5, 13.5, 8, 13.5, 10.5);
    path.cubicTo(13.5, 13.5, 11, 15, 8, 15);
    path.cubicTo(5, 15, 2.5, 13.5, 2.5, 10.5);
    path.cubicTo(2.5, 8, 6, 5, 8, 1);
    p.setPen(QPen(Qt::black, 1));
    p.fillPath(path, fill);
    p.drawPath(path);
    return img;
}

using Key = std::pair<int, int>;

// Indexes are positions in the named list and may have gaps; one without a drawing gives a null
// image. A new picture needs only a branch here, since mapPicture caches whatever this returns.
QImage make(PictureList list, int index)
{
    switch (list) {
    case PictureList::Lamps:
    case PictureList::Lamps2: {
        // Both lists share the colours and differ in size. The 4-pixel lamps fall under the limit
        // in dot and lose their rims.
        const int size = list == PictureList::Lamps ? 8 : 4;
        if (index == 1)
            return dot(size, QColor(0xE0, 0x10, 0x10), Qt::black);
        if (index == 2)
            return dot(size, QColor(0x10, 0x40, 0xE0), Qt::black);
        if (index == 3)
            return dot(size, QColor(0xFF, 0xE0, 0x00), QColor(0x40, 0x30, 0x00));
        return {};
    }
    case PictureList::ImSSign:
        if (index == 0)
            return sign(8, QColor(0x10, 0x40, 0xC0), QString());
        if (index == 1)
            return sign(8, QColor(0xD0, 0x40, 0x00), QString());
        if (index == 2)
            return sign(8, QColor(0x10, 0x90, 0x30), QString());
        return {};
    case PictureList::ImSigns:
        if (index == 0)
            return sign(24, QColor(0x10, 0x40, 0xC0), QStringLiteral("P"));
        if (index == 1)
            return sign(24, QColor(0xD0, 0x40, 0x00), QStringLiteral("S"));
        return {};
    case PictureList::ImageList1:
        if (index == 0)
            return dot(16, QColor(0xFF, 0xE0, 0x00), QColor(0x40, 0x30, 0x00));
        if (index == 1)
            return flag(16, QColor(0x10, 0x90, 0x30));
        if (index == 2)
            return sign(16, QColor(0x10, 0x40, 0xC0), QStringLiteral("P"));
        if (index == 3)
            return sign(16, QColor(0xD0, 0x40, 0x00), QStringLiteral("S"));
        return {};
    case PictureList::ImageList2:
        switch (index) {
        case 76:
            return camera(16, QColor(0x50, 0x60, 0x70));
        case 182:
            return folder(false);
        case 183:
            return folder(true);
        case 195:
            return flag(16, QColor(0xE0, 0x10, 0x10));
        case 219:
            return flag(16, QColor(0x10, 0x90, 0x30));
        default:
            return {};
        }
    case PictureList::Flag1:
        return index == 0 ? flag(16, QColor(0xE0, 0x10, 0x10)) : QImage();
    case PictureList::ImageList7:
        return index == 11 ? camera(24, QColor(0x50, 0x60, 0x70)) : QImage();
    case PictureList::PngSGN:
        if (index == 0)
            return webCamera(16);
        if (index == 1)
            return webCamera(24);
        if (index == 2)
            return webCamera(64);
        return {};
    case PictureList::PngCar:
        // Must precede the division: a negative index would otherwise reach the colour array in
        // car as a negative set.
        if (index < 0 || index >= 6 * kCarPictureSets)
            return {};
        // Six frames follow one another for each set. Index 15 gives set 2 and frame 3: the green
        // car with the blue marker.
        return car(index / 6, index % 6);
    case PictureList::PngHalvorn:
        if (index == 0)
            return shield(QColor(0x20, 0x60, 0xD0));
        if (index == 1)
            return warning(QColor(0xFF, 0xC0, 0x00));
        return {};
    case PictureList::PngTools:
        return index == 13 ? camera(16, QColor(0x50, 0x60, 0x70)) : QImage();
    case PictureList::PngLayers:
        if (index == 7)
            return vectorMap();
        if (index == 31)
            return sign(16, QColor(0x30, 0x30, 0x30), QStringLiteral("W"));
        if (index == 33)
            return sign(16, QColor(0xE0, 0x80, 0x00), QStringLiteral("Н"));
        return {};
    case PictureList::PngImageList2:
        return index == 15 ? drop(QColor(0x20, 0x90, 0x30)) : QImage();
    }
    return {};
}

}  // namespace

const QImage& mapPicture(PictureList list, int index)
{
    static QMutex mutex;
    // std::map: references to its values stay valid while it grows.
    static std::map<Key, QImage> cache;
    // Held while the picture is drawn too, so two threads asking for the same one paint it once.
    // The mutex is not recursive, so make and its helpers must not call mapPicture.
    QMutexLocker lock(&mutex);
    const Key key(int(list), index);
    auto it = cache.find(key);
    // Null images are stored as well, so a missing picture goes through make only once.
    if (it == cache.end())
        it = cache.emplace(key, make(list, index)).first;
    // The caller uses this reference after the lock is released. That works because entries are
    // never changed or erased once stored; clearing the cache would leave such references
    // dangling.
    return it->second;
}

}  // namespace corvane
