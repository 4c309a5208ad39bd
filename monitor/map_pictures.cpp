/*
 * Paints the map's small pictures in code, as 32-bit images on a transparent ground, and hands
 * them out by list and index. mapPicture looks a pair up in a cache shared by the whole process
 * and, on a miss, has make choose the shape, size and colours. The painters keep no state between
 * calls, so a picture depends on its list and index alone. A pair that make doesn't know yields a
 * null image, which callers must expect.
 */
#include "monitor/map_pictures.h"

#include <QFont>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <utility>

namespace corvane {

namespace {

QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage dot(int size, QColor fill, QColor rim)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // At 4 px a rim would leave hardly any fill, so the small dot is drawn without one and the rim
    // argument has no effect.
    p.setPen(size > 4 ? QPen(rim, 1) : Qt::NoPen);
    p.setBrush(fill);
    // The half-pixel inset keeps the 1 px rim inside the image: at size 8 the ellipse spans 0.5 to
    // 7.5 and its stroke reaches 0 and 8.
    const double m = size > 4 ? 0.5 : 0;
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    return img;
}

QImage sign(int size, QColor fill, const QString& letter)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, size >= 16 ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    // An 8 px sign shows its colour alone. From 16 px up the letter takes two thirds of the size
    // in whole pixels: 16 at size 24, 10 at size 16.
    if (size >= 16 && !letter.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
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
    path.moveTo(3.5, 2);
    // At size 16 the cloth is a triangle from the pole at y 2 and y 9.6 to a tip at (14, 4.8).
    path.lineTo(size - 2, size * 0.3);
    path.lineTo(3.5, size * 0.6);
    path.closeSubpath();
    p.fillPath(path, colour);
    return img;
}

QImage car(int set, int frame)
{
    static const QColor bodies[kCarPictureSets] = {
        QColor(0xD0, 0x20, 0x20), QColor(0x20, 0x60, 0xD0), QColor(0x20, 0xA0, 0x30), QColor(0xE0, 0xA0, 0x10),
        QColor(0x60, 0x60, 0x60), QColor(0x90, 0x30, 0xB0), QColor(0x10, 0x90, 0x90), QColor(0xF0, 0xF0, 0xF0)};
    QImage img = blank(48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = bodies[set % kCarPictureSets];
    // A car seen from above, pointing up; frames differ by their marker.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(14, 6, 20, 36), 6, 6);
    p.setBrush(QColor(0x30, 0x40, 0x50));
    p.drawRoundedRect(QRectF(17, 12, 14, 8), 2, 2);
    p.drawRoundedRect(QRectF(17, 30, 14, 6), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(frame == 3 ? QColor(0x00, 0x00, 0xFF) : QColor(0xFF, 0xFF, 0x00));
    p.drawEllipse(QRectF(20, 22, 8, 6));
    return img;
}

using Key = std::pair<int, int>;

QImage make(PictureList list, int index)
{
    switch (list) {
    case PictureList::Lamps:
    case PictureList::Lamps2: {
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
        return index == 195 ? flag(16, QColor(0xE0, 0x10, 0x10)) : QImage();
    case PictureList::PngCar:
        // Each set takes six consecutive indices, so index 15 is set 2, frame 3: the green body
        // with the blue marker. The other frames of a set look alike, with a yellow marker.
        if (index < 0 || index >= 6 * kCarPictureSets)
            return {};
        return car(index / 6, index % 6);
    }
    return {};
}

}  // namespace

const QImage& mapPicture(PictureList list, int index)
{
    static QMutex mutex;
    // std::map: references to its values stay valid while it grows.
    static std::map<Key, QImage> cache;
    // The lock is held while make paints, so two threads asking for one new picture don't both
    // paint it. The returned reference is used after the lock is gone; this works because entries
    // are neither removed nor changed once stored.
    QMutexLocker lock(&mutex);
    const Key key(int(list), index);
    auto it = cache.find(key);
    // A null image is stored like any other, so an unknown index goes through make once.
    if (it == cache.end())
        it = cache.emplace(key, make(list, index)).first;
    return it->second;
}

}  // namespace corvane
