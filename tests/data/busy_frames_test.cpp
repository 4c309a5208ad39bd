// The waiting window's animation has pictures of its own: without any given,
// it shows a visible globe, and each of the six pictures differs from the
// one before, so the window moves while a worker runs.
#include "data/windows/busy_frames.h"
#include "data/windows/tfmready.h"

#include <QImage>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

int opaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++n;
    return n;
}

TEST(BusyFrames, SixDistinctPicturesOfTheWindowSizeThatWrapRound)
{
    const QVector<QPixmap> frames = busyGlobeFrames();
    ASSERT_EQ(frames.size(), kBusyFrameCount);
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].size(), QSize(200, 163));
        const QImage image = frames[i].toImage().convertToFormat(QImage::Format_ARGB32);
        // A globe in the middle, transparent corners.
        EXPECT_GT(opaquePixels(image), 200 * 163 / 5);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(199, 162)), 0);
        const QImage next = frames[(i + 1) % frames.size()].toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_NE(image, next) << "picture " << i << " and the next one look the same";
    }
    EXPECT_EQ(busyGlobeFrame(kBusyFrameCount).toImage(), frames[0].toImage());
    EXPECT_EQ(busyGlobeFrame(-1).toImage(), frames[kBusyFrameCount - 1].toImage());
}

TEST(BusyFrames, WaitingWindowAnimatesWithoutPicturesGiven)
{
    TfmReady ready;
    auto* picture = ready.findChild<QLabel*>(QStringLiteral("imGlobus"));
    auto* timer = ready.findChild<QTimer*>(QStringLiteral("tmGlobus"));
    ASSERT_TRUE(picture && timer);
    ready.showWait();
    const QImage first = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(opaquePixels(first), 200 * 163 / 5) << "the waiting window shows an empty picture";
    QMetaObject::invokeMethod(timer, "timeout");
    const QImage second = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, busyGlobeFrame(1).toImage().convertToFormat(QImage::Format_ARGB32));
    ready.hideWait();
}

}  // namespace
}  // namespace corvane::test
