// The one geometry rule for windows: a position is the frame's top left,
// whether the window is on screen yet or not, so capture and restore agree.
#include "shell/windows/frame_position.h"
#include "shell/windows/screen_keeper.h"
#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_manager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace CORVANE_TU {

void settle(QWidget& w, QPoint expected)
{
    QElapsedTimer t;
    t.start();
    while (w.pos() != expected && t.elapsed() < testCapMs(kHangCapMs))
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

// Under a window manager the frame comes a moment after the showing. The
// main window is shown first and its saved place restored while the start-up
// still runs, before its frame is known: it must still end with its frame at
// that place, the title bar on the screen, not with its inner area there.
TEST(FramePositionTest, UnderAWindowManager)
{
    test::runAgainUnderXvfb(QStringLiteral("FramePositionTest.AWindowPlacedRightAfterItsShowingGetsItsFrameThere:"
                                           "FramePositionTest.ADialogAsTallAsTheScreenHasItsTitleBarOnTheScreen:"
                                           "FramePositionTest.ADialogShownAgainKeepsItsFramesPlace"),
                            3, 120000);
}

TEST(FramePositionTest, AWindowPlacedRightAfterItsShowingGetsItsFrameThere)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server and a window manager (run by FramePositionTest.UnderAWindowManager)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    test::WindowManager wm;
    ASSERT_TRUE(wm.start()) << wm.error();

    // Shown where the place puts its inner area (as after the start data's
    // place), and placed again at once: the window manager keeps the inner
    // area there and Qt sees no move.
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    window.show();
    placeFrame(window, QPoint(0, 0));  // no event handled in between
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!(window.frameGeometry() != window.geometry() && window.frameGeometry().topLeft() == QPoint(0, 0))
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_GT(window.geometry().top(), 0) << "the title bar lies above the screen";
}

// A dialog as tall as the screen is fitted when it is shown, before its
// frame is known; once the frame comes it is fitted again, so that the
// frame, title bar included, is on the screen (the object dialog opened
// with its title bar above the screen).
TEST(FramePositionTest, ADialogAsTallAsTheScreenHasItsTitleBarOnTheScreen)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server and a window manager (run by FramePositionTest.UnderAWindowManager)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    test::WindowManager wm;
    ASSERT_TRUE(wm.start()) << wm.error();
    ScreenKeeper::install();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setMinimumHeight(200);
    dialog.resize(400, area.height());
    dialog.show();
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!(dialog.frameGeometry() != dialog.geometry() && area.contains(dialog.frameGeometry()))
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << "frame " << dialog.frameGeometry().y() << "+" << dialog.frameGeometry().height() << " in "
        << area.y() << "+" << area.height();
}

// A dialog closed and opened again (the print preview) comes back where its
// frame was, not a title bar lower at each opening.
TEST(FramePositionTest, ADialogShownAgainKeepsItsFramesPlace)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server and a window manager (run by FramePositionTest.UnderAWindowManager)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    test::WindowManager wm;
    ASSERT_TRUE(wm.start()) << wm.error();
    ScreenKeeper::install();
    QWidget owner;
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(400, 300);
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    dialog.show();
    settle();
    ASSERT_NE(dialog.frameGeometry(), dialog.geometry()) << "framed";
    const QPoint first = dialog.frameGeometry().topLeft();
    for (int opening = 2; opening <= 4; ++opening) {
        dialog.hide();
        settle();
        dialog.show();
        settle();
        EXPECT_EQ(dialog.frameGeometry().topLeft(), first) << "opening " << opening;
    }
}

}  // namespace
}  // namespace corvane
