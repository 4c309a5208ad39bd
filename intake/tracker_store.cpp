#include "intake/tracker_store.h"

#include <QThread>

#include "intake/stored_row_state.h"
#include "intake/tracker_records.h"
#include "intake/tracker_server.h"

namespace corvane {

TrackerStore::TrackerStore(ConnectionParams params, TrackerBusyFlag& busy, const std::atomic<bool>& keepRows)
    : m_params(std::move(params)), m_busy(busy), m_keepRows(keepRows)
{
}

TrackerStore::~TrackerStore() { stop(); }

bool TrackerStore::start(QObject* context, Done done, QString* error)
{
    stop();
    m_context = context;
    m_done = std::move(done);
    m_stopping = false;
    m_openFailed = false;
    m_openedCount = 0;
    for (int i = 0; i < kConnections; ++i) {
        QThread* t = QThread::create([this] { run(); });
        t->setObjectName(QStringLiteral("tracker_store"));
        t->start();
        m_threads.append(t);
    }
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_openedCount == m_threads.size() || m_openFailed; });
    if (m_openFailed) {
        if (error)
            *error = m_openError;
        lock.unlock();
        stop();
        return false;
    }
    return true;
}

void TrackerStore::add(Items items)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting += std::move(items);
    }
    m_wake.notify_all();
}

void TrackerStore::stop()
{
    if (m_threads.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (QThread* t : m_threads) {
        t->wait();
        delete t;
    }
    m_threads.clear();
}

bool TrackerStore::takeable() const
{
    for (const Item& it : m_waiting)
        if (!m_inHand.contains(it.tag.connection))
            return true;
    return false;
}

void TrackerStore::giveBack(Items items, qint64 inserts)
{
    // Posted before the connections are free again: a later batch of the
    // same connection is posted after this one.
    QVector<quint64> connections;
    connections.reserve(items.size());
    for (const Item& it : items)
        connections.append(it.tag.connection);
    QMetaObject::invokeMethod(
        m_context, [done = m_done, items = std::move(items), inserts]() mutable { done(std::move(items), inserts); },
        Qt::QueuedConnection);
    {
        std::lock_guard lock(m_mutex);
        for (quint64 c : connections)
            if (--m_inHand[c] <= 0)
                m_inHand.remove(c);
    }
    m_wake.notify_all();
}

void TrackerStore::run()
{
    TrackerRowStore rows(m_params, m_doubts);
    {
        QString why;
        const bool ok = rows.open(&why);
        std::lock_guard lock(m_mutex);
        if (ok)
            ++m_openedCount;
        m_openFailed = m_openFailed || !ok;
        m_openError = why;
        m_wake.notify_all();
        if (!ok)
            return;
    }
    for (;;) {
        Items items;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return takeable() || (m_stopping && m_waiting.isEmpty()); });
            if (!takeable())
                break;  // stopping, nothing left
            // Every packet that waits, but those of a connection whose
            // earlier packets another store thread has in hand: they follow
            // them, so that a device's packets are stored and answered in
            // the order they came.
            Items rest;
            for (Item& it : m_waiting) {
                if (m_inHand.contains(it.tag.connection))
                    rest.append(std::move(it));
                else
                    items.append(std::move(it));
            }
            m_waiting.swap(rest);
            for (const Item& it : items)
                ++m_inHand[it.tag.connection];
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
                std::lock_guard lock(m_mutex);
                if (m_active > 0 || m_busy.tryTake()) {
                    ++m_active;
                    held = true;
                    break;
                }
                if (m_stopping)
                    break;
            }
            QThread::msleep(1);
        }
        if (!held) {
            for (Item& it : items)
                it.packet.error = QStringLiteral("busy");
            giveBack(std::move(items), 0);
            continue;
        }
        QVector<TrackerRowStore::Packet> packets;
        packets.reserve(items.size());
        for (Item& it : items)
            packets.append(std::move(it.packet));
        const qint64 before = rows.insertsRun();
        rows.store(packets);
        const qint64 inserts = rows.insertsRun() - before;
        {
            std::lock_guard lock(m_mutex);
            if (--m_active == 0)
                m_busy.release();
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            it.packet = std::move(packets[i]);
            if (it.packet.stored && it.tag.reply && it.tag.line)
                it.answerSent = it.tag.line->send(it.tag.answer);
        }
        const bool keepRows = m_keepRows.load();
        for (Item& it : items) {
            it.rowCount = it.packet.rows.size();
            if (it.packet.stored)
                it.newest = newest_rows(it.packet.rows);
            if (!keepRows)
                it.packet.rows = PendingRows();
        }
        giveBack(std::move(items), inserts);
    }
}

}  // namespace corvane
