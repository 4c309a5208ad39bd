/*
 * Draws small pictures in code and keeps them for the life of the program. A public getter passes
 * its set and number to pick, which wraps the number, draws the picture on the first request and
 * returns a reference to the stored image. One mutex guards the sets, so getters may be called
 * from several threads. The text helper at the end stands apart from this store and works on the
 * caller's painter.
 */
#include "monitor/windows/lamp_pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace corvane {
namespace {

// A sphere with meridians turned by `turn` (0..1) of a full turn.
QImage sphere(QSize size, int diameter, double turn)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ball((size.width() - diameter) / 2.0, (size.height() - diameter) / 2.0, diameter, diameter);
    QRadialGradient sea(ball.center() - QPointF(diameter / 6.0, diameter / 6.0), diameter / 1.6);
    sea.setColorAt(0, QColor(110, 170, 255));
    sea.setColorAt(1, QColor(10, 50, 140));
    p.setBrush(sea);
    p.setPen(QPen(QColor(200, 220, 255), 1));
    p.drawEllipse(ball);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(180, 230, 180, 200), std::max(1.0, diameter / 60.0)));
    for (int m = 0; m < 6; ++m) {
        // Six meridians lie a sixth of a turn apart, each an ellipse whose half-width follows the
        // cosine of its phase: full at 0, a line at 0.5. A sixth of a turn gives the same set of
        // lines, so with 54 pictures the pattern repeats every 9.
        const double phase = std::fmod(turn + m / 6.0, 1.0);
        // The value is negative past phase 0.5; drawEllipse normalises the rectangle, so the same
        // ellipse shape results.
        const double w = std::cos(phase * M_PI) * diameter / 2.0;
        p.drawEllipse(QRectF(ball.center().x() - w, ball.top(), 2 * w, diameter));
    }
    for (int k = 1; k < 4; ++k) {
        const double y = ball.top() + diameter * k / 4.0;
        // Half the chord of the circle at this height: for a diameter of 140 and k = 1 the line is
        // 35 from the centre, giving sqrt(4900 - 1225), about 60.6. The max keeps a rounding error
        // from reaching sqrt as a negative number.
        const double half = std::sqrt(std::max(0.0, diameter * diameter / 4.0 - std::pow(y - ball.center().y(), 2)));
        p.drawLine(QPointF(ball.center().x() - half, y), QPointF(ball.center().x() + half, y));
    }
    return img;
}

QImage lampPicture(int size, int frame)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Frames 0 to 3 give a green part of 120, 165, 210 and 255, so the lamp goes from orange to
    // yellow; the min below keeps larger values valid.
    const int light = 120 + 45 * frame;
    p.setBrush(QColor(255, std::min(255, light), 0));
    // A width of 0 is Qt's cosmetic pen, one device pixel wide, not an absent outline.
    p.setPen(QPen(QColor(120, 0, 0), size >= 8 ? 1 : 0));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return img;
}

QImage halvornPicture(int frame)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius runs from 4 to 7 over the four frames, which with the one-pixel pen still fits
    // the 16-pixel picture.
    const int r = 4 + frame;
    p.setBrush(QColor(255, 0, 0, 90 + 40 * frame));
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.drawEllipse(QPointF(8, 8), r, r);
    return img;
}

QImage carPicture(int set, int k)
{
    static const QColor bodies[LampPictures::kCarSets] = {QColor(30, 110, 220), QColor(220, 60, 40),
                                                         QColor(40, 160, 60), QColor(230, 170, 20)};
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Pictures 0 to 3 of a set have a halo growing from radius 10 to 19 and becoming more opaque;
    // pictures 4 and 5 show the bare car.
    if (k < 4) {
        p.setBrush(QColor(255, 255, 255, 40 + 30 * k));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(24, 24), 10 + 3 * k, 10 + 3 * k);
    }
    p.setBrush(bodies[set % LampPictures::kCarSets]);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRoundedRect(QRectF(14, 18, 20, 12), 3, 3);
    p.drawRoundedRect(QRectF(18, 13, 12, 7), 2, 2);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(19, 31), 3, 3);
    p.drawEllipse(QPointF(29, 31), 3, 3);
    return img;
}

QImage flagPicture(int frame)
{
    QImage img(20, 18, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(2, 1), QPointF(2, 17));
    QPainterPath cloth;
    // Frames 0 to 3 give -1.8, -0.6, 0.6 and 1.8, so the bend changes sign halfway through the
    // set.
    const double wave = (frame - 1.5) * 1.2;
    cloth.moveTo(2.5, 1.5);
    cloth.cubicTo(7, 1.5 - wave, 12, 1.5 + wave, 17, 1.5);
    cloth.lineTo(17, 9);
    // The lower edge runs from right to left, so its control points come in reverse order to keep
    // it parallel to the upper edge.
    cloth.cubicTo(12, 9 + wave, 7, 9 - wave, 2.5, 9);
    cloth.closeSubpath();
    p.setBrush(QColor(230, 30, 30));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.drawPath(cloth);
    return img;
}

QImage linkPicture(bool bright)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(bright ? QColor(255, 40, 40) : QColor(150, 0, 0));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(QPointF(16, 9), QPointF(16, 18));
    p.drawPoint(QPointF(16, 23));
    return img;
}

}  // namespace

const LampPictures& LampPictures::instance()
{
    static const LampPictures pictures;
    return pictures;
}

LampPictures::LampPictures()
{
    // The parameter is a plain function pointer, so the lambdas passed below must not capture
    // anything. Both vectors get their full size here and are never resized, which keeps
    // references to their elements valid.
    const auto set = [](int count, QImage (*draw)(int)) {
        Set s;
        s.count = count;
        s.draw = draw;
        s.drawn.resize(std::size_t(count));
        s.ready.assign(std::size_t(count), false);
        return s;
    };
    globe_ = set(54, [](int i) { return sphere(QSize(200, 163), 140, i / 54.0); });
    earth_ = set(11, [](int i) { return sphere(QSize(36, 36), 32, i / 11.0); });
    lamps_ = set(4, [](int i) { return lampPicture(8, i); });
    lamps2_ = set(4, [](int i) { return lampPicture(4, i); });
    halvorn_ = set(4, halvornPicture);
    flags_ = set(4, flagPicture);
    // The number holds both parts: 13 is set 2, picture 1.
    cars_ = set(kCarSets * 6, [](int i) { return carPicture(i / 6, i % 6); });
    links_ = set(2, [](int i) { return linkPicture(i == 1); });
}

const QImage& LampPictures::pick(const Set& set, int index) const
{
    const int n = set.count;
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: with n = 4, -1 becomes 3 and 5 becomes 1.
    const int i = ((index % n) + n) % n;
    // The lock covers the drawing too, so a picture is drawn once even if two threads ask
    // together. After it is marked ready it is not written again, and the reference can be read
    // without the lock.
    std::lock_guard lock(mutex_);
    if (!set.ready[std::size_t(i)]) {
        set.drawn[std::size_t(i)] = set.draw(i);
        set.ready[std::size_t(i)] = true;
    }
    return set.drawn[std::size_t(i)];
}

const QImage& LampPictures::globe(int frame) const { return pick(globe_, frame); }
const QImage& LampPictures::earth(int frame) const { return pick(earth_, frame); }
const QImage& LampPictures::lamp(int frame, bool small) const { return pick(small ? lamps2_ : lamps_, frame); }
const QImage& LampPictures::halvorn(int frame) const { return pick(halvorn_, frame); }
const QImage& LampPictures::car(int picture) const { return pick(cars_, picture); }
const QImage& LampPictures::flag(int frame) const { return pick(flags_, frame); }

const QImage& LampPictures::linkLamp(int picture) const
{
    // Picture 19 is the dark lamp and 20 the bright one. Other numbers do not wrap as elsewhere
    // but give the null image.
    if (picture == 19 || picture == 20)
        return pick(links_, picture - 19);
    return none_;
}

void drawOutlinedText(QPainter& painter, int x, int y, const QString& text)
{
    // drawText with a point expects the baseline, so the ascent of the painter's current font
    // turns the top edge into it. The caller must set the font first.
    const int baseline = y + QFontMetrics(painter.font()).ascent();
    painter.setPen(QColor(0, 0, 0));
    const QPoint offsets[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // The text is drawn in black at the eight neighbouring pixels, then in green on top; the order
    // matters, and the painter keeps the green pen afterwards.
    for (const QPoint& o : offsets)
        painter.drawText(x + o.x(), baseline + o.y(), text);
    painter.setPen(QColor::fromRgba(0xFF00FF00));
    painter.drawText(x, baseline, text);
}

}  // namespace corvane
