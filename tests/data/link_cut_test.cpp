// The close's cut of the database links: a worker whose statement waits on
// the server (a long SLEEP stands for a server that stopped answering) has
// it ended with a lost link once the cut's deadline has passed, so the
// worker's end no longer waits for the server; a cut called off before its
// deadline leaves the statement alone; connections not opened by a thread
// of the program (here the test's own) are not touched.
#include "data/db_worker.h"
#include "data/link_cut_timer.h"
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

}  // namespace CORVANE_TU
}  // namespace corvane::test
