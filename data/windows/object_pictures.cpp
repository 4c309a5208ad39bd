#include "data/windows/object_pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

constexpr int kSize = 16;

QImage blank(int size = kSize)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A vehicle seen from the side; the eighteen pictures differ by body kind
// (car, van, truck) and colour.
QImage vehicle(int index, int size)
{
    static const QColor colours[6] = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0x60, 0xD0), QColor(0x20, 0xA0, 0x30),
                                      QColor(0xE0, 0xA0, 0x10), QColor(0x60, 0x60, 0x60), QColor(0x90, 0x30, 0xB0)};
    const QColor body = colours[index % 6];
    const int kind = index / 6;  // 0 car, 1 van, 2 truck
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are laid out on the 16-pixel grid; a larger picture is
    // the same drawing scaled.
    p.scale(size / double(kSize), size / double(kSize));
    p.setPen(QPen(body.darker(160), 1));
    p.setBrush(body);
    QPainterPath path;
    switch (kind) {
    case 0:  // car: low body with a cabin in the middle
        path.moveTo(1.5, 11.5);
        path.lineTo(1.5, 8.5);
        path.lineTo(4.5, 8.5);
        path.lineTo(6.5, 5.5);
        path.lineTo(10.5, 5.5);
        path.lineTo(12.5, 8.5);
        path.lineTo(14.5, 8.5);
        path.lineTo(14.5, 11.5);
        break;
    case 1:  // van: one tall box with a sloped front
        path.moveTo(1.5, 11.5);
        path.lineTo(1.5, 4.5);
        path.lineTo(11.5, 4.5);
        path.lineTo(14.5, 8.5);
        path.lineTo(14.5, 11.5);
        break;
    default:  // truck: a cargo box and a cab
        path.moveTo(1.5, 11.5);
        path.lineTo(1.5, 3.5);
        path.lineTo(10.5, 3.5);
        path.lineTo(10.5, 6.5);
        path.lineTo(13.5, 6.5);
        path.lineTo(14.5, 8.5);
        path.lineTo(14.5, 11.5);
        break;
    }
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QRectF(3, 10, 3.5, 3.5));
    p.drawEllipse(QRectF(10, 10, 3.5, 3.5));
    return img;
}

QImage folder()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC8, 0x40));
    QPainterPath path;
    path.moveTo(1.5, 13.5);
    path.lineTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
    return img;
}

}  // namespace

QImage objectPictureImage(int index)
{
    if (index < 0 || index > kGroupPicture)
        return {};
    return index == kGroupPicture ? folder() : vehicle(index, kSize);
}

QImage objectPictureLarge(int index)
{
    if (index < 0 || index >= kObjectPictureCount)
        return {};
    return vehicle(index, kLargePictureSize);
}

QIcon objectTreePicture(int index)
{
    static QHash<int, QIcon> cache;
    const auto it = cache.constFind(index);
    if (it != cache.cend())
        return *it;
    const QImage img = objectPictureImage(index);
    const QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    cache.insert(index, icon);
    return icon;
}

}  // namespace corvane
