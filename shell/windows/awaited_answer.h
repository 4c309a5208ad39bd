#pragma once
// The one answer of a store that a window waits for. The window asks the
// store, hands the request's ticket here, and takes the store's answers
// (queued signals that repeat the ticket) in its own slots: an answer is
// followed only when take() says so. While the wait lasts the control set
// here is disabled, and waitingChanged tells the window when it starts and
// ends (for more controls). The awaited ticket's answer ends the wait; it
// is not followed once the window dropped the wait (it was closed or asked
// anew), nor while the program is closing.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvane {

class AwaitedAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The control disabled while the wait lasts.
    void setControl(QWidget* control) { control_ = control; }

    void await(quint64 ticket);
    bool waiting() const { return ticket_ != 0; }
    // The awaited answer, when it comes, is not followed; the control is
    // enabled.
    void drop();
    // True when the answer with `ticket` is to be followed; the awaited
    // ticket's answer ends the wait. Ticket 0 while nothing is awaited is
    // the window's own answer, given without asking the store (followed).
    bool take(quint64 ticket);

signals:
    void waitingChanged(bool waiting);

private:
    QPointer<QWidget> control_;
    quint64 ticket_ = 0;  // 0: none awaited
};

}  // namespace corvane
