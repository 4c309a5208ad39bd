// The window manager's close (Alt+F4) to the wait box "Идет обработка
// данных": the box stays and the main window it belongs to is asked to
// close, whether it is shown or hidden (the start-up hides it until the
// login). The program's own end of the wait closes the box.
#include "data/windows/tfmready.h"
#include "tests/support/run_events.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(WaitBoxCloseTest, UnderX)
{
    test::runAgainUnderXvfb(QStringLiteral("WaitBoxCloseTest.TheCloseOfTheBoxGoesToTheMainWindow"), 1, 60000);
}

TEST(WaitBoxCloseTest, TheCloseOfTheBoxGoesToTheMainWindow)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server (run by WaitBoxCloseTest.UnderX)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));

    test::CloseCountingWindow main;
    main.resize(400, 300);
    test::showExposed(main);
    TfmReady box(&main);
    box.showWait();
    test::showExposed(box);

    test::sendCloseRequest(box);
    EXPECT_TRUE(test::runEventsUntil([&main] { return main.closeRequests == 1; })) << main.closeRequests;
    EXPECT_TRUE(box.isVisible());

    main.hide();  // the start-up's waits
    test::sendCloseRequest(box);
    EXPECT_TRUE(test::runEventsUntil([&main] { return main.closeRequests == 2; })) << main.closeRequests;
    EXPECT_TRUE(box.isVisible());

    box.hideWait();
    EXPECT_FALSE(box.isVisible());
    test::runEventsFor(300);
    EXPECT_EQ(main.closeRequests, 2);
}

}  // namespace CORVANE_TU
}  // namespace corvane
