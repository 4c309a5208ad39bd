/*
 * Watches raw X11 events for close requests to one window and answers those that a modal dialog
 * would block. install() creates a single filter and on later calls only changes the watched
 * window. nativeEventFilter() recognises the request and queues answer(), so the window's question
 * runs from the event loop and not inside the filter.
 */
#include "platform/close_while_modal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace corvane {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    // Waits for the X server's answer, so the constructor looks the atoms up once and keeps them.
    // The reply belongs to the caller and is released with free().
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

}  // namespace

CloseWhileModal::CloseWhileModal(QWidget* window) : window_(window)
{
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* c = x11->connection()) {
            protocols_ = atom(c, "WM_PROTOCOLS");
            deleteWindow_ = atom(c, "WM_DELETE_WINDOW");
        }
    }
}

void CloseWhileModal::install(QWidget* window)
{
    if (!window || !qApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    static CloseWhileModal* filter = nullptr;
    if (!filter) {
        filter = new CloseWhileModal(window);
        qApp->installNativeEventFilter(filter);
    }
    filter->window_ = window;
}

bool CloseWhileModal::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // A zero deleteWindow_ means the atom was not obtained; the filter then lets everything
    // through.
    if (eventType != "xcb_generic_event_t" || !window_ || !deleteWindow_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as a window manager's request is, and is
    // masked off before comparing.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_ ||
        client->window != xcb_window_t(window_->winId()))
        return false;
    // Not blocked: Qt hands the request to the window as usual.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window_ || answering_)
        return false;
    // Set before queueing, so a second request arriving before answer() runs does not queue
    // another close.
    answering_ = true;
    QTimer::singleShot(0, qApp, [this] { answer(); });
    return true;
}

void CloseWhileModal::answer()
{
    // A second request while the window asks its question is dropped.
    if (window_)
        window_->close();
    // Reached only when close() returns, so the mark also holds while the question is open.
    answering_ = false;
}

}  // namespace corvane
