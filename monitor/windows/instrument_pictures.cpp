/*
 * Paints the digits, the odometer background and the satellite symbols of the instruments panel in
 * code. Each accessor builds its own pictures on its first call and keeps them in a static, so the
 * references it returns stay valid until the program ends.
 */
#include "monitor/windows/instrument_pictures.h"

#include <QFont>
#include <QPainter>

#include <array>

namespace corvane {

namespace {

QImage digitPicture(int digit, bool white)
{
    QImage img(12, 12, QImage::Format_ARGB32);
    // The field contrasts with the digit: dark under a white one, light under a black one.
    img.fill(white ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&img);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(white ? Qt::white : Qt::black);
    p.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString::number(digit));
    return img;
}

QImage symbol(const QString& text, bool lit)
{
    QImage img(30, 16, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(lit ? QColor(0x20, 0xE0, 0x20) : QColor(0x30, 0x40, 0x30));
    p.setPen(Qt::NoPen);
    // The 8-pixel lamp is centred in the height of 16, with 4 pixels above and below; the text
    // starts at x 10, just right of it.
    p.drawEllipse(QRect(1, 4, 8, 8));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(lit ? QColor(0x20, 0xE0, 0x20) : QColor(0x50, 0x60, 0x50));
    p.drawText(QRect(10, 0, 20, 16), Qt::AlignVCenter | Qt::AlignLeft, text);
    return img;
}

}  // namespace

const QImage& odometerDigit(int digit, bool white)
{
    static const auto pictures = [] {
        std::array<std::array<QImage, 10>, 2> out;
        for (int d = 0; d < 10; ++d) {
            out[0][size_t(d)] = digitPicture(d, false);
            out[1][size_t(d)] = digitPicture(d, true);
        }
        return out;
    }();
    // The first index is the colour, 0 black and 1 white. A digit out of range is limited, so 12
    // shows as 9 and -3 as 0.
    return pictures[white ? 1 : 0][size_t(std::clamp(digit, 0, 9))];
}

const QImage& odometerBackground()
{
    static const QImage picture = [] {
        QImage img(74, 14, QImage::Format_ARGB32);
        img.fill(QColor(0x60, 0x60, 0x60));
        QPainter p(&img);
        // The light field for the last digit has the colour of the black digits' background. It
        // starts at 61, after a 1-pixel edge and room for five digits of 12 pixels, and leaves 1
        // pixel at the right: 61 + 12 + 1 = 74.
        p.fillRect(QRect(61, 1, 12, 12), QColor(0xF0, 0xF0, 0xF0));
        return img;
    }();
    return picture;
}

const QImage& glonassSymbol(bool lit)
{
    static const QImage pictures[2] = {symbol(QStringLiteral("GLN"), false), symbol(QStringLiteral("GLN"), true)};
    return pictures[lit ? 1 : 0];
}

const QImage& gpsSymbol(bool lit)
{
    static const QImage pictures[2] = {symbol(QStringLiteral("GPS"), false), symbol(QStringLiteral("GPS"), true)};
    return pictures[lit ? 1 : 0];
}

}  // namespace corvane
