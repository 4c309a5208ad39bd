#pragma once
// A table held by another workstation: a session on a thread of its own runs
// a LOCK TABLES statement and keeps the lock until release() or until
// `holdMs` has passed, so a statement that waits for it without a bound
// still ends (late) instead of hanging the test. Some tests count on a short
// hold running out by itself within a bound of the program, so it is not
// scaled.
//
// held() says the lock is still taken. A call that came back while it is
// true did not wait for the table: a wait would have lasted until the lock
// was let go. Tests check that order instead of timing the call.
#include "data/connection.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvane::test {

class TableLock {
public:
    TableLock(const ConnectionParams& params, const QString& lockSql, int holdMs = 6000)
        : m_thread([=, this] { hold(params, lockSql, holdMs); })
    {
    }
    ~TableLock() { release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // Waits until the lock is taken; false when it could not be.
    bool locked()
    {
        while (m_state == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_state >= 1;
    }
    // Taken and not let go yet (neither released nor run out).
    bool held() const { return m_state == 1; }
    void release()
    {
        m_finish = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void hold(const ConnectionParams& params, const QString& lockSql, int holdMs)
    {
        {
            ScopedConnection c(params, QStringLiteral("other_seat"));
            QSqlDatabase db = c.db();
            if (!c.isOpen() || !QSqlQuery(db).exec(lockSql)) {
                m_state = -1;
                return;
            }
            m_state = 1;
            QElapsedTimer t;
            t.start();
            while (!m_finish && t.elapsed() < holdMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_state = 2;  // before the waiters are let in
            QSqlQuery(db).exec(QStringLiteral("UNLOCK TABLES"));
        }
    }

    std::atomic<int> m_state{0};  // 0 taking, 1 held, 2 let go, -1 failed
    std::atomic<bool> m_finish{false};
    std::thread m_thread;
};

}  // namespace corvane::test
