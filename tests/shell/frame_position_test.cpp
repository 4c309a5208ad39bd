// The one geometry rule for windows: a position is the frame's top left,
// whether the window is on screen yet or not, so capture and restore agree.
#include "shell/windows/frame_position.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

void settle(QWidget& w, QPoint expected)
{
    QElapsedTimer t;
    t.start();
    while (w.pos() != expected && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

TEST(FramePositionTest, AWindowMadeButNotShownGetsItsFrameAtThePlace)
{
    // As the main window is when its show handler restores the layout.
    QWidget window;
    window.resize(400, 300);
    window.winId();
    placeFrame(window, QPoint(100, 50));
    window.show();
    settle(window, QPoint(100, 50));
    ASSERT_NE(window.frameGeometry(), window.geometry()) << "the platform gives no frame to test with";
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_GT(window.geometry().top(), 50) << "the title bar sits above the inner area";

    // Captured (pos) and restored again: no creep.
    for (int i = 0; i < 3; ++i) {
        placeFrame(window, window.pos());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 50));
}

TEST(FramePositionTest, ShownAndNotYetMadeWindowsFollowTheSameRule)
{
    QWidget fresh;
    fresh.resize(200, 100);
    placeFrame(fresh, QPoint(30, 40));
    fresh.show();
    settle(fresh, QPoint(30, 40));
    EXPECT_EQ(fresh.frameGeometry().topLeft(), QPoint(30, 40));

    placeFrame(fresh, QPoint(60, 70));
    settle(fresh, QPoint(60, 70));
    EXPECT_EQ(fresh.frameGeometry().topLeft(), QPoint(60, 70));
}

}  // namespace
}  // namespace corvane
