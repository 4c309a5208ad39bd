// The map view widget: it shows the renderer's picture, follows its size,
// moves or stretches the off-screen picture while dragging or zooming, and
// the screenshot logic behind its button.
#include "tests/map/mapview_fixture.h"

#include <QImageReader>

#include "map/screenshot.h"
#include "platform/appdir.h"
#include "map/windows/map_view.h"

using namespace corvane;
using corvane::test::MapViewFixture;
using corvane::test::solidTile;
using corvane::test::waitFor;

class MapViewWidget : public MapViewFixture {};

// Resizing the widget has to reach the renderer's view size and cause a redraw through the event
// loop.
TEST_F(MapViewWidget, ShowsThePictureAndRedrawsOnResize)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    MapView view(*renderer);
    EXPECT_EQ(view.objectName(), "Image");
    view.resize(640, 480);
    view.show();
    // Both conditions are needed: a redraw could have happened at another size, and the size could
    // be set before its redraw.
    ASSERT_TRUE(waitFor([&] { return renderer->redrawCount() >= 1 && renderer->viewSize() == QSize(640, 480); }));
    EXPECT_EQ(renderer->image().size(), QSize(640, 480));
    // The grabbed picture is converted to RGB32 so that its pixels compare directly with those of
    // the renderer. At 640 x 480 tile (2, 2) starts at (320, 240), so the sample lies 10 pixels
    // inside it.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(330, 250), qRgb(255, 0, 0));  // tile (2, 2) starts at the centre
    EXPECT_EQ(shown.pixel(330, 250), renderer->image().pixel(330, 250));
}

// The view is not redrawn between the frames: they are cut from the off-screen picture of the one
// redraw at the start. Panning by 100 to the right moves the source rectangle 100 to the left, so
// x 410 shows what was at x 310, inside the blue tile.
TEST_F(MapViewWidget, DragAndZoomFramesComeFromTheOffScreenPicture)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    writeTile("o3", 1, 2, 3, solidTile(Qt::blue));
    MapView view(*renderer);
    view.resize(800, 600);
    renderer->refresh_screen();
    // Dragged 100 pixels right: what was at x 300 is now at x 400.
    view.setPan(QPoint(100, 0));
    EXPECT_EQ(renderer->panSourceRect(QPoint(100, 0)).topLeft(),
              renderer->geometry().visibleInBig() - QPoint(100, 0));
    QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(410, 300), renderer->image().pixel(310, 300));
    EXPECT_EQ(shown.pixel(410, 300), qRgb(0, 0, 255));
    // Zoom-out frame at scale 2: the picture shows twice the extent, the
    // centre stays.
    view.setZoomFrame(2.0);
    const QRect src = renderer->zoomSourceRect(2.0);
    EXPECT_EQ(src.size(), QSize(1600, 1200));
    // For an even width QRect::center() lies one pixel before the middle: 1600 pixels from 0 give
    // 799. Adding (1, 1) makes it comparable with the middle of the view.
    EXPECT_EQ(src.center() + QPoint(1, 1), renderer->geometry().visibleInBig() + QPoint(400, 300));
    shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(401, 301), qRgb(255, 0, 0));
    view.clearTransient();
    shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(410, 300), renderer->image().pixel(410, 300));
}

// The scroll bars are announced as shown only when the picture is visible and the setting is on,
// which gives false, true, false for the three calls. The last part hides the view and lets a
// redraw alone bring it back.
TEST_F(MapViewWidget, ARedrawShowsAHiddenPicture)
{
    QList<bool> bars;
    QObject::connect(renderer.get(), &MapRenderer::scrollBarsShown, [&](bool v) { bars << v; });
    MapView view(*renderer);
    view.resize(300, 200);
    view.show();
    view.visible_screen(false);
    EXPECT_TRUE(view.isHidden());
    settings.scrollButtons = true;
    view.visible_screen(true);
    EXPECT_FALSE(view.isHidden());
    settings.scrollButtons = false;
    view.visible_screen(true);
    EXPECT_EQ(bars, QList<bool>({false, true, false}));
    view.visible_screen(false);
    renderer->setViewSize(QSize(300, 200));
    renderer->refresh_screen();
    EXPECT_FALSE(view.isHidden());
}

// The test stands in for the file dialog by replacing the callback that asks for a name. The
// callback receives the folder to offer and returns the chosen path.
TEST_F(MapViewWidget, ScreenshotButtonSavesTheShownPictureWhereTheUserChose)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    MapView view(*renderer);
    view.resize(400, 300);
    renderer->setViewSize(QSize(400, 300));
    renderer->refresh_screen();
    QTemporaryDir out;
    QTemporaryDir home;  // the data root whose "pictures" folder is offered
    // The data root is shared by the whole process. The old value is kept here and put back at the
    // end, since the temporary folder disappears with this test.
    const QString before = appDir();
    setAppDir(home.path());
    QString offeredFolder;
    view.askScreenshotFile = [&](const QString& folder) {
        offeredFolder = folder;
        return out.path() + "/view";  // no extension: ".jpg" is added
    };
    view.TeButton5Click();
    // Comparing as QDir ignores a slash at the end of either path. The folder must also exist by
    // now, although the test did not create it.
    EXPECT_EQ(QDir(offeredFolder), QDir(home.path() + "/pictures")) << offeredFolder.toStdString();
    EXPECT_TRUE(QFileInfo(offeredFolder).isDir());
    QImageReader reader(out.path() + "/view.jpg");
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage shot = reader.read();
    ASSERT_EQ(shot.size(), QSize(400, 300));
    // Tile (2, 2) starts at (200, 150), so the sample is 30 pixels inside. JPEG is lossy and blurs
    // colours near an edge, hence the limits instead of exact red.
    const QRgb centre = shot.pixel(230, 180);  // inside tile (2, 2)
    EXPECT_GT(qRed(centre), 240);
    EXPECT_LT(qGreen(centre), 15);

    // Cancelled: nothing is written.
    view.askScreenshotFile = [](const QString&) { return QString(); };
    // An empty name means that the user cancelled. The folder must still hold just the one file
    // from before.
    view.TeButton5Click();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
    setAppDir(before);
}

// Covers the name rules and the failures of saving apart from the widget. An extension already
// given is kept, whatever it is, and .jpg is added only where there is none.
TEST(Screenshot, JpegWithExtensionAdded)
{
    QTemporaryDir dir;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QString error;
    ASSERT_TRUE(saveScreenshot(picture, dir.path() + "/shot", &error)) << error.toStdString();
    QImageReader reader(dir.path() + "/shot.jpg");
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), QSize(320, 200));
    EXPECT_NEAR(qGreen(back.pixel(100, 100)), 200, 3);  // quality 100

    EXPECT_TRUE(saveScreenshot(picture, dir.path() + "/named.jpeg"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/named.jpeg"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/named.jpeg.jpg"));

    // An empty picture and a folder that does not exist both make the call return false. Missing
    // folders in the given path are not created by it.
    EXPECT_FALSE(saveScreenshot(QImage(), dir.path() + "/empty", &error));
    EXPECT_FALSE(saveScreenshot(picture, dir.path() + "/no/such/folder/x.jpg", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(screenshotFileName("a/b.c"), "a/b.c");
    EXPECT_EQ(screenshotFileName("a/b"), "a/b.jpg");
    EXPECT_EQ(screenshotFolder("/root/"), "/root/pictures/");
}
