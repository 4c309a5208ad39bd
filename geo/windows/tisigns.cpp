/*
 * Draws numbered road signs in code, and keeps each picture once drawn. sign() checks the group,
 * index and size, looks in the cache, and calls draw() on a miss. The group selects shape and
 * colours from a table; the index decides only the number written inside.
 */
#include "geo/windows/tisigns.h"

#include "geo/bookmark_node.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace corvane {

namespace {

// The shape and colours of a group's signs.
struct GroupStyle {
    enum Shape { Triangle, Circle, BlueCircle, Diamond, Square, Rectangle, BlueSquare, Octagon } shape;
    QColor fill;
    QColor rim;
    QColor text;
};

// The row number is the group number, so the order here must match that of kSignsInGroup.
const GroupStyle kStyles[kSignGroups] = {
    {GroupStyle::Triangle, Qt::white, QColor(0xD0, 0x10, 0x10), Qt::black},     // warning
    {GroupStyle::Diamond, QColor(0xFF, 0xD0, 0x00), Qt::white, Qt::black},      // priority
    {GroupStyle::Circle, Qt::white, QColor(0xD0, 0x10, 0x10), Qt::black},       // prohibition
    {GroupStyle::BlueCircle, QColor(0x10, 0x50, 0xC0), Qt::white, Qt::white},   // mandatory
    {GroupStyle::BlueSquare, QColor(0x10, 0x50, 0xC0), Qt::white, Qt::white},   // special rules
    {GroupStyle::Rectangle, QColor(0x10, 0x50, 0xC0), Qt::white, Qt::white},    // information
    {GroupStyle::Square, Qt::white, QColor(0x10, 0x50, 0xC0), Qt::black},       // service
    {GroupStyle::Octagon, QColor(0xD0, 0x10, 0x10), Qt::white, Qt::white},      // additional
};

QImage draw(int group, int index, int size)
{
    const GroupStyle& st = kStyles[group];
    // Rectangles are wider than high; the larger side is the set's size.
    const bool wide = st.shape == GroupStyle::Rectangle;
    // A rectangle of size 64 is 64 by 48 pixels; the other shapes are square.
    QImage img(size, wide ? size * 3 / 4 : size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = img.width();
    const double h = img.height();
    const double rim = std::max(1.0, size / 10.0);
    p.setPen(QPen(st.rim, rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(st.fill);
    // Half the pen's width falls outside the outline, so the shape is drawn in by that much and
    // half a pixel more. At 64 the rim is 6.4 and the margin 3.7; without it the edge would be cut
    // off.
    const double m = rim / 2 + 0.5;
    switch (st.shape) {
    case GroupStyle::Triangle: {
        QPolygonF t;
        t << QPointF(w / 2, m) << QPointF(w - m, h - m) << QPointF(m, h - m);
        p.drawPolygon(t);
        break;
    }
    case GroupStyle::Diamond: {
        QPolygonF d;
        d << QPointF(w / 2, m) << QPointF(w - m, h / 2) << QPointF(w / 2, h - m) << QPointF(m, h / 2);
        p.drawPolygon(d);
        break;
    }
    case GroupStyle::Circle:
    case GroupStyle::BlueCircle:
        p.drawEllipse(QRectF(m, m, w - 2 * m, h - 2 * m));
        break;
    case GroupStyle::Octagon: {
        QPolygonF o;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right instead
            // of corners.
            const double a = (22.5 + 45 * i) * M_PI / 180;
            o << QPointF(w / 2 + (w / 2 - m) * std::cos(a), h / 2 + (h / 2 - m) * std::sin(a));
        }
        p.drawPolygon(o);
        break;
    }
    default:
        p.drawRoundedRect(QRectF(m, m, w - 2 * m, h - 2 * m), size / 10.0, size / 10.0);
        break;
    }
    // The sign's number (from 1) inside: readable from 32 pixels, a mark at 16.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // At 64 the digits are 25 pixels high, or 20 in the narrower triangle. At 16 a triangle would
    // get 5, so the minimum of 6 applies.
    f.setPixelSize(std::max(6, int(size * (st.shape == GroupStyle::Triangle ? 0.32 : 0.4))));
    p.setFont(f);
    p.setPen(st.text);
    QRectF box(0, 0, w, h);
    if (st.shape == GroupStyle::Triangle)
        box.setTop(h * 0.3);
    p.drawText(box, Qt::AlignCenter, QString::number(index + 1));
    return img;
}

}  // namespace

Tisigns::Tisigns(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("isigns"));
}

// An unknown group counts as empty, so the index check in sign() also rejects a bad group before
// draw() uses it on the table.
int Tisigns::count(int group)
{
    return group >= 0 && group < kSignGroups ? kSignsInGroup[group] : 0;
}

QImage Tisigns::sign(int group, int index, int size) const
{
    if (index < 0 || index >= count(group) || (size != 64 && size != 32 && size != 16))
        return {};
    // Two decimal digits each for index and size: group 2, index 5, size 32 gives 20532. Keys stay
    // distinct while a group has at most 100 signs and sizes stay below 100.
    const int key = (group * 100 + index) * 100 + size;
    auto it = cache_.constFind(key);
    if (it == cache_.constEnd())
        it = cache_.insert(key, draw(group, index, size));
    return it.value();
}

}  // namespace corvane
