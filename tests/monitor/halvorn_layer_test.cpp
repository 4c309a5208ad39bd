// The security program's map layer: the caption texts, the caption box
// measured with the font drawn, objects without captions, and the pick of
// the event under a click.
#include <gtest/gtest.h>

#include "map/projection.h"
#include "monitor/halvorn_layer.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

constexpr QRgb kWhite = 0xFFFFFFFF;
// Differs from kWhite only in the lowest byte, so a caption box can be told from the empty
// background only by exact pixel comparison.
constexpr QRgb kCaption = 0xFFFFFFE1;

QImage icon(QRgb colour)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// The coordinates 55.75 and 37.5 are exact in float, so widening them to double gives the same map
// point as the double literals passed to calc_xy.
HalvornEventRow event84()
{
    HalvornEventRow e;
    e.id = 1;
    e.time = EncodeDate(2026, 7, 1) + EncodeTime(10, 0, 0, 0);
    e.code = 84;
    e.object = 7;
    e.partition = 1;
    e.lat = 55.75f;
    e.lon = 37.5f;
    e.name = QStringLiteral("Склад");
    e.address = QStringLiteral("Ленина 1");
    return e;
}

QList<HalvornEventName> names()
{
    return halvornEventNames([](int n) { return restr(n); });
}

// Counts exact matches, alpha included. A pixel blended by antialiasing does not add to the total.
int count(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(HalvornLayer, CaptionsReadAsTheOperatorSeesThem)
{
    // The third argument is a zone offset in days that is taken away from the stored time: 0
    // leaves 10:00:00, while -3.0 / 24 turns it into 13:00:00.
    const QString text = halvornEventCaption(event84(), names(), 0, false);
    EXPECT_EQ(text, QStringLiteral("01-07-2026 10:00:00Сообщение от Halvorn: объект7/1, код:84 (Скрытая тревога). "
                                   "Склад. Ленина 1"));
    HalvornEventRow unknown = event84();
    // Code 300 has no entry in the name list, so the caption goes from the code straight on to the
    // object's name, without parentheses.
    unknown.code = 300;
    EXPECT_TRUE(halvornEventCaption(unknown, names(), 0, false).contains(QStringLiteral(", код:300. Склад")));
    // Three hours east of Greenwich: the local time.
    EXPECT_TRUE(halvornEventCaption(event84(), names(), -3.0 / 24, false).startsWith(QStringLiteral("01-07-2026 13:00:00")));
    HalvornObjectRow o;
    o.object = 5;
    o.partition = 2;
    o.name = QStringLiteral("б");
    o.address = QStringLiteral("а");
    EXPECT_EQ(halvornObjectCaption(o), QStringLiteral("Объект Halvorn:5/2. б. а"));
}

TEST(HalvornLayer, TheCaptionBoxIsMeasuredWithTheFontDrawn)
{
    QImage img(600, 80, QImage::Format_ARGB32);
    img.fill(kWhite);
    const QString text = QStringLiteral("Объект Halvorn:5/2. Склад. Ленина 1");
    {
        // The painter lives in its own scope so that it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        print_fix_text(p, 10, 10, icon(0xFF0000FF), text);
    }
    // The metrics are taken for the image itself, so they use its resolution as the painter does.
    // With a text 200.3 pixels wide, w is 201 + 26 = 227 and the outline stands in column 10 + 227
    // + 14 = 251.
    const int w = int(std::ceil(QFontMetricsF(halvornCaptionFont(), &img).horizontalAdvance(text))) + 26;
    const int right = 10 + w + 14;  // the outline's column
    EXPECT_EQ(img.pixel(right - 1, 45), kCaption);
    EXPECT_EQ(img.pixel(right, 45), 0xFF000000u);
    EXPECT_EQ(img.pixel(right + 1, 45), kWhite);
    EXPECT_EQ(img.pixel(10 + 8 + 4, 10 + 18 + 4), 0xFF0000FFu);  // the icon
    // Some of the text is drawn in black inside the box.
    int dark = 0;
    for (int x = 10 + 24; x < right - 2; ++x)
        for (int y = 10 + 20; y < 10 + 38; ++y)
            dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

TEST(HalvornLayer, ShowAllWithoutLabelsDrawsOnlyTheObjectIcons)
{
    HalvornMapData data;
    data.names = names();
    data.events = {event84()};
    HalvornObjectRow o;
    o.object = 7;
    o.partition = 1;
    o.lat = 55.75f;
    o.lon = 37.5f;
    data.objects = {o};
    Settings settings;
    Session session;
    int zoom = 10;
    HalvornLayer layer(data, settings, session, zoom, {icon(0xFF00FF00), icon(0xFFFF0000)});
    WorldPixel at;
    ASSERT_TRUE(calc_xy(37.5, 55.75, zoom, settings.baseMapType, at));
    // Shifts the view so that the shared point of object and event falls on pixel (100, 100) of
    // the drawn image.
    const qint64 left = at.x - 100, top = at.y - 100;

    // Each call draws on a fresh white image. The layer is built once, so the later changes to
    // settings show that it reads them at drawing time.
    const auto drawn = [&] {
        QImage img(400, 300, QImage::Format_ARGB32);
        img.fill(kWhite);
        QPainter p(&img);
        layer.refresh_objects_halvorn(p, left, top);
        p.end();
        return img;
    };
    // Both off: nothing.
    EXPECT_EQ(count(drawn(), kWhite), 400 * 300);
    settings.halvornShowAll = true;
    QImage img = drawn();
    EXPECT_EQ(count(img, 0xFF00FF00), 16 * 16);  // the object's icon, centred
    // A 16-pixel icon centred on (100, 100) starts at (92, 92), which is its top left pixel.
    EXPECT_EQ(img.pixel(100 - 8, 100 - 8), 0xFF00FF00u);
    EXPECT_EQ(count(img, kCaption), 0);
    EXPECT_EQ(count(img, 0xFFFF0000), 0);
    settings.halvornLabels = true;
    img = drawn();
    EXPECT_GT(count(img, kCaption), 100);
    EXPECT_GT(count(img, 0xFFFF0000), 0);  // the event's caption icon
}

TEST(HalvornLayer, ThePickTakesEventsUnderEightPixels)
{
    const int zoom = 15;
    QList<HalvornEventRow> events = {event84()};
    WorldPixel p;
    ASSERT_TRUE(calc_xy(37.5, double(55.75f), zoom, 0, p));
    ASSERT_TRUE(calc_xy(double(37.5f), double(55.75f), zoom, 0, p));
    struct Case {
        int dx, dy, expected;
    };
    // The limit is a true distance and 8 itself is outside. (5, 5) is about 7.07 away and hits,
    // although its offsets add up to 10; (6, 6) is about 8.49 away and misses, although each
    // offset is below 8. A hit returns the event's index, a miss -1.
    for (const Case& c : {Case{7, 0, 0}, Case{0, -7, 0}, Case{5, 5, 0}, Case{8, 0, -1}, Case{6, 6, -1}, Case{0, 8, -1}})
        EXPECT_EQ(halvornEventAt(events, WorldPixel{p.x + c.dx, p.y + c.dy}, zoom, 0), c.expected)
            << c.dx << "," << c.dy;
}

}  // namespace
}  // namespace corvane
