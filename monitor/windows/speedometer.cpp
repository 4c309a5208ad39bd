/*
 * Paints a round dial from the last reading it was given. setReading stores the three values and
 * asks for a repaint; paintEvent then works out the scale step from the maximum and sends both the
 * marks and the needle through angleOf, so they share one geometry.
 */
#include "monitor/windows/speedometer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

// The dial runs clockwise from 225 degrees (lower left) to -45 (lower right).
constexpr double kStartDeg = 225.0;
constexpr double kSweepDeg = 270.0;

// Gives radians counter-clockwise from the right, as cos and sin expect: half scale is 225 - 135 =
// 90 degrees, straight up. The clamp stops the needle at an end of the scale when the value lies
// outside it.
double angleOf(double fraction)
{
    return (kStartDeg - kSweepDeg * std::clamp(fraction, 0.0, 1.0)) * std::numbers::pi / 180.0;
}

// A step of the scale that gives about ten major marks.
int majorStep(int maximum)
{
    const int steps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000};
    // Integer division finds the first step with at most ten full intervals: for 200, a step of 10
    // gives 20 and a step of 20 gives 10, so 20 is taken.
    for (int s : steps)
        if (maximum / s <= 10)
            return s;
    return std::max(1, maximum / 10);
}

}  // namespace

Speedometer::Speedometer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("speedometer"));
    setFixedSize(180, 180);
}

void Speedometer::setReading(int maximum, int value, const QString& unit)
{
    maximum_ = maximum;
    value_ = value;
    unit_ = unit;
    update();
}

QString Speedometer::valueText() const
{
    // The width is a minimum: 85 gives "0085", 12345 keeps its five digits. Unlike the needle, the
    // text is not limited to the maximum.
    return QStringLiteral("%1").arg(value_, 4, 10, QLatin1Char('0'));
}

void Speedometer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0 - 4;
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawEllipse(c, r, r);

    // The scale: minor marks every fifth of a major step, numbers at the majors.
    const int maximum = std::max(1, maximum_);
    const int major = majorStep(maximum);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    p.setFont(font);
    // A major step of 1 or 2 has a fifth of 0, which would never end the loop, hence at least 1.
    // For a maximum of 200 the marks come every 4 units.
    for (int v = 0; v <= maximum; v += std::max(1, major / 5)) {
        const bool isMajor = v % major == 0;
        const double a = angleOf(double(v) / maximum);
        // The sine is negated because y grows downwards on the screen.
        const QPointF dir(std::cos(a), -std::sin(a));
        p.setPen(QPen(Qt::white, isMajor ? 2 : 1));
        p.drawLine(c + dir * (r - (isMajor ? 12 : 7)), c + dir * (r - 3));
        if (isMajor) {
            const QPointF at = c + dir * (r - 22);
            p.drawText(QRectF(at.x() - 15, at.y() - 6, 30, 12), Qt::AlignCenter, QString::number(v));
        }
    }
    p.setPen(Qt::green);
    p.drawText(QRectF(c.x() - 30, c.y() + 22, 60, 14), Qt::AlignCenter, valueText());
    p.drawText(QRectF(c.x() - 30, c.y() + 36, 60, 14), Qt::AlignCenter, unit_);

    // The needle.
    const double a = angleOf(double(value_) / maximum);
    const QPointF dir(std::cos(a), -std::sin(a));
    // The direction turned by a right angle; it gives the needle its width at the hub.
    const QPointF side(-dir.y(), dir.x());
    QPainterPath needle;
    needle.moveTo(c + dir * (r - 14));
    needle.lineTo(c + side * 4);
    needle.lineTo(c - dir * 10);
    needle.lineTo(c - side * 4);
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x30, 0x20));
    p.drawPath(needle);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawEllipse(c, 6, 6);
}

}  // namespace corvane
