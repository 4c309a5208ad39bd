#pragma once
// The one answer of a tree editor's store (the laid routes, the bookmarks
// panel, the settlements directory) that its window waits for. The ticket
// wait itself is AwaitedAnswer's (the control that asked is disabled while
// it lasts; an answer is followed only for the awaited ticket, not after
// the window dropped the wait, nor while the program is closing); beside it
// sits what the answer goes on with, the editor's step.
#include "shell/windows/awaited_answer.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace corvane {

// What an awaited answer of a tree editor goes on with.
template <class Step>
struct EditStep {
    Step step{};
    QString what;  // the failure's text
    qint32 selectId = -1;
    QString selectPath;
    QString oldPath;  // a group's rename: its path before
};

template <class Step>
class EditWait {
public:
    bool waiting() const { return answer_.waiting(); }

    // Awaits `ticket` (0: the store refused; nothing changes and the answer
    // is false). `control` is disabled until the wait ends.
    bool await(quint64 ticket, Step step, QWidget* control, const QString& what = QString(), qint32 selectId = -1,
               const QString& selectPath = QString())
    {
        if (ticket == 0)
            return false;
        step_ = EditStep<Step>{step, what, selectId, selectPath, {}};
        answer_.setControl(control);
        answer_.await(ticket);
        return true;
    }
    // The step being awaited, for what the editor learns after it asked.
    EditStep<Step>& awaited() { return step_; }
    // The wait ends, its control enabled again; gives the step that was
    // awaited, none when nothing was.
    std::optional<EditStep<Step>> drop()
    {
        if (!answer_.waiting())
            return std::nullopt;
        answer_.drop();
        answer_.setControl(nullptr);
        return std::exchange(step_, EditStep<Step>{});
    }
    // True when the answer with `ticket` is to be followed: the wait ends
    // then and *taken gets its step.
    bool take(quint64 ticket, EditStep<Step>* taken)
    {
        if (!answer_.take(ticket))
            return false;
        answer_.setControl(nullptr);
        *taken = std::exchange(step_, EditStep<Step>{});
        return true;
    }

private:
    AwaitedAnswer answer_;
    EditStep<Step> step_;
};

}  // namespace corvane
