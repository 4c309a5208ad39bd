#pragma once
// What a window manager sends when a window's close button is clicked or
// Alt+F4 is pressed on it: WM_PROTOCOLS / WM_DELETE_WINDOW, sent straight to
// the window on the program's own X connection. Only on the xcb platform.
#include <QCloseEvent>
#include <QWidget>

namespace corvane::test {

void sendCloseRequest(QWidget& window);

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
