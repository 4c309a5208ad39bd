#pragma once
// The one answer of a tree editor's store (the bookmarks panel, the
// settlements directory) that its window waits for: the request's ticket,
// the control that asked (disabled while the wait lasts) and what the answer
// goes on with. An answer is taken only when it carries the awaited ticket:
// not after the window dropped the wait (it was hidden), and not while the
// program is closing.
#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace corvane {

template <class Step>
struct AwaitedEdit {
    quint64 ticket = 0;  // 0: none awaited
    Step step{};
    QPointer<QWidget> control;
    QString what;  // the failure's text
    qint32 selectId = -1;
    QString selectPath;
    QString oldPath;  // a group's rename: its path before

    bool waiting() const { return ticket != 0; }

    // Awaits `ticket` (0: the store refused, nothing awaited); false then.
    bool await(quint64 t, Step s, QWidget* c, const QString& failure = QString(), qint32 id = -1,
               const QString& path = QString())
    {
        if (t == 0)
            return false;
        *this = AwaitedEdit{t, s, c, failure, id, path, {}};
        if (control)
            control->setEnabled(false);
        return true;
    }
    // The wait ends, its control enabled again; gives what was awaited.
    AwaitedEdit drop()
    {
        AwaitedEdit was = std::exchange(*this, AwaitedEdit{});
        if (was.control)
            was.control->setEnabled(true);
        return was;
    }
    // True when the answer with `t` is to be shown: the wait ends then and
    // *taken gets what it was.
    bool take(quint64 t, AwaitedEdit* taken)
    {
        if (t != ticket || NestedWaits::givingUp() || QCoreApplication::closingDown())
            return false;
        *taken = drop();
        return true;
    }
};

// The open groups after a rename: paths at or below `oldPath` move to `newPath`.
inline void followRename(QStringList& expanded, const QString& oldPath, const QString& newPath)
{
    for (QString& p : expanded)
        if (p == oldPath || p.startsWith(oldPath + QLatin1Char('|')))
            p = newPath + p.mid(oldPath.size());
}

// The failure of a paste: how many rows were not written of how many.
inline QString notPastedText(int failed, int all)
{
    return QStringLiteral("Не вставлено записей: %1 из %2").arg(failed).arg(all);
}

}  // namespace corvane
