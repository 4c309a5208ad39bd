// The window manager's close request while a modal dialog is open: Qt drops
// it; the filter hands the close to the window and leaves the dialog open.
#include "platform/close_while_modal.h"
#include "tests/support/virtual_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace corvane {
namespace CORVANE_TU {

// A main window that asks its question: here it counts and stays open.
class Window : public QWidget {
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        event->ignore();
    }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// What a window manager sends when the frame's close button is clicked.
void sendCloseRequest(QWidget& window)
{
    xcb_connection_t* c = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

struct Outcome {
    int dialogResult = -1;
    int closeRequests = 0;
};

Outcome closeWhileADialogIsOpen(bool filtered)
{
    Window window;
    window.resize(400, 300);
    window.show();
    QDeadlineTimer shown(5000);
    while (!window.windowHandle()->isExposed() && !shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
