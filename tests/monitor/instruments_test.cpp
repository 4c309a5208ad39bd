// The instruments panel: the speedometer's scale and value, the odometer's
// digits and the colour of its sixth digit.
#include "monitor/instruments.h"
#include "monitor/windows/instruments_panel.h"
#include "monitor/windows/speedometer.h"

#include <QColor>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(Speedometer, ScaleAndValueFollowTheSelectedObject)
{
    const struct {
        bool selected;
        int maxSpeed;
        int speed;
        int maximum;
        int value;
    } cases[] = {
        {false, 90, 50, 200, 0},   // no object: 200 and 0 whatever the speed
        {true, 120, 80, 120, 80},
        {true, 120, 120, 120, 120},
        {true, 120, 121, 120, 0},  // above the object's maximum
        {true, 120, -3, 120, 0},
    };
    for (const auto& c : cases) {
        const SpeedometerReading r = speedometerReading(c.selected, c.maxSpeed, c.speed);
        EXPECT_EQ(r.maximum, c.maximum) << c.speed;
        EXPECT_EQ(r.value, c.value) << c.speed;
    }
}

TEST(Speedometer, WritesItsValueInFourDigits)
{
    Speedometer s;
    s.setReading(200, 57, QStringLiteral("км/ч"));
    EXPECT_EQ(s.valueText(), QStringLiteral("0057"));
    EXPECT_EQ(s.maximum(), 200);
}

TEST(Odometer, DigitsAndTheSixthDigitsColour)
{
    const struct {
        double km;
        const char* text;
        std::array<int, 6> digits;
        bool sixthWhite;
    } cases[] = {
        {0, "000000", {0, 0, 0, 0, 0, 0}, false},
        {123.4, "001234", {0, 0, 1, 2, 3, 4}, false},
        {12345.6, "12345", {1, 2, 3, 4, 5, 0}, false},
        {99999.9, "99999", {9, 9, 9, 9, 9, 0}, false},
        {100000, "100000", {1, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        const OdometerDigits d = odometerDigits(c.km);
        EXPECT_EQ(d.text, QString::fromLatin1(c.text)) << c.km;
        EXPECT_EQ(d.digits, c.digits) << c.km;
        EXPECT_EQ(d.sixthWhite, c.sixthWhite) << c.km;
    }
}

// The sixth digit's cell: a black digit stands on a light ground, a white
// one on a dark ground.
bool sixthCellIsLight(const InstrumentsPanel& panel)
{
    const QColor ground = panel.odometerPicture().pixelColor(12 * 5 + 1, 1);
    return ground.lightness() > 128;
}

TEST(InstrumentsPanel, DrawsTheOdometerWithTheSixthDigitsColour)
{
    InstrumentsPanel panel;
    InstrumentValues v;
    v.trackLengthKm = 123.4;
    panel.showValues(v);
    EXPECT_TRUE(sixthCellIsLight(panel));
    EXPECT_FALSE(panel.odometerPicture().pixelColor(1, 1).lightness() > 128);  // digit 1 is white
    v.trackLengthKm = 100000;
    panel.showValues(v);
    EXPECT_FALSE(sixthCellIsLight(panel));
    EXPECT_EQ(panel.odometerPicture().size(), QSize(74, 14));
}

TEST(InstrumentsPanel, TheSpeedometerShowsTheReading)
{
    InstrumentsPanel panel;
    InstrumentValues v;
    v.speed = speedometerReading(false, 0, 77);
    panel.showValues(v);
    EXPECT_EQ(panel.speedometer->maximum(), 200);
    EXPECT_EQ(panel.speedometer->value(), 0);
    EXPECT_EQ(panel.speedometer->size(), QSize(180, 180));
}

// The height box shows its caption over its value, both whole, whatever
// font the machine gives for the gauges' 9 px Tahoma: two bands of green
// rows with a dark row between them, and no green on the picture's right
// or bottom edge (a text cut there).
TEST(HeightBox, CaptionAndValueAreTwoWholeLines)
{
    InstrumentsPanel panel;
    for (const int height : {0, 12345, -150}) {
        InstrumentValues v;
        v.height = height;
        panel.showValues(v);
        const QImage& picture = panel.heightPicture();
        const auto green = [&picture](int x, int y) { return qGreen(picture.pixel(x, y)) > 100; };
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < picture.height(); ++y) {
            bool any = false;
            for (int x = 0; x < picture.width(); ++x)
                any = any || green(x, y);
            if (any && !inBand)
                ++bands;
            inBand = any;
        }
        EXPECT_EQ(bands, 2) << "height " << height << " in " << picture.width() << "x" << picture.height();
        for (int y = 0; y < picture.height(); ++y)
            EXPECT_FALSE(green(picture.width() - 1, y)) << "height " << height << ": cut at the right, row " << y;
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_FALSE(green(x, picture.height() - 1)) << "height " << height << ": cut at the bottom, column " << x;
        EXPECT_EQ(panel.imAlt->size(), picture.size());
    }
}

}  // namespace
}  // namespace corvane
