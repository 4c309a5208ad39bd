/*
 * Closes a window the way a window manager does, by an X client message, so that the program's own
 * close handling runs. It needs Qt's xcb platform, whose connection it borrows.
 */
#include "tests/support/wm_close_request.h"

#include "tests/support/run_events.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace corvane::test {
namespace {

// The 0 makes the server create a missing atom. The reply is owned by the caller and must be
// freed; no reply gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

}  // namespace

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
    // xcb buffers requests, so without the flush the message might not leave yet.
    xcb_flush(c);
}

void showExposed(QWidget& window)
{
    window.show();
    // show() returns before the window is on screen, hence the wait for exposure.
    runEventsUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); });
}

}  // namespace corvane::test
