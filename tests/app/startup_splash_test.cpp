// The window manager's close (Alt+F4, a close button) to the start-up's
// splash while the main window is hidden for the start-up: the main window
// is asked to close (it asks the program's question) and the splash stays.
// The program's own close of the splash goes through, and once the start-up
// is over nothing is handed on.
#include "app/startup_splash.h"
#include "shell/status_log.h"
#include "shell/windows/tfmsplash.h"
#include "tests/support/run_events.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(StartupSplashTest, UnderX)
{
    test::runAgainUnderXvfb(QStringLiteral("StartupSplashTest.TheCloseOfTheSplashGoesToTheMainWindow"), 1, 60000);
}

TEST(StartupSplashTest, TheCloseOfTheSplashGoesToTheMainWindow)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server (run by StartupSplashTest.UnderX)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));

    test::CloseCountingWindow main;
    main.resize(400, 300);
    TfmSplash splash;
    StatusLog log;
    StartupSplash keep(splash, log, &main);
    test::showExposed(main);
    test::showExposed(splash);
    main.hide();  // as the start-up hides it until the login

    test::sendCloseRequest(splash);
    EXPECT_TRUE(test::runEventsUntil([&main] { return main.closeRequests == 1; })) << main.closeRequests;
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(keep.isShowing());

    // The start-up is over: the program closes the splash itself.
    keep.finish();
    EXPECT_FALSE(splash.isVisible());
    test::runEventsFor(300);
    EXPECT_EQ(main.closeRequests, 1);
}

}  // namespace CORVANE_TU
}  // namespace corvane
