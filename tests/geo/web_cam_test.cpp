// The web-camera viewer against a local HTTP server: the host of a link,
// the snapshot shown, an answer that is no picture, a stalled camera closed
// meanwhile, a large snapshot decoded off the window's thread, and the
// error picture of a camera whose host does not answer.
#include "geo/windows/tfmwebcam.h"

#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane {
namespace CORVANE_TU {

QByteArray jpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

TEST(WebCamHost, TheHostOfALink)
{
    const struct {
        const char* link;
        const char* host;
    } cases[] = {
        {"http://h/p", "h"},          {"http://h:81/p", "h"}, {"https://h/p", "h"},
        {"h/p", ""},                  {"ftp://h/p", ""},      {"", ""},
        {"http://cam.example.org/snap.jpg?x=1", "cam.example.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfmWebCam::cameraHost(QString::fromLatin1(c.link)), QString::fromLatin1(c.host)) << c.link;
}

class WebCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        QObject::connect(&viewer, &TfmWebCam::refreshed, [this] { ++refreshes; });
        viewer.probe = [this](const QString& host) {
            probed << host;
            return answers;
        };
    }
    // Shows the viewer (a refresh runs) and waits for the refresh's end.
    void open(const QByteArray& path)
    {
        viewer.link = server.url(path).toString();
        viewer.camera = QStringLiteral("Площадь");
        const int before = refreshes;
        viewer.show();
        ASSERT_TRUE(waitRefresh(before));
    }
    bool waitRefresh(int before)
    {
        QElapsedTimer t;
        t.start();
        while (refreshes == before && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return refreshes > before;
    }

    test::FakeHttpServer server;
    TfmWebCam viewer;
    QStringList probed;
    bool answers = true;
    int refreshes = 0;
};

TEST_F(WebCamTest, TheSnapshotIsShownAndTheRefreshRunsAgain)
{
    server.serveBytes("/snap.jpg", jpeg(), "image/jpeg");
    open("/snap.jpg");
    EXPECT_EQ(viewer.pgr->text(), QString::fromUtf8("WEB - камера: \"Площадь\""));
    EXPECT_EQ(probed, QStringList{"127.0.0.1"});
    ASSERT_FALSE(viewer.picture().isNull());
    EXPECT_EQ(viewer.picture().size(), QSize(32, 24));
    EXPECT_TRUE(viewer.timer()->isActive());
    EXPECT_EQ(viewer.timer()->interval(), 5000);
    const int before = refreshes;
    viewer.refresh_scr();
    ASSERT_TRUE(waitRefresh(before));
    EXPECT_EQ(server.requestCount("/snap.jpg"), 2);
    viewer.close();
}

TEST_F(WebCamTest, AnAnswerThatIsNoPictureEmptiesThePicture)
{
    server.serveBytes("/snap.jpg", jpeg(), "image/jpeg");
    open("/snap.jpg");
    ASSERT_FALSE(viewer.picture().isNull());
    viewer.close();
    server.serveBytes("/page", "<html><body>login</body></html>", "text/html");
    open("/page");
    EXPECT_TRUE(viewer.picture().isNull());
    viewer.close();
    server.serveStatus("/gone", 404, "not here");
    open("/gone");
    EXPECT_TRUE(viewer.picture().isNull());
    viewer.close();
}

TEST_F(WebCamTest, AStalledCameraClosedMeanwhileLeavesNothingRunning)
{
    server.serveSlow("/slow.jpg", {jpeg().left(100), jpeg().mid(100)}, 60000, "image/jpeg");
    viewer.link = server.url("/slow.jpg").toString();
    viewer.show();
    QElapsedTimer t;
    t.start();
    while (!viewer.fetching() && t.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(viewer.fetching());
    viewer.close();
    EXPECT_FALSE(viewer.fetching());
    EXPECT_FALSE(viewer.timer()->isActive());
}

// A picture of few bytes can take a second or more to decode: that runs on
// a worker while the window goes on, and a viewer closed meanwhile drops it.
TEST_F(WebCamTest, ALargeSnapshotIsDecodedWhileTheWindowGoesOn)
{
    QImage large(4000, 4000, QImage::Format_RGB32);
    large.fill(QColor(20, 120, 60));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(large.save(&buffer, "PNG"));
    server.serveBytes("/large.png", png, "image/png");
    viewer.link = server.url("/large.png").toString();
    const auto waitDecoding = [this] {
        QElapsedTimer t;
        t.start();
        while (!viewer.decoding() && viewer.fetching() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return viewer.decoding();
    };

    // Closed while the picture is decoded: nothing is shown, nothing runs.
    viewer.show();
    ASSERT_TRUE(waitDecoding());
    viewer.close();
    EXPECT_FALSE(viewer.fetching());
    EXPECT_FALSE(viewer.timer()->isActive());
    EXPECT_TRUE(viewer.picture().isNull());

    // Left open, the picture comes once decoded and the refresh goes on.
    const int before = refreshes;
    viewer.show();
    ASSERT_TRUE(waitDecoding());
    EXPECT_TRUE(viewer.picture().isNull());
    ASSERT_TRUE(waitRefresh(before));
    EXPECT_EQ(viewer.picture().size(), QSize(4000, 4000));
    EXPECT_TRUE(viewer.timer()->isActive());
    viewer.close();
}

TEST_F(WebCamTest, AHostThatDoesNotAnswerGivesTheErrorPicture)
{
    answers = false;
    open("/snap.jpg");
    const QImage shown = viewer.picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(server.requestCount("/snap.jpg"), 0);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
    int green = 0;
    for (int y = 65; y < 160 && y < shown.height(); ++y)
        for (int x = 58; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(0, 255, 0))
                ++green;
    EXPECT_GT(green, 100);
    viewer.close();

    // A link with no host is not even probed.
    probed.clear();
    viewer.link = QStringLiteral("h/p");
    viewer.show();
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_FALSE(viewer.picture().isNull());
    viewer.close();
}

TEST_F(WebCamTest, ACameraThatStopsAnsweringKeepsItsLastPictureSaysSinceWhenAndComesBack)
{
    server.serveBytes("/snap.jpg", jpeg(), "image/jpeg");
    open("/snap.jpg");
    ASSERT_FALSE(viewer.picture().isNull());
    const QImage last = viewer.picture();
    EXPECT_TRUE(viewer.lbSilent->isHidden());

    // The camera goes away: two refreshes get nothing.
    server.stopListening();
    const QDateTime stopped = QDateTime::currentDateTime();
    for (int i = 0; i < 2; ++i) {
        const int before = refreshes;
        viewer.refresh_scr();
        ASSERT_TRUE(waitRefresh(before));
        EXPECT_EQ(viewer.picture(), last) << "refresh " << i << ": the last picture stays";
        EXPECT_FALSE(viewer.Image->pixmap().isNull());
        EXPECT_FALSE(viewer.lbSilent->isHidden());
    }
    // Since when: the moment of the first refresh that got nothing.
    ASSERT_TRUE(viewer.silentSince().isValid());
    EXPECT_LE(std::abs(viewer.silentSince().secsTo(stopped)), 2);
    EXPECT_EQ(viewer.lbSilent->text(),
              QString::fromUtf8("Камера не отвечает с ") + viewer.silentSince().toString(QStringLiteral("HH:mm:ss")));

    // A host that stops answering the probe keeps the picture too.
    answers = false;
    int before = refreshes;
    viewer.refresh_scr();
    ASSERT_TRUE(waitRefresh(before));
    EXPECT_EQ(viewer.picture(), last);

    // Back: a new picture, and the line is gone.
    answers = true;
    QImage fresh(40, 30, QImage::Format_RGB32);
    fresh.fill(QColor(20, 180, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    fresh.save(&buffer, "PNG");
    server.serveBytes("/snap.jpg", bytes, "image/png");
    ASSERT_TRUE(server.resumeListening());
    before = refreshes;
    viewer.refresh_scr();
    ASSERT_TRUE(waitRefresh(before));
    EXPECT_EQ(viewer.picture().size(), QSize(40, 30));
    EXPECT_TRUE(viewer.lbSilent->isHidden());
    EXPECT_FALSE(viewer.silentSince().isValid());
    viewer.close();
}

}  // namespace
}  // namespace corvane
