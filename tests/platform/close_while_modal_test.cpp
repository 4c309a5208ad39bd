// The window manager's close request while a modal dialog is open: Qt drops
// it; the filter hands the close to the window and leaves the dialog open.
#include "platform/close_while_modal.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::sendCloseRequest;
using Window = test::CloseCountingWindow;

struct Outcome {
    int dialogResult = -1;
    int closeRequests = 0;
};

Outcome closeWhileADialogIsOpen(bool filtered)
{
    Window window;
    window.resize(400, 300);
    test::showExposed(window);
    if (filtered)
        CloseWhileModal::install(&window);
    QDialog dialog(&window);
    dialog.setModal(true);
    constexpr int kNotAnswered = 42;
    QTimer::singleShot(300, &window, [&window] { sendCloseRequest(window); });
    QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(kNotAnswered); });
    Outcome out;
    out.dialogResult = dialog.exec();
    QDeadlineTimer settled(1000);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    out.closeRequests = window.closeRequests;
    return out;
}

TEST(CloseWhileModalTest, UnderX)
{
    test::runAgainUnderXvfb(QStringLiteral("CloseWhileModalTest.TheCloseButtonIsAnsweredWhileADialogIsOpen"), 1,
                            60000);
}

TEST(CloseWhileModalTest, TheCloseButtonIsAnsweredWhileADialogIsOpen)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server (run by CloseWhileModalTest.UnderX)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));

    // Without the filter Qt drops the request: the dialog stays, the window
    // hears nothing.
    const Outcome dropped = closeWhileADialogIsOpen(false);
    EXPECT_EQ(dropped.dialogResult, 42);
    EXPECT_EQ(dropped.closeRequests, 0);

    // With it the window is asked to close; the dialog stays until the
    // window's question has been answered Yes (here: never).
    const Outcome answered = closeWhileADialogIsOpen(true);
    EXPECT_EQ(answered.dialogResult, 42);
    EXPECT_EQ(answered.closeRequests, 1);
}

}  // namespace CORVANE_TU
}  // namespace corvane
