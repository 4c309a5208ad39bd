#include "shell/windows/pin_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane {
namespace {

// A pushpin in a square of `side` pixels: a red head, a grey collar and a
// dark needle, upright or tilted by 45 degrees.
QPixmap pinPixmap(int side, bool upright)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16 x 16 grid.
    p.scale(side / 16.0, side / 16.0);
    p.translate(8, 8);
    if (!upright)
        p.rotate(45);
    p.translate(-8, -8);
    const QColor outline(0x50, 0x50, 0x50);
    // The needle.
    p.setPen(QPen(outline, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 10), QPointF(8, 15.2));
    // The collar.
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(0xB8, 0xB8, 0xB8));
    p.drawRoundedRect(QRectF(4.5, 8.5, 7, 2), 1, 1);
    // The head.
    QPainterPath head;
    head.moveTo(6, 8.5);
    head.lineTo(6.5, 4);
    head.lineTo(9.5, 4);
    head.lineTo(10, 8.5);
    head.closeSubpath();
    head.addEllipse(QRectF(5, 0.8, 6, 4));
    p.setBrush(QColor(0xD0, 0x30, 0x30));
    p.drawPath(head.simplified());
    return pixmap;
}

}  // namespace

QIcon pinIcon()
{
    QIcon icon;
    for (const int side : {16, 32}) {
        icon.addPixmap(pinPixmap(side, false), QIcon::Normal, QIcon::Off);
        icon.addPixmap(pinPixmap(side, true), QIcon::Normal, QIcon::On);
    }
    return icon;
}

}  // namespace corvane
