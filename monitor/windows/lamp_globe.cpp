/*
 * Paints a waiting picture: the globe for the tick's current frame, centred on black, with two
 * outlined lines of text. The widget keeps only a reference to the tick, which must outlive it,
 * and reads the frame anew at each paint.
 */
#include "monitor/windows/lamp_globe.h"

#include "monitor/lamp_tick.h"
#include "monitor/windows/lamp_pictures.h"
#include "shell/language.h"

#include <QPainter>

#include <cmath>

namespace corvane {
namespace {

constexpr int kWorkingText = 1536;  // "Идет обработка данных."
constexpr int kWaitText = 1541;     // "Пожалуйста, подождите!!!"

// In the default rounding mode halves go to the even number: 81.5 gives 82, and 80.5 gives 80.
int roundHalf(double x)
{
    return int(std::nearbyint(x));
}

}  // namespace

LampGlobe::LampGlobe(const LampTick& tick, QWidget* parent) : QWidget(parent), tick_(tick)
{
    setObjectName(QStringLiteral("imGlobus"));
    setFixedSize(200, 163);
}

void LampGlobe::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGlobe(painter);
}

void LampGlobe::paintGlobe(QPainter& p) const
{
    p.fillRect(rect(), Qt::black);
    const QImage& globe = LampPictures::instance().globe(tick_.frame().globeFrame);
    // Both halves are rounded before subtracting, so a 200 x 163 globe in a widget of that size
    // lands exactly at (0, 0).
    const int left = roundHalf(width() / 2.0) - roundHalf(globe.width() / 2.0);
    const int top = roundHalf(height() / 2.0) - roundHalf(globe.height() / 2.0);
    p.drawImage(left, top, globe);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    p.setFont(font);
    drawOutlinedText(p, 36, 10, restr(kWorkingText));
    drawOutlinedText(p, 30, height() - 20, restr(kWaitText));
}

}  // namespace corvane
