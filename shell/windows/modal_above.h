#pragma once
// Modal boxes and dialogs open above the window the user is working in.
//
// A window that stays on top (the login dialog, the incoming-messages
// window) would otherwise cover a modal dialog opened while it is up, and
// the program would look hung. Installed once for the application, this
// filter watches every modal window that is shown: when another visible
// window stays on top, the modal one stays on top too while it is shown,
// and it is raised and made the active window.
#include <QObject>

class QWidget;

namespace corvane {

class ModalAbove : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application (again: nothing).
    static void install();

    // The window a new message box or modal dialog belongs to: the active
    // modal dialog, else the active window, else `fallback`.
    static QWidget* ownerWindow(QWidget* fallback);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalAbove(QObject* parent);
};

}  // namespace corvane
