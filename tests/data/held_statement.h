#pragma once
// A link lost in the middle of a statement, on purpose. Another session, on
// a thread of its own, takes a table lock that makes the statements under
// test wait, and kills the connection of each waiting statement whose text
// is LIKE one of the patterns, up to `kills` of them. The lock goes
// `holdMs` after the last of those kills, when the object goes, or after 20 s at the
// latest; statements sent after the last kill wait for it and then run.
#include "data/connection.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvane::test {

class HeldStatementKiller {
public:
    HeldStatementKiller(const ConnectionParams& params, const QString& lockSql, const QStringList& killLike,
                        int kills = 1, int holdMs = 300)
        : m_thread([=, this] { hold(params, lockSql, killLike, kills, holdMs); })
    {
    }
    ~HeldStatementKiller() { release(); }
    HeldStatementKiller(const HeldStatementKiller&) = delete;
    HeldStatementKiller& operator=(const HeldStatementKiller&) = delete;

    // Waits until the lock is taken; false when it could not be.
    bool locked()
    {
        while (m_locked == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_locked == 1;
    }
    // Lets the lock go and ends the session's thread.
    void release()
    {
        m_finish = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The texts of the statements whose connection was killed, in order;
    // complete once released.
    QStringList killed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_killed;
    }

private:
    void hold(const ConnectionParams& params, const QString& lockSql, const QStringList& killLike, int kills,
              int holdMs)
    {
        ScopedConnection c(params, QStringLiteral("holder"));
        QSqlDatabase db = c.db();
        if (!c.isOpen() || !QSqlQuery(db).exec(lockSql)) {
            m_locked = -1;
            return;
        }
        m_locked = 1;
        QStringList like;
        for (qsizetype i = 0; i < killLike.size(); ++i)
            like << QStringLiteral("INFO LIKE ?");
        const QString find = QStringLiteral("SELECT ID, INFO FROM information_schema.PROCESSLIST "
                                            "WHERE ID <> CONNECTION_ID() AND COMMAND <> 'Killed' AND (%1)")
                                 .arg(like.join(QStringLiteral(" OR ")));
        QSet<qint64> done;
        QElapsedTimer all, sinceLast;
        all.start();
        while (!m_finish && all.elapsed() < testCapMs(kHangCapMs) && !(sinceLast.isValid() && sinceLast.elapsed() >= holdMs)) {
            QSqlQuery q(db);
            q.prepare(find);
            for (const QString& pattern : killLike)
                q.addBindValue(pattern);
            const bool looked = q.exec();
            while (looked && done.size() < kills && q.next()) {
                const qint64 id = q.value(0).toLongLong();
                if (done.contains(id))
                    continue;
                done.insert(id);
                const QString text = q.value(1).toString();
                if (QSqlQuery(db).exec(QStringLiteral("KILL CONNECTION %1").arg(id))) {
                    QMutexLocker lock(&m_mutex);
                    m_killed << text;
                }
                if (done.size() == kills)
                    sinceLast.start();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QSqlQuery(db).exec(QStringLiteral("UNLOCK TABLES"));
    }

    std::atomic<int> m_locked{0};  // 1 locked, -1 failed
    std::atomic<bool> m_finish{false};
    mutable QMutex m_mutex;
    QStringList m_killed;
    std::thread m_thread;  // last: it starts once the rest is there
};

}  // namespace corvane::test
