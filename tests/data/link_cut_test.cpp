// The close's cut of the database links: a worker whose statement waits on
// the server (a long SLEEP stands for a server that stopped answering) has
// it ended with a lost link once the cut's deadline has passed, so the
// worker's end no longer waits for the server; a cut called off before its
// deadline leaves the statement alone; connections not opened by a thread
// of the program (here the test's own) are not touched. A cut of one named
// connection (a worker's end) ends that connection's statement, or its
// opening when it came while the connection was being opened, and leaves
// the others alone. A scoped connection the server closed is opened anew
// when next taken; one this process cut stays cut.
#include "data/connection.h"
#include "data/db_worker.h"
#include "data/link_cut_timer.h"
#include "data/open_links.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace corvane::test {
namespace CORVANE_TU {

class LinkCutTest : public SchemaDatabaseTest {};

struct CutCase {
    const char* what;
    const char* statement;  // running on the worker when the deadline comes
    int deadlineMs;
    bool cancelledFirst;  // the timer is gone before its deadline
    bool completes;       // the statement ends with its result
};

TEST_F(LinkCutTest, AStatementStillWaitingAtTheDeadlineIsCutACancelledCutLeavesItAlone)
{
    const CutCase cases[] = {
        {"a statement that outlasts the deadline", "SELECT SLEEP(90)", 300, false, false},
        {"a cut called off before its deadline", "SELECT SLEEP(1)", 60000, true, true},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> sent{false};
        std::atomic<bool> ok{false};
        QString nativeCode;
        QElapsedTimer clock;
        clock.start();
        {
            DbWorker worker(QStringLiteral("cut_test"));
            worker.post(params(), [&](DbWorkerLink& link) {
                QSqlQuery q(link.db);
                sent = true;
                ok = q.exec(QString::fromLatin1(c.statement));
                nativeCode = q.lastError().nativeErrorCode();
            });
            while (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto cut = std::make_unique<LinkCutTimer>(QDeadlineTimer(c.deadlineMs));
            if (c.cancelledFirst)
                cut.reset();
            // The job ends: its statement cut, or done.
            while (worker.pending() > 0 && clock.elapsed() < testCapMs(90000))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (cut) {
                EXPECT_TRUE(cut->fired());
            }
        }
        EXPECT_EQ(ok.load(), c.completes) << nativeCode.toStdString();
        if (!c.completes) {
            EXPECT_TRUE(isLostLinkError(nativeCode)) << nativeCode.toStdString();
            EXPECT_LT(clock.elapsed(), testCapMs(30000)) << "the worker waited for the statement";
        }
    }
    // The test's own connection was not cut.
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT 1")) && q.next()) << q.lastError().text().toStdString();
}

// A thread of its own with connection `name` open, running `statement`
// once `go` holds.
struct NamedStatement {
    NamedStatement(const ConnectionParams& params, QString name, const char* statement)
        : thread([this, params, name = std::move(name), statement] {
              {
                  QString why;
                  QSqlDatabase db = ConnectionFactory(params).openThreadConnection(name, &why);
                  opened = db.isOpen();
                  while (!go)
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (opened) {
                      QSqlQuery q(db);
                      sent = true;
                      ok = q.exec(QString::fromLatin1(statement));
                      nativeCode = q.lastError().nativeErrorCode();
                  }
              }
              ConnectionFactory::closeThreadConnection(name);
              done = true;
          })
    {
    }
    ~NamedStatement()
    {
        go = true;
        thread.join();
    }
    std::atomic<bool> go{false}, opened{false}, sent{false}, ok{false}, done{false};
    QString nativeCode;
    std::thread thread;
};

TEST_F(LinkCutTest, ACutOfOneNamedConnectionEndsItsStatementAndLeavesTheOthersAlone)
{
    const struct {
        const char* what;
        bool beforeOpen;  // the cut comes before the connection is open
    } cases[] = {{"the connection is open", false}, {"the connection is being opened", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cutName = ConnectionFactory::uniqueName(QStringLiteral("cut_one"));
        if (c.beforeOpen)
            EXPECT_FALSE(OpenLinks::cut(cutName));
        QElapsedTimer clock;
        clock.start();
        NamedStatement cut(params(), cutName, "SELECT SLEEP(90)");
        NamedStatement kept(params(), ConnectionFactory::uniqueName(QStringLiteral("kept")), "SELECT SLEEP(1)");
        kept.go = true;
        while (!kept.sent && !kept.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!c.beforeOpen) {
            while (!cut.opened && clock.elapsed() < testCapMs(30000))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(cut.opened);
            cut.go = true;
            while (!cut.sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(OpenLinks::cut(cutName));
        }
        cut.go = true;
        while (!cut.done && clock.elapsed() < testCapMs(90000))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (c.beforeOpen) {
            // Cut as soon as its socket was there: the opening fails.
            EXPECT_FALSE(cut.opened);
        } else {
            EXPECT_FALSE(cut.ok.load());
            EXPECT_TRUE(isLostLinkError(cut.nativeCode)) << cut.nativeCode.toStdString();
        }
        EXPECT_LT(clock.elapsed(), testCapMs(30000)) << "the statement was not cut";
        while (!kept.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(kept.ok.load()) << kept.nativeCode.toStdString();
    }
    // A cut asked for a connection that ended is forgotten with it: a later
    // connection under that name would not be cut.
    const QString gone = ConnectionFactory::uniqueName(QStringLiteral("gone"));
    EXPECT_FALSE(OpenLinks::cut(gone));
    OpenLinks::remove(gone);
    NamedStatement again(params(), gone, "SELECT 1");
    again.go = true;
    while (!again.done)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(again.ok.load()) << again.nativeCode.toStdString();
}

// A scoped connection the server closed between two statements (killed, or
// idle past its wait_timeout) is opened anew when it is next taken; one this
// process cut (the close) is not: its statement fails with a lost link.
TEST_F(LinkCutTest, AConnectionTheServerClosedIsOpenedAgainOneThisProcessCutIsNot)
{
    const struct {
        const char* what;
        bool byServer;
    } cases[] = {{"closed by the server", true}, {"cut by this process", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedConnection held(params(), QStringLiteral("scoped_cut"));
        ASSERT_TRUE(held.isOpen()) << held.error().toStdString();
        QSqlQuery id(held.db());
        ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
        const qint64 before = id.value(0).toLongLong();
        id.finish();
        if (c.byServer) {
            ASSERT_TRUE(execOnServer(QStringLiteral("KILL CONNECTION %1").arg(before)));
            ScopedConnection look(params(), QStringLiteral("scoped_cut_look"));
            QElapsedTimer clock;
            clock.start();
            bool gone = false;
            while (!gone && clock.elapsed() < testCapMs(kHangCapMs)) {
                QSqlQuery q(look.db());
                gone = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1")
                                  .arg(before))
                       && q.next() && q.value(0).toInt() == 0;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_TRUE(gone);
        } else {
            ASSERT_TRUE(OpenLinks::cut(held.name()));
        }

        QSqlQuery q(held.db());
        const bool ran = q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next();
        EXPECT_EQ(ran, c.byServer) << q.lastError().text().toStdString();
        if (ran)
            EXPECT_NE(q.value(0).toLongLong(), before) << "a new session";
        else
            EXPECT_TRUE(isLostLinkError(q.lastError().nativeErrorCode())) << q.lastError().nativeErrorCode().toStdString();
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
