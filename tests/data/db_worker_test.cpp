// The end of a database worker while its job runs: a statement that waits
// for a table another workstation holds with LOCK TABLES is cut, so the lock
// cannot keep the program from ending; a statement that works is waited for.
#include "data/db_worker.h"
#include "data/link_cut_timer.h"
#include "tests/support/networked_server_suite.h"
#include "tests/support/test_caps.h"
#include "tests/support/schema_fixture.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace corvane::test {
namespace CORVANE_TU {

// Another workstation: a session of its own thread that holds `lockSql`
// until release(), or for 30 s at the latest.
class OtherSeat {
public:
    OtherSeat(const ConnectionParams& params, const QString& lockSql)
        : thread_([this, params, lockSql] { hold(params, lockSql); })
    {
        while (locked_ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~OtherSeat() { release(); }
    OtherSeat(const OtherSeat&) = delete;
    OtherSeat& operator=(const OtherSeat&) = delete;

    bool locked() const { return locked_ == 1; }
    bool released() const { return released_; }
    void release()
    {
        finish_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void hold(const ConnectionParams& params, const QString& lockSql)
    {
        {
            ScopedConnection c(params, QStringLiteral("other_seat"));
            if (!c.isOpen() || !QSqlQuery(c.db()).exec(lockSql)) {
                locked_ = -1;
                return;
            }
            locked_ = 1;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!finish_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            released_ = true;
            QSqlQuery(c.db()).exec(QStringLiteral("UNLOCK TABLES"));
        }
    }

    std::atomic<int> locked_{0};
    std::atomic<bool> finish_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;  // last: it starts once the rest is there
};

class DbWorkerEndTest : public SchemaDatabaseTest {};

struct EndCase {
    const char* what;
    const char* lock;       // the other workstation's lock, empty: none
    const char* statement;  // the job's statement, running when the worker ends
    bool completes;         // it ends with its result rather than cut
};

TEST_F(DbWorkerEndTest, AStatementWaitingForALockHeldElsewhereIsCutOneThatWorksIsWaitedFor)
{
    const EndCase cases[] = {
        {"a read of a table written-locked elsewhere", "LOCK TABLES gps_coords WRITE",
         "SELECT COUNT(*) FROM gps_coords", false},
        {"a write of a table read-locked elsewhere", "LOCK TABLES gps_objects READ",
         "UPDATE gps_objects SET name='x' WHERE id_obj=1", false},
        {"a statement that works", "", "SELECT SLEEP(1.5)", true},
    };
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (1, 'a')")));
    }
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<OtherSeat> other;
        if (*c.lock) {
            other = std::make_unique<OtherSeat>(params(), QString::fromLatin1(c.lock));
            ASSERT_TRUE(other->locked());
        }
        std::atomic<bool> sent{false};
        std::atomic<bool> ok{false};
        QString error;
        {
            DbWorker worker(QStringLiteral("end_test"));
            worker.post(params(), [&](DbWorkerLink& link) {
                QSqlQuery q(link.db);
                sent = true;
                ok = q.exec(QString::fromLatin1(c.statement));
                error = q.lastError().text();
            });
            while (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The worker ends while the statement is on the server.
        }
        if (other) {
            // Cut while the lock was still held: the end did not wait for it.
            EXPECT_FALSE(other->released());
            other->release();
        }
        EXPECT_EQ(ok.load(), c.completes) << error.toStdString();
    }
    // The write that was cut left the row as it was.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("a"));
}

// A server that stopped answering (SIGSTOP) while a job's statement waits on
// it: the worker's end looks at what the statement waits for on a session of
// its own, and that session's connect must not keep the end (the main thread
// at the close) longer than its own short bound once the close's cut has
// ended the job, whatever connect bound the job's connection was given.
class DbWorkerHungEndTest : public NetworkedServerSuite {
protected:
    void TearDown() override { server->thaw(); }
};

TEST_F(DbWorkerHungEndTest, TheEndsLookAtAHungServerIsBoundedNotByTheJobsConnectBound)
{
    ConnectionParams p = server->params();
    p.connectTimeoutSeconds = 60;  // far past the close's bound
    std::atomic<bool> sent{false};
    std::atomic<bool> frozen{false};
    std::atomic<bool> ended{false};
    QElapsedTimer t;
    {
        std::optional<LinkCutTimer> cut;  // outlives the worker
        DbWorker worker(QStringLiteral("hung_end_test"));
        worker.post(p, [&](DbWorkerLink& link) {
            frozen = link.isOpen() && server->freeze();
            sent = true;
            // Long enough to be on the server when the stop takes hold.
            if (frozen)
                QSqlQuery(link.db).exec(QStringLiteral("SELECT SLEEP(5)"));
            ended = true;
        });
        while (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(frozen.load());
        // The close cuts every link a second from now.
        cut.emplace(QDeadlineTimer(1000));
        t.start();
    }
    EXPECT_TRUE(ended.load());
    EXPECT_LT(t.elapsed(), testCapMs(20000)) << "the end waited on the hung server's connect";
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
