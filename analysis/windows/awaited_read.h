#pragma once
// The one answer of a store that a window waits for: the request's ticket,
// and the control that started it, disabled while the wait lasts. An
// answer is taken only when it carries the awaited ticket: not after the
// window dropped the wait (it was closed or asked anew), and not while the
// program is closing.
#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QWidget>

namespace corvane {

class AwaitedRead {
public:
    // The control disabled while the wait lasts (the window's, made after
    // this object).
    void setControl(QWidget* control) { control_ = control; }

    void await(quint64 ticket)
    {
        ticket_ = ticket;
        if (control_)
            control_->setEnabled(ticket_ == 0);
    }
    void drop() { await(0); }
    bool waiting() const { return ticket_ != 0; }

    // True when the answer with `ticket` is to be shown; the wait ends then.
    bool take(quint64 ticket)
    {
        if (ticket != ticket_ || NestedWaits::givingUp() || QCoreApplication::closingDown())
            return false;
        drop();
        return true;
    }

private:
    QWidget* control_ = nullptr;
    quint64 ticket_ = 0;  // 0: none awaited
};

}  // namespace corvane
