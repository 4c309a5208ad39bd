// The overlay store keeps parsed files until they change and converts them
// per zoom; the people's-map layer draws each file's picture once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "geo/overlay_layers.h"
#include "geo/overlay_store.h"
#include "geo/people_map_reader.h"
#include "shell/settings.h"

using namespace corvane;

namespace CORVANE_TU {

// Opening with WriteOnly empties an existing file. The tests rely on this to replace the file at
// the same path with a new version.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The record ends with its own comma, so records can be joined with a plus sign to make a longer
// file.
QByteArray road(const QByteArray& id, const QByteArray& data)
{
    return "{\"properties\":{\"id\":\"" + id
           + "\",\"categoryId\":\"road\",\"title\":\"R\",\"type\":\"polyline\",\"data\":" + data
           + "}},";
}

// Each test starts with a file of one road. redraw() plays one redraw of the map, and the
// non-empty status lines the store returns gather in lines over the whole test.
class OverlayStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath("cache/y6/12/x1y1.xml");
        ASSERT_TRUE(write(file, road("1", "[[37.60,55.70],[37.61,55.71]]")));
    }
    void redraw(int zoom)
    {
        // Has to come before the files are offered: it starts the visible list afresh, so repeated
        // redraws show one road and not one more each time.
        store.redrawStarted();
        for (const char* code : {"y6", "kh"})  // kh: not an overlay file
            if (const QString line = store.overlayFile(code, file, zoom, 6); !line.isEmpty())
                lines << line;
    }
    QTemporaryDir dir;
    QString file;
    OverlayStore store;
    QStringList lines;
};

TEST_F(OverlayStoreTest, ParsedFilesAreKeptUntilRewrittenAndConvertedPerZoom)
{
    redraw(12);
    redraw(12);
    EXPECT_EQ(store.parses(), 1);
    ASSERT_EQ(store.visible(OverlayKind::People).size(), 1u);
    // A copy, because the next redraw converts the same road to other coordinates.
    const QPointF at12 = store.visible(OverlayKind::People)[0]->points[0];
    redraw(13);
    EXPECT_EQ(store.parses(), 1) << "another zoom converts, it does not read again";
    const QPointF at13 = store.visible(OverlayKind::People)[0]->points[0];
    // One zoom level deeper doubles the pixel coordinates, so x of 1000 becomes about 2000; the
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(at13.x(), 2 * at12.x(), 2.0);

    // The same path now holds two roads, so the kept result is out of date and the parse count
    // goes from 1 to 2.
    ASSERT_TRUE(write(file, road("1", "[[37.60,55.70],[37.61,55.71]]") + road("2", "[[37.62,55.70],[37.63,55.71]]")));
    redraw(12);
    EXPECT_EQ(store.parses(), 2);
    EXPECT_EQ(store.visible(OverlayKind::People).size(), 2u);
    EXPECT_EQ(store.hoverShapes(OverlayKind::People).size(), 2u);
    EXPECT_TRUE(store.hoverShapes(OverlayKind::Wiki).empty());
    // Neither the good versions of the file nor the kh code gave a status line.
    EXPECT_TRUE(lines.isEmpty());

    // A fault is told once per version of the file.
    ASSERT_TRUE(write(file, road("1", "[[37.60,nan],[37.61,55.71]]")));
    redraw(12);
    redraw(12);
    EXPECT_EQ(lines.size(), 1);
    // The two roads of the earlier version must not stay on the map once the new version fails.
    EXPECT_TRUE(store.visible(OverlayKind::People).empty());
}

TEST_F(OverlayStoreTest, TheLayerDrawsEachFilesPictureOnceAndNothingUnderTheRasterPeoplesMap)
{
    Settings settings;
    PeopleMapLayer layer(store, settings);
    QImage canvas(400, 300, QImage::Format_RGB32);
    // The canvas is cleared to black each time, so any other colour comes from this one draw. ox
    // and oy are the map pixel at the canvas's top left corner. The painter ends with the lambda,
    // before the pixels are read.
    const auto paint = [&](qint64 ox, qint64 oy) {
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        LayerCanvas c{p, ox, oy, QRect(0, 0, 400, 300), QPoint(0, 0), false};
        layer.draw(c);
    };
    redraw(12);
    const QPointF a = store.visible(OverlayKind::People)[0]->points[0];
    const QPointF b = store.visible(OverlayKind::People)[0]->points[1];
    // Point a is the western end and b the northern one, and map y grows southwards. Taking 100
    // off each puts the road's left and top edges at 100 on the canvas.
    const qint64 ox = qint64(a.x()) - 100, oy = qint64(b.y()) - 100;
    paint(ox, oy);
    EXPECT_EQ(layer.picturesDrawn(), 1);
    const QPoint mid((a.x() + b.x()) / 2 - ox, (a.y() + b.y()) / 2 - oy);
    EXPECT_NE(canvas.pixelColor(mid), QColor(Qt::black));
    redraw(12);
    paint(ox + 5, oy);  // moved: the same picture elsewhere
    EXPECT_EQ(layer.picturesDrawn(), 1);
    // Moving the origin 5 to the right shifts the road 5 to the left, so its middle is looked for
    // there.
    EXPECT_NE(canvas.pixelColor(mid - QPoint(5, 0)), QColor(Qt::black));
    redraw(13);
    paint(ox, oy);
    EXPECT_EQ(layer.picturesDrawn(), 2);

    settings.peopleHybridLayer = true;
    // Back to zoom 12, where mid lies on the road. At zoom 13 the pixel would be black anyway and
    // the check would prove nothing.
    redraw(12);
    paint(ox, oy);
    EXPECT_EQ(canvas.pixelColor(mid), QColor(Qt::black));
}

}  // namespace
