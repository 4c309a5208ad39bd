#include "shell/drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "shell/numtext.h"

namespace corvane {
namespace {

// Palette colours standing for the system colour indexes 0..30.
QColor systemColour(int index)
{
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 0:  // scroll bar
    case 1:  // desktop
    case 4:  // menu
    case 10:  // active border
    case 11:  // inactive border
    case 30:  // menu bar
        return p.color(QPalette::Window);
    case 2:  // active caption
    case 13:  // highlight
    case 27:  // active caption gradient
    case 29:  // menu highlight
        return p.color(QPalette::Highlight);
    case 3:  // inactive caption
    case 12:  // application workspace
    case 28:  // inactive caption gradient
        return p.color(QPalette::Mid);
    case 5:  // window
        return p.color(QPalette::Base);
    case 6:  // window frame
    case 21:  // 3D dark shadow
        return p.color(QPalette::Shadow);
    case 7:  // menu text
    case 19:  // inactive caption text
        return p.color(QPalette::WindowText);
    case 8:  // window text
        return p.color(QPalette::Text);
    case 9:  // caption text
    case 14:  // highlighted text
        return p.color(QPalette::HighlightedText);
    case 15:  // button face
        return p.color(QPalette::Button);
    case 16:  // button shadow
        return p.color(QPalette::Dark);
    case 17:  // grey text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18:  // button text
        return p.color(QPalette::ButtonText);
    case 20:  // button highlight
        return p.color(QPalette::Light);
    case 22:  // 3D light
        return p.color(QPalette::Midlight);
    case 23:  // tooltip text
        return p.color(QPalette::ToolTipText);
    case 24:  // tooltip background
        return p.color(QPalette::ToolTipBase);
    case 26:  // hot-tracked item
        return p.color(QPalette::Link);
    default:
        return QColor(Qt::black);
    }
}

}  // namespace

QColor bgrToColor(quint32 bgr)
{
    if ((bgr & 0xFF000000u) == 0x80000000u)
        return systemColour(static_cast<int>(bgr & 0xFF));
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

quint32 colorToBgr(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8)
           | (static_cast<quint32>(c.blue()) << 16);
}

void draw_pic(QImage& image, quint32 colourBgr)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setPen(QPen(bgrToColor(colourBgr), 3, Qt::SolidLine));
    for (int y = 0; y <= image.height(); ++y)
        painter.drawLine(0, y, image.width(), y);
}

void DrawGradient(QPainter& canvas, const QRect& rect, const QVector<QColor>& colours,
                  bool horizontal)
{
    if (colours.size() < 2)
        throw GradientError("Es mussen mindestens zwei Farben angegeben werden.");
    const int n = static_cast<int>(colours.size()) - 1;
    const int size = horizontal ? rect.width() : rect.height();
    QVector<QColor> rgb;
    rgb.reserve(colours.size());
    for (const QColor& c : colours)
        rgb.append(c.toRgb());

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const qint64 seg = Round(static_cast<double>(size) / n);
    for (int i = 0; i < n; ++i) {
        const qint64 len = i == n - 1 ? size - i * seg - 1 : seg;
        const QColor& from = rgb[i];
        const QColor& to = rgb[i + 1];
        for (qint64 r = 0; r <= len; ++r) {
            const qint64 o = i * seg + r;
            if (o < 0 || o >= size)
                continue;  // a segment longer than what is left of the rect
            // A segment of a single line has no length to divide: it takes
            // its end colour.
            const double t = len == 0 ? 1.0 : static_cast<double>(r) / len;
            const QColor c(static_cast<int>(Trunc(from.red() + (to.red() - from.red()) * t)),
                           static_cast<int>(Trunc(from.green() + (to.green() - from.green()) * t)),
                           static_cast<int>(Trunc(from.blue() + (to.blue() - from.blue()) * t)));
            canvas.setPen(QPen(c, 1, Qt::SolidLine));
            const int at = static_cast<int>(o);
            if (horizontal)
                canvas.drawLine(rect.left() + at, rect.top(), rect.left() + at, rect.bottom());
            else
                canvas.drawLine(rect.left(), rect.top() + at, rect.right(), rect.top() + at);
        }
    }
    canvas.restore();
}

}  // namespace corvane
