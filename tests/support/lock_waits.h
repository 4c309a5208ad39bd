#pragma once
// Which sessions wait for a table another session holds, as the server
// reports them: a thread with a connection of its own looks at the process
// list every few milliseconds and keeps the ids of the sessions it saw
// waiting for a table. A test shows with it on which connection a statement
// waited (the main one or a worker's) without timing anything: a wait for a
// held table lasts until the session's lock bound or the table's release,
// far longer than the time between two looks.
#include "data/connection.h"

#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace corvane::test {

class LockWaitWatch {
public:
    explicit LockWaitWatch(const ConnectionParams& params) : m_thread([=, this] { watch(params); }) {}
    ~LockWaitWatch() { stop(); }
    LockWaitWatch(const LockWaitWatch&) = delete;
    LockWaitWatch& operator=(const LockWaitWatch&) = delete;

    // Waits for the first look; false when the watch could not look.
    bool watching()
    {
        while (m_state == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_state == 1;
    }
    // `id` was seen waiting for a table at some look.
    bool sawWaiting(qint64 id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ever.contains(id);
    }
    // The texts of the statements seen waiting for a table, each once.
    QStringList statementsSeen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    // At the last look a session other than `id` waited for a table.
    bool otherWaitsNow(qint64 id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !(m_now - QSet<qint64>{id}).isEmpty();
    }
    void stop()
    {
        m_finish = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void watch(const ConnectionParams& params)
    {
        ScopedConnection c(params, QStringLiteral("lock_watch"));
        QSqlDatabase db = c.db();
        QSqlQuery q(db);
        do {
            QSet<qint64> waiting;
            if (!c.isOpen()
                || !q.exec(QStringLiteral("SELECT ID, INFO FROM information_schema.PROCESSLIST "
                                          "WHERE STATE LIKE 'Waiting for table%'"))) {
                if (m_state == 0)
                    m_state = -1;
                return;
            }
            QStringList texts;
            while (q.next()) {
                waiting.insert(q.value(0).toLongLong());
                texts << q.value(1).toString();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_now = waiting;
                m_ever += waiting;
                for (const QString& text : texts)
                    if (!m_texts.contains(text))
                        m_texts << text;
            }
            m_state = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (!m_finish);
    }

    mutable std::mutex m_mutex;
    QSet<qint64> m_now;
    QSet<qint64> m_ever;
    QStringList m_texts;
    std::atomic<int> m_state{0};  // 0 not looked yet, 1 looking, -1 failed
    std::atomic<bool> m_finish{false};
    std::thread m_thread;
};

}  // namespace corvane::test
