// The window manager's close (Alt+F4, a close button) to the start-up's
// splash or to a wait box while the main window is hidden for the start-up:
// the main window is asked to close (it asks the program's question), the
// splash and the box stay. The program's own closes of these windows go
// through, and once the start-up is over nothing is handed on.
#include "app/startup_splash.h"
#include "data/windows/tfmready.h"
#include "shell/status_log.h"
#include "shell/windows/tfmsplash.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace CORVANE_TU {

bool settle(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
    }
    return done();
}

void showExposed(QWidget& w)
{
    w.show();
    settle([&w] { return w.windowHandle() && w.windowHandle()->isExposed(); });
}

TEST(StartupSplashTest, UnderX)
{
    test::runAgainUnderXvfb(QStringLiteral("StartupSplashTest.TheCloseOfTheSplashOrAWaitBoxGoesToTheMainWindow"), 1,
                            60000);
}

TEST(StartupSplashTest, TheCloseOfTheSplashOrAWaitBoxGoesToTheMainWindow)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server (run by StartupSplashTest.UnderX)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));

    test::CloseCountingWindow main;
    main.resize(400, 300);
    TfmSplash splash;
    TfmReady box;
    StatusLog log;
    StartupSplash keep(splash, log, &main);
    showExposed(main);
    showExposed(splash);
    main.hide();  // as the start-up hides it until the login
    showExposed(box);

    test::sendCloseRequest(splash);
    EXPECT_TRUE(settle([&main] { return main.closeRequests == 1; })) << main.closeRequests;
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(keep.isShowing());

    test::sendCloseRequest(box);
    EXPECT_TRUE(settle([&main] { return main.closeRequests == 2; })) << main.closeRequests;
    EXPECT_TRUE(box.isVisible());

    // The program's own close of the box (its wait is over) is not a request.
    box.close();
    settle([] { return false; }, 300);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(main.closeRequests, 2);

    // The start-up is over: the splash goes, and a close is the box's own.
    keep.finish();
    EXPECT_FALSE(splash.isVisible());
    showExposed(box);
    test::sendCloseRequest(box);
    EXPECT_TRUE(settle([&box] { return !box.isVisible(); }));
    EXPECT_EQ(main.closeRequests, 2);
}

}  // namespace CORVANE_TU
}  // namespace corvane
