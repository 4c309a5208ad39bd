// The windows' reads at the program's close: an answer that arrives once the
// close has been asked for (the waits giving up) or has begun is dropped,
// rows or failure alike: no window callback runs, so nothing is filled,
// logged or said, and a read that gave up behind a held table is not tried
// again. An answer that arrived before the close was handed back as always.
#include "data/bound_statement.h"
#include "data/main_link.h"
#include "data/window_read.h"
#include "platform/worker_call.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

class WindowReadClose : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO s_plan (id_obj, descriptions) VALUES (7, 'a')")));
    }
    void TearDown() override
    {
        NestedWaits::resume();
        SchemaDatabaseTest::TearDown();
    }

    // Starts `read` reading the objects of the plans in `table`; what comes
    // back is counted in rows and failures.
    void start(WindowRead& read, const QString& table)
    {
        read.start(
            params(),
            [table](const DatabaseConnection& c, QString* error) {
                QVector<int> ids;
                QSqlQuery q(c.database());
                if (!execBound(q, QStringLiteral("SELECT id_obj FROM ") + table, {}, error))
                    return ids;
                while (q.next())
                    ids << q.value(0).toInt();
                return ids;
            },
            [this](QVector<int>) { ++rows; },
            [this](const QString& error, bool busy) { failures << Failure{error, busy}; });
    }

    struct Failure {
        QString error;
        bool busy;
    };
    int rows = 0;
    QList<Failure> failures;
};

// Each read starts, and the close comes (or not) before its answer can: the
// answer is handed back on this thread, after this test's code has run.
TEST_F(WindowReadClose, AnAnswerAfterTheCloseBeganReachesNoCallback)
{
    enum class Close { None, Asked, Begun };
    struct Case {
        const char* name;
        QString table;
        bool held;  // another workstation holds the table while it is read
        Close close;
        // Without a close: what reaches the window.
        int rows;
        bool failed;
        bool busy;
    };
    const Case cases[] = {
        {"rows, no close", QStringLiteral("s_plan"), false, Close::None, 1, false, false},
        {"failure, no close", QStringLiteral("no_such_table"), false, Close::None, 0, true, false},
        {"held table, no close", QStringLiteral("s_plan"), true, Close::None, 0, true, true},
        {"rows, close asked", QStringLiteral("s_plan"), false, Close::Asked, 0, false, false},
        {"failure, close asked", QStringLiteral("no_such_table"), false, Close::Asked, 0, false, false},
        {"held table, close asked", QStringLiteral("s_plan"), true, Close::Asked, 0, false, false},
        {"rows, close begun", QStringLiteral("s_plan"), false, Close::Begun, 0, false, false},
        {"failure, close begun", QStringLiteral("no_such_table"), false, Close::Begun, 0, false, false},
        {"held table, close begun", QStringLiteral("s_plan"), true, Close::Begun, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows = 0;
        failures.clear();
        std::unique_ptr<TableLock> lock;
        if (c.held) {
            lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES s_plan WRITE"),
                                               testCapMs(kHangCapMs));
            ASSERT_TRUE(lock->locked());
        }
        WindowRead read;
        start(read, c.table);
        ASSERT_TRUE(read.isReading());
        if (c.close == Close::Asked)
            NestedWaits::giveUp();
        else if (c.close == Close::Begun)
            WindowRead::closeBegins();
        // The answer arrived: said, or dropped with the read ended.
        ASSERT_TRUE(runEventsUntil([&] { return rows > 0 || !failures.isEmpty() || !read.isReading(); }));
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(failures.size(), c.failed ? 1 : 0);
        if (c.failed) {
            EXPECT_EQ(failures[0].busy, c.busy);
            EXPECT_EQ(failures[0].error == lockedTableText(), c.busy) << failures[0].error.toStdString();
        }
        if (c.close != Close::None) {
            EXPECT_FALSE(read.isReading()) << "a read tried again at the close";
        }
        NestedWaits::resume();
    }
}

// A read waiting for a held table said so before the close; once the close
// has begun it is not tried again, and the table let go fills nothing.
TEST_F(WindowReadClose, AReadWaitingForAHeldTableEndsUnsaidAtTheClose)
{
    auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES s_plan WRITE"),
                                            testCapMs(kHangCapMs));
    ASSERT_TRUE(lock->locked());
    WindowRead read;
    start(read, QStringLiteral("s_plan"));
    ASSERT_TRUE(runEventsUntil([&] { return !failures.isEmpty(); }));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].busy) << "said before the close";
    ASSERT_TRUE(read.isWaitingForTable());

    WindowRead::closeBegins();
    lock->release();
    ASSERT_TRUE(runEventsUntil([&] { return rows > 0 || !read.isReading(); }));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(failures.size(), 1);
    // A window's new read at the close reads nothing.
    start(read, QStringLiteral("s_plan"));
    EXPECT_FALSE(read.isReading());
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
