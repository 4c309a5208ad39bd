// The batch insert of message rows on the private server.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "data/schema.h"
#include "intake/row_statement.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"

namespace corvane {
namespace CORVANE_TU {

class FlushRowsTest : public test::SchemaDatabaseTest {
protected:
    // Only the second varies, so rows built from 56 and 57 differ in their time alone and ORDER BY
    // time gives them a fixed order.
    static RowValues values(int second)
    {
        RowValues v;
        v.idObj = 42;
        v.setMoment(EncodeDate(2024, 3, 15) + EncodeTime(12, 34, second, 0));
        v.lat = -33.5;
        v.lon = 151.205666;
        v.height = -12;
        v.speed = 20;
        v.message = 255;
        v.satellite = 5;
        v.starter = 1;
        v.system = 2;
        v.angle = 270;
        v.online = 0;
        v.sim = 1;
        return v;
    }

    // Later than the moments from values(), so a column filled from the wrong one of the two times
    // shows up in the checks.
    const double now = EncodeDate(2024, 3, 15) + EncodeTime(15, 0, 7, 0);
};

// In the shared table datetime takes the `now` given to make_pending_row (15:00:07), while date
// and time take the message's own moment (12:34:56).
TEST_F(FlushRowsTest, StoresEveryRowOfTheSharedTableAndEmptiesTheList)
{
    PendingRows rows{make_pending_row(values(56), now, false), make_pending_row(values(57), now, false)};
    QSqlDatabase d = db();
    const FlushResult r = flush_rows(d, rows, TableForm::Shared, 0);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored, 2);
    // A successful flush empties the caller's list, so flushing the same list again would not
    // store the rows twice.
    EXPECT_TRUE(rows.isEmpty());
    QSqlQuery q(d);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id_obj, DATE_FORMAT(datetime,'%Y-%m-%d %H:%i:%s'), date, time, lat, "
                                      "lon, height, speed, message, satellite, contr, system, angle, starter, online, "
                                      "sim, kvit FROM gps_coords ORDER BY time")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-03-15 15:00:07"));
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("12:34:56"));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), -33.5);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 151.205666);
    EXPECT_EQ(q.value(6).toInt(), -12);
    EXPECT_EQ(q.value(8).toInt(), 255);
    // values() sets neither contr nor kvit; NOP here and 0 for kvit below are what a row gets
    // without them.
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("NOP"));
    EXPECT_EQ(q.value(12).toInt(), 270);
    EXPECT_EQ(q.value(14).toInt(), 0);
    EXPECT_EQ(q.value(15).toInt(), 1);
    EXPECT_EQ(q.value(16).toInt(), 0);
    ASSERT_TRUE(q.next());
    // Exactly two rows: the batch neither lost nor repeated one.
    EXPECT_FALSE(q.next());
}

// The per-object form keeps one mtime column, filled from the message's moment and not from `now`.
// The rows are made with true as the last argument here and with false for the shared table, so
// that argument has to match the TableForm given to flush_rows.
TEST_F(FlushRowsTest, PerObjectTableTakesTheDateTimeText)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    // The table has to exist before the flush; the refusal test below shows what happens when it
    // does not.
    ASSERT_TRUE(q.exec(perObjectTableStatement(42)));
    PendingRows rows{make_pending_row(values(56), now, true)};
    const FlushResult r = flush_rows(d, rows, TableForm::PerObject, 42);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATE_FORMAT(mtime,'%Y-%m-%d %H:%i:%s'), sim FROM sgps_coords42")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-15 12:34:56"));
    EXPECT_EQ(q.value(1).toInt(), 1);
}

TEST_F(FlushRowsTest, ARefusedStatementKeepsTheRowsAndSaysWhy)
{
    PendingRows rows{make_pending_row(values(1), now, true)};
    QSqlDatabase d = db();
    // The server refuses the insert, and the failure comes back in the result instead of as an
    // exception.
    const FlushResult r = flush_rows(d, rows, TableForm::PerObject, 77);  // no table sgps_coords77
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.stored, 0);
    // The row stays in the list, so the caller still holds it and can flush again.
    EXPECT_EQ(rows.size(), 1);
    // Nothing to store runs nothing.
    PendingRows none;
    // Table 77 is still absent, so a statement sent for the empty list would have failed; ok
    // proves that none was.
    EXPECT_TRUE(flush_rows(d, none, TableForm::PerObject, 77).ok);
}

}  // namespace
}  // namespace corvane
