/*
 * Draws the label and placeholder of a map tile and turns stored colour and dash codes into Qt
 * values. drawTilePlaceholder copies a gradient image that is painted once and kept, then has
 * put_text write the key and the frame; the pen it sets beforehand reaches that frame because
 * put_text restores the painter first. setDash takes its style from calc_dash and, for custom
 * codes, its pattern from dashPattern.
 */
#include "map/map_drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QVector>

#include "shell/drawing.h"

namespace corvane {

namespace {

// Tahoma 7 pt on a 96 dpi screen.
constexpr int kLabelPixelSize = 9;

QFont labelFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kLabelPixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The gradient of the placeholder is the same for every tile: painted once.
const QImage& placeholderBackground()
{
    // The static local is initialised once even when several threads arrive together; later calls
    // share the same image.
    static const QImage image = [] {
        QImage img(kTileSize, kTileSize, QImage::Format_RGB32);
        img.fill(colourFromBgr(kPlaceholderLightBgr));
        QPainter p(&img);
        const QColor light = colourFromBgr(kPlaceholderLightBgr);
        DrawGradient(p, QRect(1, 1, kTileSize - 2, kTileSize - 2),
                     {light, colourFromBgr(kPlaceholderDarkBgr), light}, false);
        return img;
    }();
    return image;
}

}  // namespace

QColor colourFromBgr(quint32 bgr)
{
    // 0x57280C gives red 12, green 40 and blue 87.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void put_text(QPainter& canvas, const QString& text, TextMode mode, int x, int y)
{
    canvas.save();
    const QFont font = labelFont();
    canvas.setFont(font);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    int tx = x;
    int ty = y;
    if (mode == TextMode::Centred) {
        // The cast cuts toward zero: a text 41 pixels wide starts at 128 - 20.5 = 107.5, so at x +
        // 107.
        tx = x + int(128 - width / 2.0);
        ty = y + int(128 - height / 2.0);
    } else if (mode == TextMode::Corner) {
        tx = x + 5;
        ty = y + 5;
    }
    // drawText takes the baseline, not the top of the text, hence the ascent.
    const int baseline = ty + metrics.ascent();
    canvas.setPen(colourFromBgr(kTileLabelBgr));
    static constexpr int kShifts[4][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (const auto& s : kShifts)
        canvas.drawText(tx + s[0], baseline + s[1], text);
    canvas.setPen(Qt::white);
    canvas.drawText(tx, baseline, text);
    canvas.restore();

    if (mode == TextMode::Centred || mode == TextMode::Corner) {
        canvas.save();
        canvas.setBrush(Qt::NoBrush);
        canvas.setRenderHint(QPainter::Antialiasing, false);
        // A one-pixel pen paints one pixel more than the rectangle's width, so 255 covers the full
        // 256 of the tile.
        canvas.drawRect(QRect(x, y, kTileSize - 1, kTileSize - 1));
        canvas.restore();
    }
}

void drawTilePlaceholder(QPainter& canvas, int x, int y, const QString& key)
{
    canvas.drawImage(x, y, placeholderBackground());
    canvas.save();
    canvas.setPen(QPen(colourFromBgr(kTileLabelBgr), 0));
    put_text(canvas, key, TextMode::Centred, x, y);
    canvas.restore();
}

Qt::PenStyle calc_dash(quint8 code)
{
    switch (code) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5:
    case 6:
    case 7: return Qt::CustomDashLine;
    default: return Qt::SolidLine;
    }
}

QList<qreal> dashPattern(quint8 code)
{
    switch (code) {
    case 5: return {9, 3};
    case 6: return {9, 3, 1, 3};
    case 7: return {9, 3, 1, 3, 1, 3};
    default: break;
    }
    const Qt::PenStyle style = calc_dash(code);
    if (style == Qt::SolidLine)
        return {};
    return QPen(style).dashPattern();
}

void setDash(QPen& pen, quint8 code)
{
    const Qt::PenStyle style = calc_dash(code);
    // setDashPattern also switches the pen to the custom style; setStyle alone would leave it
    // without these lengths.
    if (style == Qt::CustomDashLine)
        pen.setDashPattern(dashPattern(code));
    else
        pen.setStyle(style);
}

bool SetBigBitmapSize(QImage& bitmap, int width, int height)
{
    // The old picture is let go before the new one is allocated, so a failure leaves a null
    // bitmap.
    bitmap = QImage();
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;  // No enough memory
    bitmap = std::move(image);
    return true;
}

}  // namespace corvane
