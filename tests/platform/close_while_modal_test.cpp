// The window manager's close request while a modal dialog is open: Qt drops
// it; the filter hands the close to the window and leaves the dialog open.
#include "platform/close_while_modal.h"
#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QWindow>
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

constexpr int kNotAnswered = 42;

// The modal dialog takes a close request of its own as a fence: it is sent
// after the window's on the same X connection, so by the time the dialog
// hears it the window's request has been handled or dropped, and what that
// posted has been posted. The dialog then ends after it (a posted call runs
// after those posted before it). A close from code (a dialog closed by the
// window's close) ends it as rejected, as a plain dialog would.
class FenceDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!event->spontaneous()) {
            QDialog::closeEvent(event);
            return;
        }
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { done(kNotAnswered); }, Qt::QueuedConnection);
    }
};

Outcome closeWhileADialogIsOpen(bool filtered)
{
    Window window;
    window.resize(400, 300);
    test::showExposed(window);
    if (filtered)
        CloseWhileModal::install(&window);
    FenceDialog dialog(&window);
    dialog.setModal(true);
    // Once the dialog is up and modal: the window's request, then the fence.
    QTimer asker;
    asker.setInterval(10);
    QObject::connect(&asker, &QTimer::timeout, &dialog, [&] {
        if (QApplication::activeModalWidget() != &dialog || !dialog.windowHandle() ||
            !dialog.windowHandle()->isExposed())
            return;
        asker.stop();
        sendCloseRequest(window);
        sendCloseRequest(dialog);
    });
    asker.start();
    // Only a hang reaches this.
    QTimer::singleShot(testCapMs(kHangCapMs), &dialog, [&dialog] { dialog.done(-2); });
    Outcome out;
    out.dialogResult = dialog.exec();
    // What the window's request posted ran before the dialog ended; one more
    // round lets anything still queued show.
    QCoreApplication::processEvents();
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
    EXPECT_EQ(dropped.dialogResult, kNotAnswered);
    EXPECT_EQ(dropped.closeRequests, 0);

    // With it the window is asked to close; the dialog stays until the
    // window's question has been answered Yes (here: never).
    const Outcome answered = closeWhileADialogIsOpen(true);
    EXPECT_EQ(answered.dialogResult, kNotAnswered);
    EXPECT_EQ(answered.closeRequests, 1);
}

}  // namespace CORVANE_TU
}  // namespace corvane
