// The period functions every report uses: period moments, stored bounds and
// displayed times through the one conversion pair, the menu items of the
// period buttons by Tag, the moment texts and the period query against the
// private server (also past 2038).
#include "analysis/report_header.h"
#include "analysis/period_rows.h"
#include "analysis/report_period.h"
#include "data/schema.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// A moment is a count of days: the date gives the whole part and the time the fraction, so 12:00
// adds 0.5.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

double frac(double t)
{
    return t - std::floor(t);
}

// Each case goes both ways: the local moment to its stored bound, then that bound back to the
// displayed time. A change to only one of the two functions breaks the second check even where the
// first still holds.
TEST(ReportPeriod, LocalMomentToStoredBoundToDisplayedTime)
{
    // The daylight cases depend on the season of "now" as well as that of the moment, so "now" is
    // a fixed January day rather than the clock.
    const double winterNow = at(2024, 1, 15, 12);
    const double hour = 1.0 / 24;
    struct Case {
        const char* name;
        double local;
        double tzOffset;
        bool seasonal;
        double stored;
    } cases[] = {
        // Three hours east of Greenwich: stored = local + tzOffset.
        {"east, summer moment, no daylight rule", at(2024, 7, 1, 12), -3 * hour, false, at(2024, 7, 1, 9)},
        // With the daylight rule a summer moment seen from winter is an
        // hour earlier in stored time.
        {"east, summer moment, daylight rule", at(2024, 7, 1, 12), -3 * hour, true, at(2024, 7, 1, 8)},
        {"east, winter moment, daylight rule", at(2024, 1, 20, 12), -3 * hour, true, at(2024, 1, 20, 9)},
        // West of Greenwich (positive offset) across midnight.
        {"west, across midnight", at(2024, 3, 5, 20), 10 * hour, false, at(2024, 3, 6, 6)},
    };
    for (const Case& c : cases) {
        const TimeRule rule{c.tzOffset, c.seasonal, winterNow};
        const double stored = storedBound(c.local, rule);
        // The tolerance of 1e-9 day is about 0.09 ms, wide enough for rounding in the day
        // fractions and far below the millisecond the periods work in.
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.name;
        EXPECT_NEAR(displayTime(stored, rule), c.local, 1e-9) << c.name;
    }
}

TEST(ReportPeriod, MomentTakesDaysOfTheDatePickerAndTimeOfDayOfTheTimePicker)
{
    // A time picker carrying a date part contributes only its time of day,
    // a date picker carrying a time only its date.
    const ReportPeriod p{at(2024, 3, 5, 17, 30), at(1999, 12, 31, 8, 15), at(2024, 3, 6), at(2030, 1, 1, 23)};
    EXPECT_NEAR(startMoment(p), at(2024, 3, 5, 8, 15), 1e-9);
    EXPECT_NEAR(endMoment(p), at(2024, 3, 6, 23), 1e-9);
    // An offset of -0.125 day is three hours, so 08:15 becomes 05:15 and 23:00 becomes 20:00. Both
    // bounds use the combined moments, so the stray 1999 and 2030 dates have to be gone before the
    // shift.
    const PeriodBounds b = periodBounds(p, TimeRule{-0.125, false, at(2024, 1, 1)});
    EXPECT_NEAR(b.b1, at(2024, 3, 5, 5, 15), 1e-9);
    EXPECT_NEAR(b.b2, at(2024, 3, 6, 20), 1e-9);
}

TEST(ReportPeriod, BoundsIncludeBothEndsOnTheMillisecond)
{
    const PeriodBounds b{at(2024, 3, 5, 10), at(2024, 3, 5, 11)};
    EXPECT_TRUE(b.contains(at(2024, 3, 5, 10)));
    EXPECT_TRUE(b.contains(at(2024, 3, 5, 11)));
    // Two milliseconds, written as a fraction of a day, is the smallest step outside that has to
    // be refused on either side.
    EXPECT_FALSE(b.contains(at(2024, 3, 5, 11) + 0.002 / 86400));
    EXPECT_FALSE(b.contains(at(2024, 3, 5, 10) - 0.002 / 86400));
}

TEST(ReportPeriod, MenuItemsByTag)
{
    // Each source has its own date and time of day, so a menu item that reads the wrong one gives
    // a visibly different result. The end time carries a 2011 date that must not reach the period.
    PeriodSources from;
    from.now = at(2024, 3, 9, 14, 20, 5);
    from.selBeginDate = at(2024, 2, 1, 6);  // a date picker's stray time is not copied
    from.selBeginTime = at(1899, 12, 30, 7, 45);
    from.selEndDate = at(2024, 2, 3);
    from.selEndTime = at(2011, 5, 5, 19, 10);
    // The two times, 01:00 and 02:00, differ from each other and from every source, which shows up
    // a field that was changed by mistake.
    const ReportPeriod start{at(2024, 3, 1), at(2024, 3, 1, 1), at(2024, 3, 2), at(2024, 3, 2, 2)};

    // Each item changes one field and leaves the other three as they were. Time items keep the
    // period's day and take over a time of day: it_5 turns 2 March 02:00 into 2 March 19:10. Date
    // items take a whole day: itt1 turns "now", 9 March 14:20:05, into 9 March.
    struct Case {
        PeriodItem item;
        ReportPeriod expected;
    } cases[] = {
        {PeriodItem::it1, {start.date1, at(2024, 3, 1), start.date2, start.time2}},
        {PeriodItem::it2, {start.date1, at(2024, 3, 1, 14, 20, 5), start.date2, start.time2}},
        {PeriodItem::it_3, {start.date1, at(2024, 3, 1, 7, 45), start.date2, start.time2}},
        {PeriodItem::it3, {start.date1, start.time1, start.date2, at(2024, 3, 2) + kEndOfDay}},
        {PeriodItem::it4, {start.date1, start.time1, start.date2, at(2024, 3, 2, 14, 20, 5)}},
        {PeriodItem::it_5, {start.date1, start.time1, start.date2, at(2024, 3, 2, 19, 10)}},
        {PeriodItem::itt1, {at(2024, 3, 9), start.time1, start.date2, start.time2}},
        {PeriodItem::itt2, {at(2024, 2, 1), start.time1, start.date2, start.time2}},
        {PeriodItem::itt3, {start.date1, start.time1, at(2024, 3, 9), start.time2}},
        {PeriodItem::itt4, {start.date1, start.time1, at(2024, 2, 3), start.time2}},
    };
    // Tags 2 to 5 have to give the same result here, since the caller passes in the period to
    // change. The shift value must stay exactly 7.0, because it is written only under tag 1.
    for (int tag = 2; tag <= 5; ++tag) {
        for (const Case& c : cases) {
            ReportPeriod p = start;
            double shift = 7.0;
            EXPECT_TRUE(applyPeriodItem(c.item, tag, from, p, shift));
            EXPECT_NEAR(p.date1, c.expected.date1, 1e-9) << int(c.item);
            EXPECT_NEAR(p.time1, c.expected.time1, 1e-9) << int(c.item);
            EXPECT_NEAR(p.date2, c.expected.date2, 1e-9) << int(c.item);
            EXPECT_NEAR(p.time2, c.expected.time2, 1e-9) << int(c.item);
            EXPECT_EQ(shift, 7.0);
        }
    }
}

// 0.99999 of a day is 86399.136 seconds, hence 23:59:59.136. Rounding the constant to a full day
// would move the end to the next midnight, and midnight counts as time of day zero.
TEST(ReportPeriod, EndOfDayIsNotMidnight)
{
    // A period of zeros keeps the fraction exact enough for EXPECT_DOUBLE_EQ; added to a real day
    // number of some 45000, it would lose its low bits.
    ReportPeriod p{};
    double shift = 0;
    ASSERT_TRUE(applyPeriodItem(PeriodItem::it3, 3, PeriodSources{}, p, shift));
    EXPECT_DOUBLE_EQ(frac(p.time2), 0.99999);
    int h, m, s, ms;
    DecodeTime(p.time2, h, m, s, ms);
    EXPECT_EQ(QString::asprintf("%02d:%02d:%02d.%03d", h, m, s, ms), QStringLiteral("23:59:59.136"));
}

// Under tag 1 only itt1 and itt2 are accepted, and they write the shift's date instead of a period
// field. Everything else returns false and changes nothing, as do the tags 0 and 6 on either side
// of the valid range.
TEST(ReportPeriod, TagOneSetsOnlyTheShiftsDate)
{
    PeriodSources from;
    from.now = at(2024, 3, 9, 14);
    from.selBeginDate = at(2024, 2, 1);
    // The plain numbers 1 to 4 are compared exactly at the end, so the smallest write to the
    // period is noticed.
    const ReportPeriod start{1, 2, 3, 4};
    ReportPeriod p = start;
    double shift = at(2020, 1, 1);
    EXPECT_TRUE(applyPeriodItem(PeriodItem::itt1, 1, from, p, shift));
    EXPECT_NEAR(shift, at(2024, 3, 9), 1e-9);
    EXPECT_TRUE(applyPeriodItem(PeriodItem::itt2, 1, from, p, shift));
    EXPECT_NEAR(shift, at(2024, 2, 1), 1e-9);
    for (PeriodItem other : {PeriodItem::it1, PeriodItem::it3, PeriodItem::itt3, PeriodItem::itt4, PeriodItem::it_5})
        EXPECT_FALSE(applyPeriodItem(other, 1, from, p, shift));
    EXPECT_NEAR(shift, at(2024, 2, 1), 1e-9);
    EXPECT_FALSE(applyPeriodItem(PeriodItem::itt1, 6, from, p, shift));
    EXPECT_FALSE(applyPeriodItem(PeriodItem::itt1, 0, from, p, shift));
    EXPECT_EQ(p.date1, start.date1);
    EXPECT_EQ(p.time1, start.time1);
    EXPECT_EQ(p.date2, start.date2);
    EXPECT_EQ(p.time2, start.time2);
}

TEST(ReportPeriod, MomentTextLeavesMidnightOut)
{
    EXPECT_EQ(momentText(at(2024, 3, 5)), QStringLiteral("05-03-2024"));
    EXPECT_EQ(momentText(at(2024, 3, 5, 7, 8, 9)), QStringLiteral("05-03-2024 07:08:09"));
    // The title is joined to the first moment without a blank. The end is cut to whole seconds:
    // 23:59:59.136 prints as 23:59:59 and does not round up to the next day.
    EXPECT_EQ(periodLine(QStringLiteral("Период:"), at(2024, 3, 5), at(2024, 3, 5) + kEndOfDay),
              QStringLiteral("Период:05-03-2024 - 05-03-2024 23:59:59"));
}

TEST(ReportPeriod, TodayPeriodRunsFromMidnightToNow)
{
    const ReportPeriod p = todayPeriod(at(2024, 3, 5, 13, 14, 15));
    EXPECT_NEAR(startMoment(p), at(2024, 3, 5), 1e-9);
    EXPECT_NEAR(endMoment(p), at(2024, 3, 5, 13, 14, 15), 1e-9);
}

// Adds single messages to the shared gps_coords table. The position is the same in each row, since
// these tests look only at object, moment, message code and online flag.
class ReportPeriodDb : public test::SchemaDatabaseTest {
protected:
    void insert(qint32 obj, const QString& date, const QString& time, int message, int online)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, online) VALUES (?, ?, ?, 55, 37, ?, ?)")));
        // Positional placeholders take the values in the order they are bound, so these calls must
        // follow the column list; the position is written into the statement and has no value
        // here.
        q.addBindValue(obj);
        q.addBindValue(date);
        q.addBindValue(time);
        q.addBindValue(message);
        q.addBindValue(online);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};

// The year lies past January 2038, where signed 32-bit Unix seconds run out, so a query that
// converts its bounds through them would miss the rows.
TEST_F(ReportPeriodDb, CountsOfAPeriodPast2038)
{
    // The period and its neighbours: one second before and after, another object.
    insert(5, QStringLiteral("2040-06-01"), QStringLiteral("09:59:59"), 118, 0);
    insert(5, QStringLiteral("2040-06-01"), QStringLiteral("10:00:00"), 118, 1);
    insert(5, QStringLiteral("2040-06-01"), QStringLiteral("12:00:00"), 112, 0);
    insert(5, QStringLiteral("2040-06-02"), QStringLiteral("03:00:00"), 114, 1);
    insert(5, QStringLiteral("2040-06-02"), QStringLiteral("10:00:00"), 255, 0);
    insert(5, QStringLiteral("2040-06-02"), QStringLiteral("10:00:01"), 118, 0);
    insert(6, QStringLiteral("2040-06-01"), QStringLiteral("12:00:00"), 118, 0);
    // Four rows lie inside, two of them exactly on the bounds, 10:00:00 on either day. The
    // neighbours at 09:59:59 and 10:00:01 and the row of object 6 must add nothing.
    const PeriodBounds b{at(2040, 6, 1, 10), at(2040, 6, 2, 10)};
    QSqlDatabase connection = db();
    QString error;
    const auto losses = countSignalLosses(connection, DataSource::RemoteMySql, 5, b, &error);
    ASSERT_TRUE(losses) << error.toStdString();
    // The three counts add up to five from four rows, so one message can count as more than one
    // kind of loss.
    EXPECT_EQ(losses->gsm, 2);
    EXPECT_EQ(losses->sat, 1);
    EXPECT_EQ(losses->power, 2);
}

TEST_F(ReportPeriodDb, PerObjectTableCountsAndAFailingQueryIsSaid)
{
    QSqlDatabase connection = db();
    QSqlQuery q(connection);
    ASSERT_TRUE(q.exec(perObjectTableStatement(9))) << q.lastError().text().toStdString();
    // Here the moment is a single mtime column, while gps_coords keeps date and time apart; the
    // data source passed to the count has to match the table's form.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sgps_coords9 (mtime, lat, lon, message, online) VALUES "
                                      "('2039-01-01 00:00:00', 1, 1, 118, 0), ('2039-01-01 23:59:59', 1, 1, 114, 1),"
                                      " ('2039-01-02 00:00:00', 1, 1, 118, 0)")))
        << q.lastError().text().toStdString();
    // The day ends at 23:59:59.136, which takes in the row at 23:59:59 and leaves out the one at
    // midnight of 2 January.
    const PeriodBounds day{at(2039, 1, 1), at(2039, 1, 1) + kEndOfDay};
    QString error;
    const auto losses = countSignalLosses(connection, DataSource::Service5, 9, day, &error);
    ASSERT_TRUE(losses) << error.toStdString();
    EXPECT_EQ(losses->gsm, 1);
    EXPECT_EQ(losses->sat, 1);
    EXPECT_EQ(losses->power, 1);

    // No table was made for object 10, so the query itself fails. The caller must get an empty
    // result with an error text, not three zeros that would read as a period without losses.
    EXPECT_FALSE(countSignalLosses(connection, DataSource::Service5, 10, day, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportPeriodDb, RowMomentsAreTheStoredDateAndTimeOfDay)
{
    // Times of day at their edges and times that are none (NULL, negative,
    // a day or more): each row's moment as the date and time columns read
    // through QDate and QTime give it.
    const QString times[] = {"00:00:00", "00:00:01", "12:34:56", "23:59:59", "24:00:00",
                             "-00:00:01", "-01:00:00", "100:00:00", "838:59:59", "-838:59:59"};
    for (const QString& t : times)
        insert(5, QStringLiteral("2024-03-05"), t, 4, 1);
    insert(5, QStringLiteral("2024-03-04"), QStringLiteral("23:59:59"), 4, 1);
    insert(5, QStringLiteral("2024-03-06"), QStringLiteral("00:00:00"), 4, 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message) VALUES "
                                      "(5, '2024-03-05', NULL, 4)")));

    // The expected moments are built from the same rows through Qt's date and time types, apart
    // from the reader under test.
    std::vector<double> want;
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT `date`, `time` FROM gps_coords WHERE id_obj=5 ORDER BY `date`, `time`")));
    while (q.next()) {
        const QDate d = q.value(0).toDate();
        const QTime t = q.value(1).toTime();
        double v = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0.0;
        // A time that QTime does not accept leaves the moment at the start of its day, while
        // 12:34:56 adds 45296000 / 86400000, about 0.524.
        if (t.isValid())
            v += t.msecsSinceStartOfDay() / 86400000.0;
        want.push_back(v);
    }
    // Ten times on 5 March, one row on each neighbouring day and one with a NULL time make 13; the
    // check catches a row the server did not take.
    ASSERT_EQ(want.size(), 13u);

    PeriodRowQuery query;
    query.idObj = 5;
    // All 13 rows have to come back, even '838:59:59', which added to its date would fall on 8
    // April, far outside these bounds.
    query.bounds = {at(2024, 3, 4), at(2024, 3, 6) + kEndOfDay};
    query.allRows = true;
    std::vector<double> got;
    QSqlDatabase connection = db();
    QString error;
    ASSERT_TRUE(readPeriodRows(
        connection, query,
        [&got](const PeriodRow& r) {
            got.push_back(r.time);
            return true;
        },
        &error))
        << error.toStdString();
    // The doubles are compared exactly and in order, so the reader must compute the fraction the
    // same way and sort by date and then time. '24:00:00' sorts after '23:59:59' although its
    // moment is the start of the day.
    EXPECT_EQ(got, want);
}

TEST(ReportHeader, BlockOfReportThree)
{
    const HeaderObject object{12, QStringLiteral("Газель"), QStringLiteral("А123ВС")};
    // The order is GSM, satellite, power. Three different numbers show up a swapped pair, and the
    // zero shows that a count of nothing still gets its line.
    const SignalLosses losses{3, 0, 7};
    const double start = at(2024, 3, 5);
    const double end = at(2024, 3, 5, 18, 30);
    const QStringList none = reportHeaderBlock(report3HeaderTexts(), start, end, object, {}, losses);
    EXPECT_EQ(none, (QStringList{
                        QStringLiteral("Период:05-03-2024 - 05-03-2024 18:30:00"),
                        QStringLiteral("Объект (автомобиль) №12, \"Газель\", гос.номер:А123ВС"),
                        QString(),
                        QStringLiteral("Пропаданий сигнала GSM:3сообщений"),
                        QStringLiteral("Пропаданий спутникового (SAT) сигнала:0сообщений"),
                        QStringLiteral("Пропаданий питания:7сообщений"),
                        QString(),
                    }));
    const QStringList one = reportHeaderBlock(report4HeaderTexts(), start, end, object, {QStringLiteral("Иванов")},
                                              losses);
    // A driver adds a line: eight against the seven of the block without one. It stands third,
    // after the object, and its title turns plural as soon as there are two names.
    ASSERT_EQ(one.size(), 8);
    EXPECT_EQ(one[2], QStringLiteral("Водитель:Иванов"));
    const QStringList two = reportHeaderBlock(report4HeaderTexts(), start, end, object,
                                              {QStringLiteral("Иванов"), QStringLiteral("Петров")}, losses);
    EXPECT_EQ(two[2], QStringLiteral("Водители:Иванов, Петров"));
}

}  // namespace
}  // namespace corvane
