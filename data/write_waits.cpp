/*
 * Keeps the running database jobs in one process-wide registry and has a detached thread ask the
 * servers which of them wait for a lock to write. jobStarted() and jobEnded() change the list
 * under the registry's mutex; look() picks the due jobs under it, queries without it, then writes
 * the found tables back by ticket. tell() hands a changed list of tables to the owner's thread by
 * a queued call. The shared Watch lets the thread outlive its WriteWaits.
 */
#include "data/write_waits.h"

#include "data/closing_links.h"
#include "data/open_links.h"
#include "shell/language.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

namespace {

qint64 nowMs()
{
    // On the steady clock a change of the system time neither makes a job due early nor holds it
    // back.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Which server a job's connection is on: jobs of one server are looked at
// with one statement.
QString serverKey(const ConnectionParams& p)
{
    // User app on port 3306 of host db gives "app:3306@db"; for a private server the socket path
    // alone decides.
    return p.privateServer ? QStringLiteral("socket:") + p.socketPath
                           : QStringLiteral("%1:%2@%3").arg(p.user, QString::number(p.port), p.host);
}

// Holds its own copy of the parameters, so the look can connect without reaching into the job's
// owner.
struct Job {
    ConnectionParams params;
    unsigned long threadId = 0;
    qint64 startedMs = 0;
    QString table;  // the table its statement waits on, as last looked at
};

}  // namespace

// Once the thread runs, the fields are read and written under the registry's mutex only. The
// thread holds a shared_ptr of its own, so the Watch stays valid after the destructor has given up
// waiting.
struct WriteWaits::Watch {
    WriteWaits* owner = nullptr;  // null once the WriteWaits is gone
    bool stop = false;
    bool idle = false;  // waits for a job to start
    bool done = false;  // the look's thread has ended
    QStringList published;
    QStringList linkNames;  // the look's open connections, for the cut
};

namespace {

// One condition variable serves the idle look, the pause between looks and the destructor's wait
// for `done`, hence notify_all() everywhere. Tickets start at 1, which leaves 0 free to mean "not
// listed".
struct Registry {
    std::mutex mutex;
    std::condition_variable wake;
    std::map<quint64, Job> jobs;
    quint64 lastTicket = 0;
    std::shared_ptr<WriteWaits::Watch> watch;
};

// Never destroyed: a look let go at the program's end may still use it.
Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

// Under the registry's lock: the tables the listed jobs wait on, sorted,
// each once.
QStringList waitedTables(const Registry& r)
{
    QSet<QString> set;
    for (const auto& [ticket, job] : r.jobs)
        if (!job.table.isEmpty())
            set.insert(job.table);
    QStringList tables(set.begin(), set.end());
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

}  // namespace

void WriteWaits::tell(Watch& watch, const QStringList& tables)
{
    if (tables == watch.published || !watch.owner)
        return;
    watch.published = tables;
    WriteWaits* owner = watch.owner;
    // The caller holds the mutex, under which the destructor clears `owner`, so the object still
    // exists here. Qt drops queued calls to a destroyed object, and the receivers of changed() run
    // later, without the mutex.
    QMetaObject::invokeMethod(
        owner,
        [owner, tables] {
            owner->tables_ = tables;
            emit owner->changed(tables);
        },
        Qt::QueuedConnection);
}

WriteWaits::WriteWaits(QObject* parent) : QObject(parent), watch_(std::make_shared<Watch>())
{
    watch_->owner = this;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.watch)
            r.watch->stop = true;
        r.watch = watch_;
        r.wake.notify_all();
    }
    std::thread(&WriteWaits::look, watch_).detach();
}

WriteWaits::~WriteWaits()
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    watch_->owner = nullptr;
    watch_->stop = true;
    // A newer WriteWaits may have taken the place already; its watch must stay.
    if (r.watch == watch_)
        r.watch.reset();
    // closeLink() takes a name off this list before it closes the connection, so a name found here
    // has not been closed yet.
    for (const QString& name : watch_->linkNames)
        OpenLinks::cut(name);
    r.wake.notify_all();
    // A look cut in its statement ends at once; one still connecting to a
    // server that does not answer is let go (it no longer reaches this
    // object).
    r.wake.wait_for(lock, std::chrono::seconds(1), [this] { return watch_->done; });
}

quint64 WriteWaits::jobStarted(const ConnectionParams& params, unsigned long threadId)
{
    if (threadId == 0)
        return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const quint64 ticket = ++r.lastTicket;
    r.jobs.emplace(ticket, Job{params, threadId, nowMs(), {}});
    // An idle look sleeps without limit or until an older job falls due, so it must work out its
    // sleep anew. A busy one reads the list again on its next turn anyway.
    if (r.watch && r.watch->idle)
        r.wake.notify_all();
    return ticket;
}

void WriteWaits::jobEnded(quint64 ticket)
{
    if (ticket == 0)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.jobs.find(ticket);
    if (it == r.jobs.end())
        return;
    // A job without a found table leaves the told list as it is. Otherwise the list is built again
    // from the remaining jobs, as another one may wait on the same table.
    const bool told = !it->second.table.isEmpty();
    r.jobs.erase(it);
    if (told && r.watch)
        tell(*r.watch, waitedTables(r));
}

void WriteWaits::look(std::shared_ptr<Watch> watch)
{
    struct Server {
        ConnectionParams params;
        std::map<unsigned long, quint64> tickets;  // by connection id
    };
    Registry& r = registry();
    std::map<QString, QString> links;  // connection names by server key
    // The key is taken by value: callers pass links.begin()->first, which the erase destroys. The
    // mutex is locked inside, so it must not be held by the caller.
    const auto closeLink = [&r, &links, &watch](QString key) {
        const QString name = links[key];
        links.erase(key);
        {
            std::lock_guard lock(r.mutex);
            watch->linkNames.removeOne(name);
        }
        ConnectionFactory::closeThreadConnection(name);
    };
    // The open connection to the server of `key`, opened when it is not.
    const auto linkTo = [&r, &links, &watch](const QString& key, const ConnectionParams& params) {
        if (const auto it = links.find(key); it != links.end())
            return QSqlDatabase::database(it->second, false);
        const QString name = ConnectionFactory::uniqueName(QStringLiteral("write_waits"));
        {
            std::lock_guard lock(r.mutex);
            // Checked under the same lock that adds the name. The destructor sets `stop` and cuts
            // the listed names in one locked stretch, so either it finds the name or this test
            // sees the stop.
            if (watch->stop)
                return QSqlDatabase();
            watch->linkNames << name;  // cut by the destructor, even while it opens
        }
        links[key] = name;
        return ConnectionFactory(closingParams(params)).openThreadConnection(name);
    };

    std::unique_lock lock(r.mutex);
    while (!watch->stop) {
        const qint64 now = nowMs();
        std::map<QString, Server> due;
        qint64 nextDue = -1;
        for (const auto& [ticket, job] : r.jobs) {
            // A job started at 5000 is due at 6000; at 5400, with no other job listed, the look
            // sleeps for the 600 ms left.
            const qint64 at = job.startedMs + kNoticeAfterMs;
            if (at <= now) {
                Server& s = due[serverKey(job.params)];
                s.params = job.params;
                s.tickets[job.threadId] = ticket;
            } else if (nextDue < 0 || at < nextDue) {
                nextDue = at;
            }
        }
        if (due.empty()) {
            // Connections are not kept open while no job is due. Closing them needs the mutex
            // released, and jobs may come or go meanwhile, so the list is read again from the
            // start.
            if (!links.empty()) {
                lock.unlock();
                while (!links.empty())
                    closeLink(links.begin()->first);
                lock.lock();
                continue;
            }
            // Waking without cause does no harm, since each turn works out the due jobs afresh.
            watch->idle = true;
            if (nextDue < 0)
                r.wake.wait(lock);
            else
                r.wake.wait_for(lock, std::chrono::milliseconds(nextDue - now));
            watch->idle = false;
            continue;
        }
        // Connecting and querying can take long; with the mutex held, every job's start and end
        // would wait for the server.
        lock.unlock();

        std::map<quint64, QString> found;
        for (const auto& [key, server] : due) {
            bool looked = false;
            {
                // `db` and `q` end with this block, before closeLink() below: Qt wants no handle
                // or query left on a connection that is removed.
                QSqlDatabase db = linkTo(key, server.params);
                QSqlQuery q(db);
                looked = db.isOpen()
                    && q.exec(QStringLiteral("SELECT ID, TIME_MS, INFO FROM information_schema.PROCESSLIST "
                                             "WHERE STATE LIKE 'Waiting for%'"));
                while (looked && q.next()) {
                    const auto t = server.tickets.find(q.value(0).toULongLong());
                    // Skips other programs' connections and short waits: a job running for 5000 ms
                    // whose row shows a TIME_MS of 300 is not reported yet.
                    if (t == server.tickets.end() || q.value(1).toDouble() < kNoticeAfterMs)
                        continue;
                    const QString table = writtenTableOf(q.value(2).toString());
                    if (!table.isEmpty())
                        found[t->second] = table;
                }
            }
            // A connection that did not open or answer is opened anew at
            // the next look.
            if (!looked && links.count(key))
                closeLink(key);
        }

        // Jobs that ended during the query are no longer listed and are passed over. A job with
        // nothing found gets an empty table, which also clears a wait that is over.
        lock.lock();
        for (const auto& [key, server] : due)
            for (const auto& [id, ticket] : server.tickets)
                if (const auto it = r.jobs.find(ticket); it != r.jobs.end())
                    it->second.table = found.count(ticket) ? found[ticket] : QString();
        tell(*watch, waitedTables(r));
        // Only `stop` ends this pause early; a job that starts meanwhile is seen on the next turn.
        r.wake.wait_for(lock, std::chrono::milliseconds(kLookMs), [&watch] { return watch->stop; });
    }
    lock.unlock();
    while (!links.empty())
        closeLink(links.begin()->first);
    lock.lock();
    // Set last, after the connections are closed, and under the mutex, so the destructor's wait
    // cannot miss it.
    watch->done = true;
    r.wake.notify_all();
}

QString writtenTableOf(const QString& statement)
{
    // A name: `quoted` or bare, with the database before it or not.
    static const QString name = QStringLiteral(R"((?:(?:`[^`]+`|[\w$]+)\s*\.\s*)?(`[^`]+`|[\w$]+))");
    // Anchored at the start, after any leading comments, so a SELECT that merely mentions such
    // words does not match. The dot matches line breaks too, for comments and DELETE lists of
    // several lines. The name holds the only capturing group, so captured(1) is the table without
    // its database.
    static const QRegularExpression writes(
        QStringLiteral(R"(^\s*(?:/\*.*?\*/\s*)*(?:)"
                       R"((?:INSERT|REPLACE)\s+(?:(?:LOW_PRIORITY|DELAYED|HIGH_PRIORITY|IGNORE)\s+)*(?:INTO\s+)?)"
                       R"(|UPDATE\s+(?:(?:LOW_PRIORITY|IGNORE)\s+)*)"
                       R"(|DELETE\s+(?:.*?\s)?FROM\s+)"
                       R"(|TRUNCATE\s+(?:TABLE\s+)?))")
            + name,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = writes.match(statement);
    if (!m.hasMatch())
        return QString();
    const QString table = m.captured(1);
    // For INSERT INTO `db`.`tracks` the capture is 8 characters with its quotes, and mid(1, 6)
    // leaves tracks.
    return table.startsWith(u'`') ? table.mid(1, table.size() - 2) : table;
}

QString writeWaitText(const QStringList& tables)
{
    if (tables.isEmpty())
        return QString();
    const QString names = tables.join(QStringLiteral(", "));
    // One table and several have whole sentences of their own, as the Russian noun and adjective
    // change with the number; for a and b, %1 becomes "a, b".
    if (tables.size() == 1)
        return Language::instance()
            .windowText(QStringLiteral("Form1"), QStringLiteral("writeWait.one"),
                        QStringLiteral("Запись ждёт: таблица %1 занята другим рабочим местом"))
            .arg(names);
    return Language::instance()
        .windowText(QStringLiteral("Form1"), QStringLiteral("writeWait.many"),
                    QStringLiteral("Запись ждёт: таблицы %1 заняты другим рабочим местом"))
        .arg(names);
}

}  // namespace corvane
