/*
 * Draws the fuel dial from the last reading it was given. setReading stores the reading and asks
 * for a repaint, and paintEvent works out everything else from it and the current widget size.
 */
#include "analysis/windows/fuel_gauge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane {

FuelGauge::FuelGauge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FuelLevel"));
    setMinimumSize(100, 80);
}

void FuelGauge::setReading(const FuelGaugeReading& reading)
{
    m_reading = reading;
    update();
}

void FuelGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    // The height counts 1.6 times because only the upper part of the circle is used; in a 300 x
    // 100 widget the area is 288 x 88 and the side 140.8.
    const double side = std::min(area.width(), area.height() * 1.6);
    const QRectF dial(area.center().x() - side / 2, area.top(), side, side);
    const QPointF centre = dial.center();
    const double radius = side / 2;

    // The scale: 210 degrees from the left (empty) to the right (full).
    constexpr double kStart = 195.0;
    // Negative, since Qt counts angles counter-clockwise and the scale runs clockwise.
    constexpr double kSpan = -210.0;
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    p.drawArc(dial.adjusted(4, 4, -4, -4), int(kStart * 16), int(kSpan * 16));
    const int ticks = 8;
    for (int i = 0; i <= ticks; ++i) {
        const double a = (kStart + kSpan * i / ticks) * M_PI / 180.0;
        // The sine is negated because y grows downwards.
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * (radius - 4), centre + dir * (radius - (i % 2 ? 9 : 14)));
    }

    // At least 1, so an unset capacity cannot divide by zero.
    const double maximum = std::max(1, m_reading.maximum);
    // A level of 30 out of 120 gives 0.25, an angle of 142.5 degrees.
    const double share = std::clamp(m_reading.level / maximum, 0.0, 1.0);
    const double a = (kStart + kSpan * share) * M_PI / 180.0;
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(std::cos(a), -std::sin(a)) * (radius - 12));

    p.setPen(palette().color(QPalette::WindowText));
    const QRectF textBox(dial.left(), centre.y() + 4, dial.width(), area.bottom() - centre.y() - 4);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, m_reading.text);
    p.drawText(QRectF(dial.left(), dial.top(), dial.width(), radius * 0.9), Qt::AlignCenter,
               QString::number(m_reading.level));
}

}  // namespace corvane
