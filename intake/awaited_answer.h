#pragma once
// The one answer of an ObjectRowStore that a window waits for. The window
// asks the store, hands the request's ticket here, and takes the store's
// answers (queued signals that repeat the ticket) in its own slots: an
// answer is followed only when take() says so. It is told when the wait
// starts and ends (its buttons wait meanwhile). The awaited ticket's answer
// ends the wait; it is not followed once the window dropped the wait (it
// was closed), nor while the program is closing.
#include <QObject>

namespace corvane {

class AwaitedAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void await(quint64 ticket);
    bool waiting() const { return ticket_ != 0; }
    // The awaited answer, when it comes, is not followed.
    void drop();
    // True when the answer with `ticket` is to be followed; the awaited
    // ticket's answer ends the wait.
    bool take(quint64 ticket);

signals:
    void waitingChanged(bool waiting);

private:
    quint64 ticket_ = 0;  // 0: none awaited
};

}  // namespace corvane
