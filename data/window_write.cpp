/*
 * Counts the writes that windows hand to their workers and tells the program's close which of them
 * were not saved. A write is counted when posted and counted off in backFrom; during the close,
 * failures and unfinished writes are what unsavedLine adds up. The static methods serve the close
 * in the order closeBegins, finishAll, giveUpAtClose, unsavedAtClose, and a window destroyed on
 * the way leaves its line in a shared list.
 */
#include "data/window_write.h"

#include "platform/worker_call.h"

#include <QList>

namespace corvane {
namespace {

// Every WindowWrite alive, and the lines of those that went while the close
// ran. Main thread only.
QList<WindowWrite*>& alive()
{
    static QList<WindowWrite*> list;
    return list;
}

QStringList& goneUnsaved()
{
    static QStringList lines;
    return lines;
}

}  // namespace

QString writeConnectFailureText(const QString& openError)
{
    return openError.isEmpty() ? QStringLiteral("нет соединения с базой") : openError;
}

WindowWrite::WindowWrite(const QString& name, const QString& caption, QObject* parent)
    : QObject(parent), worker_(std::make_unique<DbWorker>(name)), caption_(caption)
{
    alive().append(this);
}

WindowWrite::~WindowWrite()
{
    alive().removeOne(this);
    // Once unsavedAtClose has taken this window's line, reported_ keeps it from being listed
    // twice. The line is made before the worker goes, while the pending counts still stand.
    if (!reported_ && (closing_ || !failedByKind_.isEmpty())) {
        const QString line = unsavedLine();
        if (!line.isEmpty())
            goneUnsaved() << line;
    }
    // The worker ends while this object is still whole, because a running write uses `this` to
    // hand back its outcome.
    worker_.reset();
}

bool WindowWrite::backFrom(const QString& kind, bool ok)
{
    if (givenUp_)
        return false;  // already counted as not saved by the close
    --pending_;
    if (--pendingByKind_[kind] <= 0)
        pendingByKind_.remove(kind);
    // From the close's request on (the waits give up until the close runs).
    if (!ok && (closing_ || NestedWaits::givingUp()))
        ++failedByKind_[kind];
    return true;
}

QString WindowWrite::unsavedLine() const
{
    // Failed and still pending writes are added per kind: failed {a: 1} with pending {a: 2, b: 1}
    // gives "caption: a: 3, b: 1".
    QMap<QString, int> lost = failedByKind_;
    for (auto it = pendingByKind_.cbegin(); it != pendingByKind_.cend(); ++it)
        lost[it.key()] += it.value();
    QStringList counts;
    for (auto it = lost.cbegin(); it != lost.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        counts << (it.key().isEmpty() ? QString::number(it.value())
                                      : QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
    }
    if (counts.isEmpty())
        return QString();
    return caption_ + QStringLiteral(": ") + counts.join(QStringLiteral(", "));
}

void WindowWrite::closeBegins()
{
    for (WindowWrite* w : alive())
        w->closing_ = true;
}

bool WindowWrite::finishAll(int timeoutMs)
{
    // A window given up on counts as back, since its pending_ never falls again.
    const auto allBack = [] {
        for (const WindowWrite* w : alive())
            if (w->pending_ > 0 && !w->givenUp_)
                return false;
        return true;
    };
    if (allBack())
        return true;
    EventWait wait;
    QObject guard;  // ends the connections with this call
    for (WindowWrite* w : alive()) {
        connect(w, &WindowWrite::landed, &guard, [&wait] { wait.wake(); });
        // A window gone meanwhile takes its writes with it.
        connect(w, &QObject::destroyed, &guard, [&wait] { wait.wake(); });
    }
    return wait.until(allBack, timeoutMs);
}

bool WindowWrite::giveUpAtClose()
{
    bool any = false;
    for (WindowWrite* w : alive()) {
        if (w->pending_ <= 0 || w->givenUp_)
            continue;
        any = true;
        // pending_ stays as it is: backFrom turns late outcomes away, so unsavedLine still counts
        // these writes.
        w->givenUp_ = true;
        w->worker_->dropWaiting();
    }
    return any;
}

QStringList WindowWrite::unsavedAtClose()
{
    QStringList lines = goneUnsaved();
    goneUnsaved().clear();
    for (WindowWrite* w : alive()) {
        w->reported_ = true;
        const QString line = w->unsavedLine();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

}  // namespace corvane
