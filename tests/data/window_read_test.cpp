// A window's read on a worker of its own: the rows of a free table; a held
// table given up on (said once as busy) and read by itself once it is free;
// a failure said with the driver's reason and not tried again; a stopped or
// replaced read whose answer is dropped.
#include "data/bound_statement.h"
#include "data/window_read.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

class WindowReadTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO s_plan (id_obj, descriptions) VALUES (7, 'a'), (8, 'b')")));
    }

    // Starts reading the objects of the plans in `table`.
    void start(const ConnectionParams& p, const QString& table = QStringLiteral("s_plan"))
    {
        read.start(
            p,
            [table](const DatabaseConnection& c, QString* error) {
                QVector<int> ids;
                QSqlQuery q(c.database());
                if (!execBound(q, QStringLiteral("SELECT id_obj FROM ") + table + QStringLiteral(" ORDER BY id"), {},
                               error))
                    return ids;
                while (q.next())
                    ids << q.value(0).toInt();
                return ids;
            },
            [this](QVector<int> ids) { rows << ids; },
            [this](const QString& error, bool busy) { failures << Failure{error, busy}; });
    }

    struct Failure {
        QString error;
        bool busy;
    };
    WindowRead read;
    QList<QVector<int>> rows;
    QList<Failure> failures;
};

TEST_F(WindowReadTest, AnswersRowsBusyTablesAndFailures)
{
    struct Case {
        const char* name;
        QString lock;   // held by another workstation while the read starts
        QString table;  // the table read
        bool badSocket;
        bool filled;           // the rows arrive in the end
        bool busy;             // said once as a held table first
        const char* reasonHas;  // a failure's text holds this
    };
    const Case cases[] = {
        {"free table", {}, QStringLiteral("s_plan"), false, true, false, nullptr},
        {"held table", QStringLiteral("LOCK TABLES s_plan WRITE"), QStringLiteral("s_plan"), false, true, true,
         nullptr},
        {"held by a reading lock only", QStringLiteral("LOCK TABLES s_plan READ"), QStringLiteral("s_plan"), false,
         true, false, nullptr},
        {"no such table", {}, QStringLiteral("no_such_table"), false, false, false, "no_such_table"},
        {"no server", {}, QStringLiteral("s_plan"), true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        failures.clear();
        std::unique_ptr<TableLock> lock;
        if (!c.lock.isEmpty()) {
            lock = std::make_unique<TableLock>(params(), c.lock, testCapMs(120000));
            ASSERT_TRUE(lock->locked());
        }
        ConnectionParams p = params();
        if (c.badSocket)
            p.socketPath = QStringLiteral("/nonexistent/corvane.sock");
        start(p, c.table);
        EXPECT_TRUE(read.isReading());
        ASSERT_TRUE(runEventsUntil([&] { return !rows.isEmpty() || !failures.isEmpty(); }));
        if (c.busy) {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_TRUE(failures[0].busy);
            EXPECT_EQ(failures[0].error, lockedTableText());
            EXPECT_TRUE(read.isWaitingForTable());
            EXPECT_TRUE(rows.isEmpty());
            // Tried again while held: nothing more is said.
            int answers = 0;
            QObject::connect(&read, &WindowRead::answered, &read, [&] { ++answers; });
            ASSERT_TRUE(runEventsUntil([&] { return answers >= 1; }));
            EXPECT_EQ(failures.size(), 1);
            lock->release();
            ASSERT_TRUE(runEventsUntil([&] { return !read.isReading(); }));
        }
        if (c.filled) {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0], (QVector<int>{7, 8}));
            EXPECT_EQ(failures.size(), c.busy ? 1 : 0);
        } else {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_FALSE(failures[0].busy);
            EXPECT_FALSE(failures[0].error.isEmpty());
            EXPECT_TRUE(failures[0].error.contains(QString::fromUtf8(c.reasonHas))) << failures[0].error.toStdString();
            EXPECT_TRUE(rows.isEmpty());
        }
        EXPECT_FALSE(read.isReading());
        read.disconnect(&read);
    }
}

// A read stopped, or replaced by a newer one, while it waits for a held table
// hands back nothing; the newer read's rows are the only answer.
TEST_F(WindowReadTest, AStoppedOrReplacedReadAnswersNothing)
{
    auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES s_plan WRITE"), testCapMs(120000));
    ASSERT_TRUE(lock->locked());
    start(params());
    read.stop();
    EXPECT_FALSE(read.isReading());
    start(params(), QStringLiteral("no_such_table"));
    start(params());
    lock->release();
    ASSERT_TRUE(runEventsUntil([&] { return !read.isReading(); }));
    EXPECT_TRUE(failures.isEmpty());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QVector<int>{7, 8}));
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
