// Writes of the database workers that wait on a table another workstation
// holds: told with the table's name once they have waited a second, and no
// longer once they land; a read that waits, or a write that is slow without
// waiting for a table, is not told. The table a statement writes is read
// from its text.
#include "data/db_worker.h"
#include "data/write_waits.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

TEST(WrittenTable, IsReadFromTheStatementsThatWrite)
{
    const struct {
        const char* statement;
        const char* table;
    } cases[] = {
        {"INSERT INTO bookmarks (b_group, b_name) VALUES (?, ?)", "bookmarks"},
        {"insert into params(id, data) values (1, 'x') on duplicate key update data = values(data)", "params"},
        {"INSERT LOW_PRIORITY IGNORE `corvane`.`gps_coords` VALUES (1)", "gps_coords"},
        {"  REPLACE INTO corvane . objects SET id = 1", "objects"},
        {"REPLACE objects VALUES (1)", "objects"},
        {"UPDATE LOW_PRIORITY `my table` SET a = 1", "my table"},
        {"/* save */ DELETE FROM params WHERE id < 1 OR id > 364", "params"},
        {"DELETE QUICK t1 FROM t1 JOIN t2 ON t1.id = t2.id", "t1"},
        {"TRUNCATE TABLE s_plan", "s_plan"},
        {"SELECT * FROM params", ""},
        {"SELECT id FROM bookmarks WHERE b_name = 'INSERT INTO x'", ""},
        {"SET time_zone = '+00:00'", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writtenTableOf(QString::fromUtf8(c.statement)), QString::fromUtf8(c.table)) << c.statement;
}

class WriteWaitsTest : public SchemaDatabaseTest {};

TEST_F(WriteWaitsTest, OnlyAWriteThatWaitsOnAHeldTableIsToldUntilItLands)
{
    const struct {
        const char* what;
        const char* lockSql;  // empty: no table held
        const char* statement;
        const char* told;  // empty: never told
    } cases[] = {
        {"an insert behind a write lock", "LOCK TABLES bookmarks WRITE",
         "INSERT INTO bookmarks (b_group, b_name) VALUES ('g', 'held')", "bookmarks"},
        {"an update behind a read lock", "LOCK TABLES params READ", "UPDATE params SET data = data WHERE id = 1",
         "params"},
        {"a read behind a write lock", "LOCK TABLES bookmarks WRITE", "SELECT COUNT(*) FROM bookmarks", ""},
        {"a slow write that waits for no table", "",
         "INSERT INTO bookmarks (b_group, b_name) SELECT 'g', IF(SLEEP(2) = 0, 'slow', 'x')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString told = QString::fromUtf8(c.told);
        WriteWaits waits;
        std::vector<QStringList> changes;
        QObject::connect(&waits, &WriteWaits::changed, &waits,
                         [&changes](const QStringList& tables) { changes.push_back(tables); });
        // A lock to be told of is held until released; one that must not be
        // runs out by itself after the write has waited more than a second.
        std::optional<TableLock> lock;
        if (*c.lockSql) {
            lock.emplace(params(), QString::fromUtf8(c.lockSql),
                         told.isEmpty() ? 2 * WriteWaits::kNoticeAfterMs + 500 : testCapMs(kHangCapMs));
            ASSERT_TRUE(lock->locked());
        }
        std::atomic<bool> ok{false};
        std::atomic<bool> ended{false};
        QElapsedTimer waited;
        waited.start();
        {
            DbWorker worker(QStringLiteral("write_waits_test"));
            worker.post(params(), [&, sql = QString::fromUtf8(c.statement)](DbWorkerLink& link) {
                ok = link.isOpen() && QSqlQuery(link.db).exec(sql);
                ended = true;
            });
            if (!told.isEmpty()) {
                ASSERT_TRUE(runEventsUntil([&] { return !waits.tables().isEmpty(); }));
                EXPECT_EQ(waits.tables(), QStringList{told});
                EXPECT_TRUE(lock->held()) << "told while the write waits";
                EXPECT_FALSE(ended);
                EXPECT_GE(waited.elapsed(), WriteWaits::kNoticeAfterMs) << "not before it has waited a second";
                lock->release();
            }
            ASSERT_TRUE(runEventsUntil([&] { return ended.load(); }));
            EXPECT_TRUE(ok);
            ASSERT_TRUE(runEventsUntil([&] { return waits.tables().isEmpty(); })) << "the notice goes when it lands";
        }
        // Whatever the look would still tell has had its chance.
        runEventsFor(2 * WriteWaits::kLookMs);
        if (told.isEmpty()) {
            EXPECT_TRUE(changes.empty());
        } else {
            EXPECT_EQ(changes, (std::vector<QStringList>{{told}, {}}));
        }
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
