// Message rows: texts, widths, the drop rules and the INSERT statements.
#include <gtest/gtest.h>

#include "intake/pending_row.h"
#include "intake/row_statement.h"
#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

// A fixed receive time, so the expected texts and the future limit do not depend on the machine's
// clock.
const double kNow = EncodeDate(2024, 3, 15) + EncodeTime(15, 0, 7, 0);  // local wall clock

// Base row for the cases; each test changes only the field it is about. contr is not set here, yet
// the statements show "NOP" for it.
RowValues position_values()
{
    RowValues v;
    v.idObj = 345;
    v.setMoment(EncodeDate(2024, 3, 15) + EncodeTime(12, 34, 56, 0));
    v.lat = 55.752;
    v.lon = 37.625;
    v.height = 150;
    v.speed = 20;
    v.message = 255;
    v.satellite = 5;
    v.starter = 1;
    v.system = 0;
    v.angle = -1;
    v.online = 0;
    v.sim = 0;
    return v;
}

TEST(PendingRow, TextsOfAPositionRow)
{
    const pending_row r = make_pending_row(position_values(), kNow, false);
    EXPECT_EQ(r.id_obj, QStringLiteral("345"));
    // datetime is the receive time kNow, 15:00:07, while time comes from the row's own moment,
    // 12:34:56.
    EXPECT_EQ(r.datetime, QStringLiteral("2024-03-15 15:00:07"));
    EXPECT_EQ(r.date, QStringLiteral("2024-03-15"));
    EXPECT_EQ(r.time, QStringLiteral("12:34:56"));
    EXPECT_EQ(r.lat, QStringLiteral("55.752"));
    EXPECT_EQ(r.lon, QStringLiteral("37.625"));
    EXPECT_EQ(r.message, QStringLiteral("255"));
    EXPECT_EQ(r.angle, QStringLiteral("-1"));
    EXPECT_EQ(r.recvTime, kNow);
    // With the last argument true, time carries date and time together, the form that the
    // per-object table's mtime column takes.
    const pending_row r6 = make_pending_row(position_values(), kNow, true);
    EXPECT_EQ(r6.time, QStringLiteral("2024-03-15 12:34:56"));
}

TEST(PendingRow, LongTextsAreCutToTheirWidth)
{
    RowValues v = position_values();
    v.lon = -123.4567;
    // Nine characters fit. The next value has eleven and keeps ten: "-123.45678" is a plain cut,
    // since rounding would give "-123.45679".
    EXPECT_EQ(make_pending_row(v, kNow, false).lon, QStringLiteral("-123.4567"));
    v.lon = -123.456789;
    EXPECT_EQ(make_pending_row(v, kNow, false).lon, QStringLiteral("-123.45678"));
    // The message text holds three characters, so the last digit is dropped.
    v.message = 1234;
    EXPECT_EQ(make_pending_row(v, kNow, false).message, QStringLiteral("123"));
    // A short exponent form stays; a long one would lose its exponent to
    // the cut and is written as a plain decimal instead.
    v.lat = 0.000001;
    EXPECT_EQ(make_pending_row(v, kNow, false).lat, QStringLiteral("1E-6"));
    // The exponent form "-1.2345678E-7" cut to ten characters would read as -1.2345678. The plain
    // decimal cut at the same width, "-0.0000001", loses digits but keeps the magnitude.
    v.lat = -1.2345678e-7;
    EXPECT_EQ(make_pending_row(v, kNow, false).lat, QStringLiteral("-0.0000001"));
}

TEST(DropRules, FutureTimeLimitIsJustUnderOneHourOfStoredTime)
{
    const double tz = -3.0 / 24;  // three hours east: stored = local - 3 h
    // The limit is measured from local now moved to stored time (now + tz), so the messages below
    // are placed relative to storedNow, not to kNow.
    const double storedNow = kNow + tz;
    const double minute = 1.0 / 1440;
    EXPECT_FALSE(is_future_time(storedNow + 59 * minute, kNow, tz));
    EXPECT_TRUE(is_future_time(storedNow + 61 * minute, kNow, tz));
    // 0.04166625 day is 3599.964 s, a little under the hour. The limit itself still passes; 1e-9
    // day more, about 0.09 ms, is already future.
    EXPECT_FALSE(is_future_time(storedNow + 0.04166625, kNow, tz));
    EXPECT_TRUE(is_future_time(storedNow + 0.04166625 + 1e-9, kNow, tz));
    EXPECT_FALSE(is_future_time(storedNow - 100, kNow, tz));
    // West of Greenwich stored time runs ahead of local time: a message
    // stamped 4 h after local now is 1 h in the past at UTC-5.
    EXPECT_FALSE(is_future_time(kNow + 4.0 / 24, kNow, 5.0 / 24));
}

TEST(DropRules, RepeatLooksBackOverTheLast21Rows)
{
    PendingRows rows;
    // Thirty rows one second apart. The last 21 are rows 10 to 30, so row 10 is the oldest that is
    // still compared and row 5 lies outside.
    for (int i = 1; i <= 30; ++i) {
        RowValues v = position_values();
        v.setMoment(v.moment() + i / 86400.0);
        rows.append(make_pending_row(v, kNow, false));
    }
    RowValues row5 = position_values();
    row5.setMoment(row5.moment() + 5 / 86400.0);
    RowValues row10 = position_values();
    row10.setMoment(row10.moment() + 10 / 86400.0);
    EXPECT_FALSE(is_repeat(rows, row5));
    EXPECT_TRUE(is_repeat(rows, row10));
    // Any field of the comparison makes a difference ...
    RowValues other = row10;
    other.starter = 0;
    EXPECT_FALSE(is_repeat(rows, other));
    other = row10;
    other.idObj = 346;
    EXPECT_FALSE(is_repeat(rows, other));
    other = row10;
    other.lat = 55.7521;
    EXPECT_FALSE(is_repeat(rows, other));
    // ... the SIM flag and the receive time do not.
    other = row10;
    other.sim = 1;
    EXPECT_TRUE(is_repeat(rows, other));
    // With no earlier rows there is nothing to repeat.
    EXPECT_FALSE(is_repeat(PendingRows{}, row10));
}

TEST(DropRules, ACutStoredTextNeverEqualsTheFullNewText)
{
    RowValues v = position_values();
    v.lon = -123.456789;
    PendingRows rows{make_pending_row(v, kNow, false)};
    // The stored text is "-123.45678" and the new one is compared uncut as "-123.456789", so even
    // the very same row does not count as a repeat here.
    EXPECT_FALSE(is_repeat(rows, v));
}

TEST(RowStatement, ExactInsertTextOfBothTableForms)
{
    PendingRows rows{make_pending_row(position_values(), kNow, false)};
    EXPECT_EQ(insert_statement(rows, TableForm::Shared, 345),
              QStringLiteral("INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, message, "
                             "satellite, contr, system, angle, starter, online, sim) VALUES "
                             "(345,\"2024-03-15 15:00:07\",\"2024-03-15\",\"12:34:56\",55.752,37.625,150,20,255,5,"
                             "\"NOP\",0,-1,1,0,0);"));
    PendingRows rows6{make_pending_row(position_values(), kNow, true)};
    // The last argument only names the table, sgps_coords42; the tuple keeps the row's own id 345.
    // This form has no datetime, date and time columns, only mtime.
    EXPECT_EQ(insert_statement(rows6, TableForm::PerObject, 42),
              QStringLiteral("INSERT INTO sgps_coords42 (id_obj, mtime, lat, lon, height, speed, message, satellite, "
                             "contr, system, angle, starter, online, sim) VALUES "
                             "(345,\"2024-03-15 12:34:56\",55.752,37.625,150,20,255,5,\"NOP\",0,-1,1,0,0);"));
}

TEST(RowStatement, OnlyTheLastTupleEndsInASemicolonAndTheTrackerFormZerosSim)
{
    RowValues v = position_values();
    v.sim = 1;
    PendingRows rows{make_pending_row(v, kNow, false)};
    v.setMoment(v.moment() + 1.0 / 86400);
    rows.append(make_pending_row(v, kNow, false));
    const QString sql = insert_statement(rows, TableForm::Shared, 0);
    // sim is the last column, so the end of the statement shows its value.
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",1);")));
    EXPECT_EQ(sql.count(QStringLiteral("),(")), 1);
    // The fourth argument writes 0 for sim although the row holds 1.
    EXPECT_TRUE(insert_statement(rows, TableForm::Shared, 0, true).endsWith(QStringLiteral(",0);")));
    // No rows give an empty text rather than an INSERT without tuples.
    EXPECT_TRUE(insert_statement(PendingRows{}, TableForm::Shared, 0).isEmpty());
}

}  // namespace
}  // namespace corvane
