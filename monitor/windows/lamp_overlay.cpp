/*
 * Draws the tick's current frame over the map as a transparent child widget. Positions go through
 * the projection at each paint, so the overlay stores no pixels and an update is enough after the
 * map moves. Later steps paint over earlier ones: link lamp, processing box, event marks, checked
 * marks, car, flags and figure. The tick is held by reference and must outlive the overlay, while
 * the projection is owned.
 */
#include "monitor/windows/lamp_overlay.h"

#include "monitor/windows/lamp_pictures.h"
#include "shell/language.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace corvane {
namespace {

constexpr int kProcessingText = 186;  // "Обработка:"

}  // namespace

LampOverlay::LampOverlay(const LampTick& tick, std::unique_ptr<ViewProjection> projection, QWidget* mapView)
    : QWidget(mapView), tick_(tick), projection_(std::move(projection))
{
    setObjectName(QStringLiteral("lampOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (mapView) {
        setGeometry(mapView->rect());
        // The layout of the view does not manage this child, so the filter is what keeps its size
        // equal to the view's.
        mapView->installEventFilter(this);
    }
    raise();
}

bool LampOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed; the base filter returns false, so the view still handles its
    // own events.
    return QWidget::eventFilter(watched, event);
}

void LampOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void LampOverlay::paintFrame(QPainter& p) const
{
    const LampFrame& f = tick_.frame();
    const LampPictures& pics = LampPictures::instance();
    const int w = width();
    const int h = height();
    // Without a projection, positions fall at (0, 0) instead of dereferencing null.
    const auto at = [this](const GeoPoint& g) { return projection_ ? projection_->screenPoint(g) : QPointF(); };
    // The test takes a picture's top-left corner, with lo as the slack beyond the left and top
    // edges. The comparisons are strict: with lo = -3, a corner at x = -3 is skipped and one at -2
    // is drawn.
    const auto inside = [w, h](double x, double y, double lo) { return x > lo && y > lo && x < w && y < h; };

    if (f.linkPicture)
        p.drawImage(0, 0, pics.linkLamp(f.linkPicture));

    if (f.processing) {
        const QRect& b = f.processingBox;
        // A one-pixel outline covers one pixel more than the rectangle's size, so a box 100 wide
        // is drawn as 99 to stay within its 100 pixels.
        const QRectF box(b.left(), b.top(), b.width() - 1, b.height() - 1);
        p.fillRect(box, QColor::fromRgba(0x7F007F00));
        p.setPen(QPen(QColor::fromRgba(0x7F00FF00), 1));
        p.drawRect(box);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(10);
        p.setFont(font);
        drawOutlinedText(p, b.left() + 50, b.top() + 8, restr(kProcessingText));
        drawOutlinedText(p, b.left() + 50, b.top() + 22, f.processingText);
        p.drawImage(b.left() + 5, b.top() + 2, pics.earth(f.earthFrame));
    }

    for (const GeoPoint& g : f.halvornMarks) {
        const QPointF s = at(g);
        // The 16 x 16 picture is centred by taking 8 off both coordinates, so a mark at x = 5 is
        // dropped and one at x = 6 still shows.
        if (inside(s.x() - 8, s.y() - 8, -3))
            p.drawImage(QPointF(s.x() - 8, s.y() - 8), pics.halvorn(f.lampFrame));
    }

    for (const GeoPoint& g : f.checkedMarks) {
        const QPointF s = at(g);
        // Half the picture's side is subtracted in both cases: 4 for the 8 x 8 lamp, 2 for the 4 x
        // 4 one, which also has less slack at the edge.
        if (!f.smallMarks) {
            if (inside(s.x() - 4, s.y() - 4, -3))
                p.drawImage(QPointF(s.x() - 4, s.y() - 4), pics.lamp(f.lampFrame, false));
        } else if (inside(s.x() - 2, s.y() - 2, -1)) {
            p.drawImage(QPointF(s.x() - 2, s.y() - 2), pics.lamp(f.lampFrame, true));
        }
    }

    if (f.car) {
        const QPointF s = at(f.carPosition);
        // The centre is rounded to whole pixels before 24, half of the 48-pixel sprite, is taken
        // off, so the sprite is not resampled between pixels.
        p.drawImage(int(std::nearbyint(s.x())) - 24, int(std::nearbyint(s.y())) - 24, pics.car(f.carPicture));
    }

    for (const GeoPoint& g : f.flags) {
        const QPointF s = at(g);
        // The pole is drawn at x = 2 in the flag picture, so this offset puts it on the marked
        // point.
        p.drawImage(QPointF(s.x() - 2, s.y() - 15), pics.flag(f.flagFrame));
    }

    // The emptiness test also protects line.first() below, which needs at least one point.
    if (f.figure && !f.figureShape.points.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const QColor colour = QColor::fromRgba(f.figureColour);
        QPolygonF line;
        for (const GeoPoint& g : f.figureShape.points)
            line << at(g);
        switch (f.figureShape.kind) {
        case 1:
            p.setPen(QPen(colour, 1, Qt::DotLine));
            // Kind 1 uses only the first point, as the centre of a 16 x 16 square.
            p.drawRect(QRectF(line.first().x() - 8, line.first().y() - 8, 16, 16));
            break;
        case 2:
            p.setPen(QPen(colour, 2, Qt::DotLine));
            p.drawPolyline(line);
            break;
        case 3:
            p.setPen(QPen(colour, 2, Qt::DotLine));
            // Unlike the polyline of kind 2, the polygon joins its last point to the first.
            p.drawPolygon(line);
            break;
        default:
            break;
        }
    }
}

}  // namespace corvane
