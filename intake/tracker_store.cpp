#include "intake/tracker_store.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include "intake/stored_row_state.h"
#include "intake/tracker_records.h"
#include "intake/tracker_server.h"
#include "platform/worker_threads.h"

#include <utility>

namespace corvane {

struct TrackerStore::Shared {
    ConnectionParams params;
    // Records of statements lost with their link.
    std::shared_ptr<StoreDoubts> doubts = std::make_shared<StoreDoubts>();
    // The owner's: not touched once the threads were let go.
    TrackerBusyFlag* busy = nullptr;
    const std::atomic<bool>* keepRows = nullptr;
    QObject* context = nullptr;
    Done done;

    std::mutex mutex;
    std::condition_variable wake;
    Items waiting;
    int threads = 0;
    int openedCount = 0;
    int active = 0;                   // threads storing now (the busy flag is held)
    QHash<quint64, int> inHand;       // connection -> packets in a thread's hands
    QSet<qint64> storing;             // the server's ids of the connections storing now
    bool stopping = false;
    qsizetype unstoredSinceStop = 0;  // packets handed back unstored once stopping
    // Start-up: the connections' outcome.
    bool openFailed = false;
    QString openError;
    // The bounded stop gave up on what waits: no connection is opened
    // any more, no packet taken.
    std::atomic<bool> abandoned{false};
    // The threads were let go: they no longer reach the owner.
    bool letGo = false;

    // Under the mutex: a waiting packet of a connection none of whose
    // packets is in a store thread's hands.
    bool takeable() const
    {
        for (const Item& it : waiting)
            if (!inHand.contains(it.tag.connection))
                return true;
        return false;
    }

    // The batch goes back to the context; its packets leave the thread's
    // hands. Nothing goes back once the threads were let go.
    void giveBack(Items items, qint64 inserts)
    {
        {
            std::lock_guard lock(mutex);
            if (letGo)
                return;
            for (const Item& it : items) {
                if (stopping && !it.packet.stored)
                    ++unstoredSinceStop;
                if (--inHand[it.tag.connection] <= 0)
                    inHand.remove(it.tag.connection);
            }
            // Posted while the connections are still counted: a later batch
            // of the same connection is posted after this one.
            QMetaObject::invokeMethod(
                context, [done = done, items = std::move(items), inserts]() mutable { done(std::move(items), inserts); },
                Qt::QueuedConnection);
        }
        wake.notify_all();
    }
};

TrackerStore::TrackerStore(ConnectionParams params, TrackerBusyFlag& busy, const std::atomic<bool>& keepRows)
    : m_params(std::move(params)), m_busy(busy), m_keepRows(keepRows)
{
}

TrackerStore::~TrackerStore() { stop(); }

bool TrackerStore::start(QObject* context, Done done, QString* error)
{
    stop();
    m_boundedUnstored = 0;
    m_shared = std::make_shared<Shared>();
    Shared& s = *m_shared;
    s.params = m_params;
    s.busy = &m_busy;
    s.keepRows = &m_keepRows;
    s.context = context;
    s.done = std::move(done);
    s.threads = kConnections;
    for (int i = 0; i < kConnections; ++i) {
        QThread* t = QThread::create([shared = m_shared] { run(shared); });
        t->setObjectName(QStringLiteral("tracker_store"));
        WorkerThreads::count(t);
        t->start();
        m_threads.append(t);
    }
    std::unique_lock lock(s.mutex);
    s.wake.wait(lock, [&s] { return s.openedCount == s.threads || s.openFailed; });
    if (s.openFailed) {
        if (error)
            *error = s.openError;
        lock.unlock();
        stop();
        return false;
    }
    return true;
}

void TrackerStore::add(Items items)
{
    if (!m_shared)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->waiting += std::move(items);
    }
    m_shared->wake.notify_all();
}

void TrackerStore::stop()
{
    std::lock_guard stopping(m_stopMutex);
    if (m_threads.isEmpty())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->wake.notify_all();
    for (QThread* t : m_threads) {
        t->wait();
        delete t;
    }
    m_threads.clear();
}

qsizetype TrackerStore::stopBounded()
{
    std::lock_guard stopping(m_stopMutex);
    if (m_threads.isEmpty())
        return m_boundedUnstored;
    Shared& s = *m_shared;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    const auto waitAll = [this](int ms) {
        const QDeadlineTimer until(ms);
        bool all = true;
        for (QThread* t : m_threads)
            all = t->wait(until) && all;
        return all;
    };
    qsizetype givenUp = 0;
    bool ended = waitAll(kStopGraceMs);
    if (!ended) {
        // What still waits is given up; the statements under way are
        // killed, so that what they store is not stored after all.
        {
            std::lock_guard lock(s.mutex);
            s.abandoned = true;
            givenUp += s.waiting.size();
            s.waiting.clear();
        }
        s.wake.notify_all();
        killStatements();
        ended = waitAll(kStopCutMs);
    }
    if (ended) {
        for (QThread* t : m_threads)
            delete t;
    } else {
        // Let go: each thread ends on its own; its object belongs to the
        // server's thread, which may have ended by then, and is deleted on
        // the main thread.
        std::lock_guard lock(s.mutex);
        s.letGo = true;
        for (int n : std::as_const(s.inHand))
            givenUp += n;
        if (s.active > 0) {
            s.active = 0;
            m_busy.release();
        }
        for (QThread* t : m_threads)
            WorkerThreads::deleteWhenFinished(t);
    }
    m_threads.clear();
    std::lock_guard lock(s.mutex);
    m_boundedUnstored = givenUp + s.unstoredSinceStop;
    return m_boundedUnstored;
}

void TrackerStore::killStatements()
{
    QSet<qint64> ids;
    {
        std::lock_guard lock(m_shared->mutex);
        ids = m_shared->storing;
    }
    if (ids.isEmpty())
        return;
    ConnectionParams p = m_params;
    p.connectTimeoutSeconds = kStopKillSeconds;
    p.readTimeoutSeconds = kStopKillSeconds;
    p.writeTimeoutSeconds = kStopKillSeconds;
    p.limitReads = true;
    const QString name = ConnectionFactory::uniqueName(QStringLiteral("tracker_store_kill"));
    {
        QSqlDatabase db = ConnectionFactory(p).openThreadConnection(name);
        if (db.isOpen())
            for (qint64 id : ids)
                QSqlQuery(db).exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    }
    ConnectionFactory::closeThreadConnection(name);
}

void TrackerStore::run(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    TrackerRowStore rows(s.params, s.doubts);
    rows.setAbandoned(&s.abandoned);
    {
        QString why;
        const bool ok = rows.open(&why);
        std::lock_guard lock(s.mutex);
        if (ok)
            ++s.openedCount;
        s.openFailed = s.openFailed || !ok;
        s.openError = why;
        s.wake.notify_all();
        if (!ok)
            return;
    }
    for (;;) {
        Items items;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&s] { return s.abandoned || s.takeable() || (s.stopping && s.waiting.isEmpty()); });
            if (s.abandoned || !s.takeable())
                break;  // stopping, nothing left (or given up)
            // Every packet that waits, but those of a connection whose
            // earlier packets another store thread has in hand: they follow
            // them, so that a device's packets are stored and answered in
            // the order they came.
            Items rest;
            for (Item& it : s.waiting) {
                if (s.inHand.contains(it.tag.connection))
                    rest.append(std::move(it));
                else
                    items.append(std::move(it));
            }
            s.waiting.swap(rest);
            for (const Item& it : items)
                ++s.inHand[it.tag.connection];
        }
        for (Item& it : items)
            if (!it.wire.bytes.isEmpty()) {
                it.packet.rows = decode_tcp_packet(it.wire.bytes, it.wire.receivedAt, it.wire.tzOffset,
                                                   it.wire.skipRecords);
                it.wire.bytes.clear();
            }
        // The selection loader reads the messages right now: wait for it,
        // but not at the end (its thread may be the one ending the server):
        // then the packets stay unanswered and are sent again.
        bool held = false;
        for (;;) {
            {
                std::lock_guard lock(s.mutex);
                if (s.letGo)
                    return;
                if (s.active > 0 || s.busy->tryTake()) {
                    ++s.active;
                    held = true;
                    s.storing.insert(rows.openConnectionId());
                    break;
                }
                if (s.stopping)
                    break;
            }
            QThread::msleep(1);
        }
        if (!held) {
            for (Item& it : items)
                it.packet.error = QStringLiteral("busy");
            s.giveBack(std::move(items), 0);
            continue;
        }
        QVector<TrackerRowStore::Packet> packets;
        packets.reserve(items.size());
        for (Item& it : items)
            packets.append(std::move(it.packet));
        const qint64 storingId = rows.openConnectionId();
        const qint64 before = rows.insertsRun();
        rows.store(packets);
        const qint64 inserts = rows.insertsRun() - before;
        bool keepRows = false;
        {
            std::lock_guard lock(s.mutex);
            s.storing.remove(storingId);
            if (s.letGo)
                return;
            if (--s.active == 0)
                s.busy->release();
            keepRows = s.keepRows->load();
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            it.packet = std::move(packets[i]);
            if (it.packet.stored && it.tag.reply && it.tag.line)
                it.answerSent = it.tag.line->send(it.tag.answer);
        }
        for (Item& it : items) {
            it.rowCount = it.packet.rows.size();
            if (it.packet.stored)
                it.newest = newest_rows(it.packet.rows);
            if (!keepRows)
                it.packet.rows = PendingRows();
        }
        s.giveBack(std::move(items), inserts);
    }
}

}  // namespace corvane
