#pragma once
// A window manager's close request (the frame's close button, Alt+F4) to a
// window that a modal dialog blocks is dropped by Qt without a word: the
// program seems not to hear it. This filter answers it on X11: the modal
// dialogs are dismissed (as by Escape) and the close then goes to the
// window, which asks its own question. Elsewhere it does nothing.
#include <QAbstractNativeEventFilter>
#include <QPointer>

class QWidget;

namespace corvane {

class CloseWhileModal : public QAbstractNativeEventFilter {
public:
    // Answers close requests to `window` from now on (once per program).
    static void install(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit CloseWhileModal(QWidget* window);
    // Dismisses the modal dialogs, then closes the window.
    void answer();

    QPointer<QWidget> window_;
    unsigned protocols_ = 0;
    unsigned deleteWindow_ = 0;
    bool answering_ = false;
};

}  // namespace corvane
