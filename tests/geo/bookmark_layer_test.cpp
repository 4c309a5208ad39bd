// The bookmark layer drawn offscreen: the road-sign set by zoom and centred
// on the point, the photo test before the sign test, the display switches
// and the labels.
#include "geo/bookmark_layer.h"
#include "map/projection.h"
#include "shell/settings.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Both colours are fully opaque: drawn unscaled on a transparent picture they keep the exact
// value, alpha included, that countColour compares.
constexpr QRgb kSet16 = 0xFFFF0000;
constexpr QRgb kSet32 = 0xFF0000FF;

// Solid squares: red for the 16-pixel set, blue for the 32-pixel set.
struct SolidSigns : SignPictures {
    // The group and sign numbers are ignored; the size asked for alone decides the colour, which
    // lets a test read from the pixels which set was used.
    QImage sign(int, int, int size) const override
    {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(size == 16 ? kSet16 : kSet32);
        return img;
    }
};

class BookmarkLayerTest : public ::testing::Test {
protected:
    // The starting point is an open panel showing all bookmarks without labels; each test changes
    // just the switches it is about.
    BookmarkLayerTest()
    {
        settings.bookmarksPanelOpen = true;
        settings.showAllBookmarks = true;
        settings.showSelectedBookmarks = false;
        settings.bookmarkLabels = false;
        layer.signs = &signs;
    }

    // Rows go straight into the tree, so no database is needed. A photo is only a flag here, with
    // no picture behind it.
    void add(qint32 id, const QString& name, double lon, double lat, bool checked = false, bool photo = false)
    {
        BookmarkRow r;
        r.id = id;
        r.group = QStringLiteral("g");
        r.name = name;
        r.lon = lon;
        r.lat = lat;
        r.level = 12;
        r.checked = checked;
        r.hasPhoto = photo;
        tree.addRow(r);
    }

    // The picture with the canvas origin chosen so (lon, lat) lands at (200, 150).
    QImage render(double lon, double lat)
    {
        WorldPixel p;
        calc_xy(lon, lat, zoom, settings.baseMapType, p);
        // The origin is kept in members so that at() can place other points on the same picture.
        originX = p.x - 200;
        originY = p.y - 150;
        QImage img(400, 300, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, and drawnNear takes a non-zero alpha for something
        // drawn, so the picture must start out transparent.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        layer.refresh_bookmarks(painter, originX, originY);
        return img;
    }
    // Where a point lies on the last picture.
    QPoint at(double lon, double lat) const
    {
        // Uses the current zoom with the stored origin, so it fits the last picture only as long
        // as zoom has not been changed since render().
        WorldPixel p;
        calc_xy(lon, lat, zoom, settings.baseMapType, p);
        return QPoint(int(p.x - originX), int(p.y - originY));
    }
    static int countColour(const QImage& img, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    // Looks through a square of 2 * reach + 1 pixels a side around c, 9 by 9 for a reach of 4; the
    // part beyond the picture's edge is skipped.
    static bool drawnNear(const QImage& img, QPoint c, int reach)
    {
        for (int y = c.y() - reach; y <= c.y() + reach; ++y)
            for (int x = c.x() - reach; x <= c.x() + reach; ++x)
                if (img.rect().contains(x, y) && qAlpha(img.pixel(x, y)) != 0)
                    return true;
        return false;
    }

    Settings settings;
    BookmarkTree tree;
    int zoom = 16;
    SolidSigns signs;
    // Members are built in the order of declaration, so tree, settings and zoom must stay above
    // the layer made from them. The tests change them later and expect the next picture to follow.
    BookmarkLayer layer{tree, settings, zoom};
    qint64 originX = 0;
    qint64 originY = 0;
};

TEST_F(BookmarkLayerTest, SignSetFollowsTheZoomAndTheSignStaysCentred)
{
    add(1, QStringLiteral("gr02sg05"), 37.62, 55.75);
    struct Case {
        int zoom;
        QRgb colour;
        int size;
    };
    // The set changes between zoom 16 and 17, and going back to 10 brings the small one back.
    for (const Case& c : {Case{16, kSet16, 16}, Case{17, kSet32, 32}, Case{10, kSet16, 16}}) {
        zoom = c.zoom;
        const QImage img = render(37.62, 55.75);
        // An exact count, 256 or 1024 pixels, means that the sign is drawn whole, once and
        // unscaled.
        EXPECT_EQ(countColour(img, c.colour), c.size * c.size) << "zoom " << c.zoom;
        const int half = c.size / 2;
        // The four pixels pin down the position. For size 16, half is 8: the sign covers x 192 to
        // 207 and y 142 to 157, so (192, 142) and (207, 157) are coloured while (208, 158) and
        // (191, 150) are empty.
        EXPECT_EQ(img.pixel(200 - half, 150 - half), c.colour) << "zoom " << c.zoom;
        EXPECT_EQ(img.pixel(200 + half - 1, 150 + half - 1), c.colour) << "zoom " << c.zoom;
        EXPECT_EQ(qAlpha(img.pixel(200 + half, 150 + half)), 0) << "zoom " << c.zoom;
        EXPECT_EQ(qAlpha(img.pixel(200 - half - 1, 150)), 0) << "zoom " << c.zoom;
    }
}

TEST_F(BookmarkLayerTest, APhotoBookmarkNamedLikeASignDrawsAsAPhoto)
{
    // Name, place and zoom are those that give a red sign in the test above; the photo flag is the
    // only difference.
    add(1, QStringLiteral("gr02sg05"), 37.62, 55.75, false, true);
    const QImage img = render(37.62, 55.75);
    EXPECT_EQ(countColour(img, kSet16), 0);
    EXPECT_TRUE(drawnNear(img, QPoint(200, 150), 12));
}

TEST_F(BookmarkLayerTest, OnlyCheckedBookmarksWhenOnlyTheSelectedAreShown)
{
    add(1, QStringLiteral("checked"), 37.62, 55.75, true);
    add(2, QStringLiteral("unchecked"), 37.621, 55.75, false);
    struct Case {
        bool all;
        bool selected;
        bool first;
        bool second;
    };
    // Showing all wins over showing the selected when both are on, and with both off not even a
    // checked bookmark is drawn.
    for (const Case& c : {Case{false, true, true, false}, Case{true, false, true, true}, Case{false, false, false, false},
                          Case{true, true, true, true}}) {
        settings.showAllBookmarks = c.all;
        settings.showSelectedBookmarks = c.selected;
        const QImage img = render(37.62, 55.75);
        EXPECT_EQ(drawnNear(img, at(37.62, 55.75), 4), c.first) << c.all << c.selected;
        EXPECT_EQ(drawnNear(img, at(37.621, 55.75), 4), c.second) << c.all << c.selected;
    }
    // The panel closed: nothing.
    settings.showAllBookmarks = true;
    // A closed panel outranks the switches: all bookmarks are on again, yet nothing may appear
    // within 20 pixels.
    settings.bookmarksPanelOpen = false;
    const QImage img = render(37.62, 55.75);
    EXPECT_FALSE(drawnNear(img, at(37.62, 55.75), 20));
}

TEST_F(BookmarkLayerTest, LabelsDrawTheCalloutOnlyWhenSwitchedOn)
{
    add(1, QStringLiteral("Склад"), 37.62, 55.75);
    add(2, QStringLiteral("gr00sg00"), 37.70, 55.70);
    const QRgb callout = 0xFFFFFFE1;
    settings.bookmarkLabels = false;
    // No pixel has the callout's colour with labels off, so the pixels counted below can come only
    // from the callout.
    EXPECT_EQ(countColour(render(37.62, 55.75), callout), 0);
    settings.bookmarkLabels = true;
    const QImage img = render(37.62, 55.75);
    // A lower bound rather than an exact number, since the size of a callout depends on the font
    // that draws its text.
    EXPECT_GT(countColour(img, callout), 100);
    // Inside the callout, right of the pointer, below the bookmark.
    EXPECT_EQ(img.pixel(200 + 8, 150 + 30), callout);
    // A sign never has one.
    const QImage sign = render(37.70, 55.70);
    EXPECT_EQ(sign.pixel(200 + 8, 150 + 30), 0u);
}

}  // namespace
}  // namespace corvane
