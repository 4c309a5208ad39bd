#pragma once
// The window manager's close in tests on a virtual X server: what a window
// manager sends when a window's close button is clicked or Alt+F4 is
// pressed on it (WM_PROTOCOLS / WM_DELETE_WINDOW, sent straight to the
// window on the program's own X connection), and the windows that take it.
// Only on the xcb platform.
#include <QCloseEvent>
#include <QWidget>

namespace corvane::test {

void sendCloseRequest(QWidget& window);

// Shows `window` and runs the events until the X server has mapped it
// (5 s at most).
void showExposed(QWidget& window);

// A main window whose question is answered No: it counts the close
// requests and stays open.
class CloseCountingWindow : public QWidget {
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        event->ignore();
    }
};

}  // namespace corvane::test
