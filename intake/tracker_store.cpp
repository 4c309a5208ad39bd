#include "intake/tracker_store.h"

#include <QThread>

#include "intake/tracker_server.h"

namespace corvane {

TrackerStore::TrackerStore(ConnectionParams params, TrackerBusyFlag& busy) : m_params(std::move(params)), m_busy(busy)
{
}

TrackerStore::~TrackerStore() { stop(); }

bool TrackerStore::start(QObject* context, Done done, QString* error)
{
    stop();
    m_context = context;
    m_done = std::move(done);
    m_stopping = false;
    m_opened = m_openFailed = false;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("tracker_store"));
    m_thread->start();
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_opened || m_openFailed; });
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
    if (!m_thread)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void TrackerStore::run()
{
    TrackerRowStore rows(m_params);
    {
        QString why;
        const bool ok = rows.open(&why);
        std::lock_guard lock(m_mutex);
        m_opened = ok;
        m_openFailed = !ok;
        m_openError = why;
        m_wake.notify_all();
        if (!ok)
            return;
    }
    for (;;) {
        Items items;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.isEmpty(); });
            if (m_waiting.isEmpty())
                break;  // stopping, nothing left
            items.swap(m_waiting);
        }
        // The selection loader reads the messages right now: wait for it,
        // but not at the end (its thread may be the one ending the server):
        // then the packets stay unanswered and are sent again.
        bool held = false;
        for (;;) {
            held = m_busy.tryTake();
            if (held)
                break;
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            QThread::msleep(1);
        }
        if (!held) {
            for (Item& it : items)
                it.packet.error = QStringLiteral("busy");
            QMetaObject::invokeMethod(
                m_context, [done = m_done, items = std::move(items)]() mutable { done(std::move(items), 0); },
                Qt::QueuedConnection);
            continue;
        }
        QVector<TrackerRowStore::Packet> packets;
        packets.reserve(items.size());
        for (Item& it : items)
            packets.append(std::move(it.packet));
        const qint64 before = rows.insertsRun();
        rows.store(packets);
        const qint64 inserts = rows.insertsRun() - before;
        m_busy.release();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i].packet = std::move(packets[i]);
        QMetaObject::invokeMethod(
            m_context, [done = m_done, items = std::move(items), inserts]() mutable { done(std::move(items), inserts); },
            Qt::QueuedConnection);
    }
}

}  // namespace corvane
