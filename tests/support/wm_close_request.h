#pragma once
// What a window manager sends when a window's close button is clicked or
// Alt+F4 is pressed on it: WM_PROTOCOLS / WM_DELETE_WINDOW, sent straight to
// the window on the program's own X connection. Only on the xcb platform.
class QWidget;

namespace corvane::test {

void sendCloseRequest(QWidget& window);

}  // namespace corvane::test
