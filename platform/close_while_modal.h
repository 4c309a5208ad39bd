#pragma once
// A window manager's close request (the frame's close button, Alt+F4) to a
// window that a modal dialog blocks is dropped by Qt without a word: the
// program seems not to hear it. This filter answers it on X11: the close
// goes to the window as it is, which asks its own question over the modal
// dialog (a question is modal over a modal). The dialogs stay as they are:
// on No nothing has changed; on Yes the program's shutdown dismisses them
// before it ends the program. Elsewhere it does nothing.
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
    // Hands the close to the window.
    void answer();

    QPointer<QWidget> window_;
    unsigned protocols_ = 0;
    unsigned deleteWindow_ = 0;
    bool answering_ = false;
};

}  // namespace corvane
