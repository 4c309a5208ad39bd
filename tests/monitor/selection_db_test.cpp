// The selection against the private server: the loader's duplicate drop,
// period cut, row limit and sensor-off completion, the order of the
// selection, both table forms, the last position before the period, and
// the controller's worker with its queue and the tracker's busy flag.
#include "data/schema.h"
#include "monitor/message_selection.h"
#include "monitor/point_filter.h"
#include "monitor/point_order.h"
#include "monitor/points_loader.h"
#include "monitor/selection_controller.h"
#include "monitor/selection_run.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "shell/strings.h"
#include "tests/support/schema_fixture.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// Writes hand-made message rows for one object into the test database and checks what comes back
// at three levels: the loader alone, the full run that also filters, adds stops and sorts, and the
// controller that runs it in a worker. Moments are doubles counted in days, and most checks
// compare them exactly. Loaded records stand newest first, with added sensor-off records behind
// them, so the expected indices run against the order in which rows were inserted. Two larger
// tests check number parsing against a second, slower reading of the same text.
constexpr qint32 kObj = 7;

// The defaults describe a moving position with good reception, so a test names only the fields it
// is about. Designated initialisers must follow the order of the members, so reordering them
// breaks the rows written in the tests.
struct Row {
    QString date = QStringLiteral("2024-03-05");
    QString time;
    int message = 255;
    double lat = 55.75;
    double lon = 37.62;
    int speed = 30;
    int satellite = 8;
    int starter = 0;
    QString contr = QStringLiteral("NOP");
};

double day()
{
    return EncodeDate(2024, 3, 5);
}

// Seconds are added up as integers and divided once: 10:00:01 is 36001 / 86400 of a day. Results
// are compared with ==, so even a change of rounding here can fail tests.
double hms(int h, int m, int s)
{
    return day() + (h * 3600 + m * 60 + s) / 86400.0;
}

class SelectionDb : public test::SchemaDatabaseTest {
protected:
    // Bind calls follow the order of the question marks, which is not the order of the members in
    // Row: speed comes before message. Height 100, angle 90 and online 1 are fixed in the text.
    // The assertion leaves only this helper, so a caller that must not go on without its rows
    // wraps the call in ASSERT_NO_FATAL_FAILURE.
    void insert(const std::vector<Row>& rows, int obj = kObj)
    {
        QSqlQuery q(db());
        for (const Row& r : rows) {
            q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                     "satellite, contr, lcontr, `system`, angle, starter, online, sim) VALUES "
                                     "(?, ?, ?, ?, ?, 100, ?, ?, ?, ?, 0, 0, 90, ?, 1, 0)"));
            q.addBindValue(obj);
            q.addBindValue(r.date);
            q.addBindValue(r.time);
            q.addBindValue(r.lat);
            q.addBindValue(r.lon);
            q.addBindValue(r.speed);
            q.addBindValue(r.message);
            q.addBindValue(r.satellite);
            q.addBindValue(r.contr);
            q.addBindValue(r.starter);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }

    // The generous default limit keeps the row limit out of tests that are about something else.
    LoadResult load(double t1, double t2, MessageKind kind = MessageKind::All, qint64 max = 30000)
    {
        MessageQuery q;
        q.idObj = kObj;
        q.t1 = t1;
        q.t2 = t2;
        q.kind = kind;
        QSqlDatabase connection = db();
        return load_selection_points(connection, q, max);
    }

    // The three "now" values lie 30 days after the rows' day, so the outcome does not depend on
    // the clock of the machine that runs the test.
    SelectionRequest request(double t1, double t2)
    {
        SelectionRequest r;
        r.objectIndex = 0;
        r.idObj = kObj;
        r.t1 = t1;
        r.t2 = t2;
        r.filter.filter = filterPreset(Settings{}, 1);
        r.filter.gaugeMaxSpeed = 200;
        r.filter.nowStored = day() + 30;
        r.filter.todayStart = day() + 30;
        r.nowLocal = day() + 30;
        return r;
    }
};

TEST_F(SelectionDb, DropsRowsWithTheSameMomentAndCode)
{
    insert({{.time = QStringLiteral("10:00:00")},
            {.time = QStringLiteral("10:00:00"), .lat = 55.76},
            {.time = QStringLiteral("10:00:00"), .message = 106},
            {.time = QStringLiteral("10:00:01")}});
    // Four rows give three records. The first two share moment and code and count as one although
    // their latitudes differ; code 106 at the same moment and the position one second later both
    // stay.
    const LoadResult r = load(hms(9, 0, 0), hms(11, 0, 0));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_EQ(r.points[0].t, hms(10, 0, 1));
    // Only the number of survivors is checked; which of the two latitudes remains is left open
    // here.
    int positionsAtTen = 0;
    for (const TrackPoint& p : r.points.records())
        if (p.t == hms(10, 0, 0) && p.message == 255)
            ++positionsAtTen;
    EXPECT_EQ(positionsAtTen, 1);
}

TEST_F(SelectionDb, DuplicatesAreFoundWhereverTheyStandInTheOrder)
{
    // 34:00:00 of the day before is 10:00:00: the same moment, though the
    // query's order puts the row far from its twin.
    insert({{.date = QStringLiteral("2024-03-04"), .time = QStringLiteral("34:00:00"), .lat = 1},
            {.time = QStringLiteral("10:00:00"), .lat = 2},
            {.time = QStringLiteral("09:30:00"), .lat = 3}});
    const LoadResult r = load(day() - 1, hms(11, 0, 0));
    ASSERT_EQ(r.points.size(), 2);
    // The row dated 03-05 is read first, so its latitude 2 is kept and the twin written as
    // 34:00:00 is dropped when it turns up later.
    EXPECT_EQ(r.points[0].lat, 2);
    EXPECT_EQ(r.points[1].lat, 3);

    // Thousands of moments, each stored twice: one record each.
    QString sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, message) VALUES ");
    // Steps of 7 seconds keep the last moment at 2999 * 7 = 20993 s, well inside one day. The
    // marker %2 occurs twice and one arg() call fills both, which makes the twins; they differ in
    // latitude only.
    for (int i = 0; i < 3000; ++i)
        sql += QStringLiteral("%1(7, '2024-03-06', SEC_TO_TIME(%2), 5, 255), (7, '2024-03-06', SEC_TO_TIME(%2), 6, 255)")
                   .arg(i ? QStringLiteral(",") : QString())
                   .arg(i * 7);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    const LoadResult many = load(day() + 1, day() + 2);
    EXPECT_EQ(many.points.size(), 3000);
    // The row count is taken before twins are dropped, so it is double the number of records.
    EXPECT_EQ(many.rowCount, 6000);
}

// The duplicate drop looks only at the rows of the current moment while
// the rows come newest first, and falls back to every moment taken once a
// row breaks that order. What each case keeps, as "hh:mm:ss/code" of the
// records (the code as the record keeps it, its low byte), sorted.
TEST_F(SelectionDb, DuplicateDropKeepsOneRowPerMomentAndCodeInAndOutOfOrder)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> kept;
    };
    const auto at = [](const char* date, const char* time, int message) {
        return Row{.date = QString::fromLatin1(date), .time = QString::fromLatin1(time), .message = message};
    };
    // Times past 24 hours on 03-04 are what breaks the order: 33:00:00, 34:00:00 and 35:00:00 mean
    // 09:00, 10:00 and 11:00 of 03-05. In the third case 34:00:00 with code 255 meets the ten
    // o'clock position taken earlier and goes, while 121 is new for that moment and stays.
    const std::vector<Case> cases = {
        {"codes of one moment interleaved",
         {at("2024-03-05", "10:00:00", 255), at("2024-03-05", "10:00:00", 106), at("2024-03-05", "10:00:00", 255),
          at("2024-03-05", "10:00:00", 106), at("2024-03-05", "10:00:00", 121)},
         {"10:00:00/106", "10:00:00/121", "10:00:00/255"}},
        {"every moment its own run",
         {at("2024-03-05", "10:00:00", 255), at("2024-03-05", "09:59:59", 255), at("2024-03-05", "09:59:58", 255),
          at("2024-03-05", "09:59:58", 255)},
         {"09:59:58/255", "09:59:59/255", "10:00:00/255"}},
        {"a row out of order meets its twin taken before",
         {at("2024-03-05", "10:00:00", 255), at("2024-03-05", "10:00:00", 106), at("2024-03-05", "09:00:00", 255),
          at("2024-03-04", "34:00:00", 255), at("2024-03-04", "34:00:00", 121), at("2024-03-04", "33:00:00", 255)},
         {"09:00:00/255", "10:00:00/106", "10:00:00/121", "10:00:00/255"}},
        // 300 and 44 share their low byte, not their code: both stay, before
        // and after the order breaks.
        {"codes past one byte",
         {at("2024-03-05", "10:00:00", 300), at("2024-03-05", "10:00:00", 44), at("2024-03-05", "09:00:00", 255),
          at("2024-03-04", "34:00:00", 300), at("2024-03-04", "34:00:00", 44), at("2024-03-04", "35:00:00", 300),
          at("2024-03-04", "35:00:00", 300)},
         {"09:00:00/255", "10:00:00/44", "10:00:00/44", "11:00:00/44"}},
        {"only twins of one row", {at("2024-03-05", "10:00:00", 255), at("2024-03-05", "10:00:00", 255)},
         {"10:00:00/255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery q(db());
        // The cases share one table, so rows left by the previous case would end up in this one's
        // result.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM gps_coords")));
        ASSERT_NO_FATAL_FAILURE(insert(c.rows));
        const LoadResult r = load(day() - 1, hms(12, 0, 0));
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.rowCount, qint64(c.rows.size()));
        std::vector<std::string> kept;
        // Moments are turned back from days into seconds and rounded, since the product can fall a
        // hair short of the whole second and show as the one before.
        for (const TrackPoint& p : r.points.records())
            kept.push_back(secondsTimeText(std::llround(p.t * 86400.0)).toStdString() + "/" + std::to_string(p.message));
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(SelectionDb, TakesTheExactPeriodOnWholeSeconds)
{
    insert({{.time = QStringLiteral("09:59:59")},
            {.time = QStringLiteral("10:00:00")},
            {.time = QStringLiteral("10:30:00")},
            {.time = QStringLiteral("10:30:01")},
            {.date = QStringLiteral("2024-03-04"), .time = QStringLiteral("10:15:00")},
            {.date = QStringLiteral("2024-03-06"), .time = QStringLiteral("10:15:00")}});
    // Both ends belong to the period: 10:00:00 and 10:30:00 stay, one second outside either end
    // goes. The 10:15:00 rows of the neighbouring days would slip in if the time were compared
    // apart from the date.
    const LoadResult r = load(hms(10, 0, 0), hms(10, 30, 0));
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].t, hms(10, 30, 0));
    EXPECT_EQ(r.points[1].t, hms(10, 0, 0));
}

TEST_F(SelectionDb, AnHourOfABusyDayIsNotRefused)
{
    std::vector<Row> rows;
    for (int m = 0; m < 40; ++m)
        rows.push_back({.time = QStringLiteral("15:%1:00").arg(m, 2, 10, QLatin1Char('0'))});
    rows.push_back({.time = QStringLiteral("10:10:00")});
    insert(rows);
    // The day holds 41 rows but the hour asked for holds one, so a limit of 5 must be measured
    // against the period and not against the whole day.
    const LoadResult r = load(hms(10, 0, 0), hms(11, 0, 0), MessageKind::All, 5);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.points.size(), 1);
}

TEST_F(SelectionDb, RowLimitRefusesWithTheDocumentedText)
{
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({.time = QStringLiteral("10:0%1:00").arg(i)});
    insert(rows);
    // One row over the limit refuses the load: no records come back, yet the true count of 6 does,
    // because the message to the user needs it.
    const LoadResult over = load(hms(10, 0, 0), hms(11, 0, 0), MessageKind::All, 5);
    EXPECT_TRUE(over.refused);
    EXPECT_TRUE(over.points.empty());
    EXPECT_EQ(over.rowCount, 6);
    // Compared as a whole, with no space on either side of the second number.
    EXPECT_EQ(selectLimitText(5, over.rowCount),
              QStringLiteral("Невозможно сделать выборку в связи с превышением допустимого количества сообщений. "
                             "Максимально допустимое количество=5, а в данном периоде выбрано6сообщений. Или "
                             "измените допустимое значение (настройки->прочие) или уменьшите период выборки."));
    // The limit itself is still allowed: six rows pass with a limit of six.
    const LoadResult exact = load(hms(10, 0, 0), hms(11, 0, 0), MessageKind::All, 6);
    EXPECT_FALSE(exact.refused);
    EXPECT_EQ(exact.points.size(), 6);
}

TEST_F(SelectionDb, SensorOnAfterSensorOnGetsACompletingSensorOff)
{
    insert({{.time = QStringLiteral("10:00:00"), .message = 106, .speed = 2},
            {.time = QStringLiteral("10:05:00"), .message = 106, .speed = 2},
            {.time = QStringLiteral("10:06:00"), .message = 107, .speed = 2},
            {.time = QStringLiteral("10:07:00"), .message = 106, .speed = 1},
            {.time = QStringLiteral("10:08:00"), .message = 122}});
    // Five rows give seven records. The 106 at 10:05:00 comes while the one of 10:00:00 is still
    // open, so a 107 is added at 10:05:00. The stored 107 of 10:06:00 closes the pair without
    // help. The 122 at 10:08:00 follows the open 106 of 10:07:00 and brings the second added 107.
    const LoadResult r = load(hms(9, 0, 0), hms(11, 0, 0), MessageKind::Others);
    ASSERT_EQ(r.points.size(), 7);
    // The completing records follow the loaded ones, oldest trigger first.
    const TrackPoint& a = r.points[5];
    EXPECT_EQ(a.message, 107);
    EXPECT_EQ(a.t, hms(10, 5, 0));
    // An added record does not copy its trigger, which has speed 2 and satellite 8. Latitude and
    // longitude 255 lie outside the range of real coordinates, so the record cannot pass for a
    // place.
    EXPECT_EQ(a.speed, 3);
    EXPECT_EQ(a.satellite, 1);
    EXPECT_EQ(a.lat, 255.0);
    EXPECT_EQ(a.lon, 255.0);
    const TrackPoint& b = r.points[6];
    EXPECT_EQ(b.message, 107);
    EXPECT_EQ(b.t, hms(10, 8, 0));
}

TEST_F(SelectionDb, SelectionOrdersDeviceMessagesBeforeThePositionOfTheirMoment)
{
    insert({{.time = QStringLiteral("10:00:00"), .message = 255},
            {.time = QStringLiteral("10:00:00"), .message = 106, .speed = 2},
            {.time = QStringLiteral("09:59:00"), .message = 255, .lat = 55.7501},
            {.time = QStringLiteral("10:01:00"), .message = 106, .speed = 2}});
    QSqlDatabase connection = db();
    const SelectionOutcome o = runSelection(connection, request(hms(9, 0, 0), hms(11, 0, 0)));
    ASSERT_TRUE(o.errors.isEmpty());
    std::vector<std::pair<double, int>> got;
    for (const TrackPoint& p : o.trackPoints.records())
        got.emplace_back(p.t, p.message);
    // Newest moment first; within one moment 106 precedes 107, and both device codes precede
    // position 255. The 107 at 10:01:00 is not among the inserted rows: it completes the second
    // 106, and the sort moves it from the end of the loaded list to its own moment.
    const std::vector<std::pair<double, int>> want = {
        {hms(10, 1, 0), 106}, {hms(10, 1, 0), 107}, {hms(10, 0, 0), 106}, {hms(10, 0, 0), 255}, {hms(9, 59, 0), 255}};
    EXPECT_EQ(got, want);
}

// A stop detection for the tests: a stop record at every standing
// position (enough of them to fill the room the loaded records leave).
class StopAtEveryStanding final : public StopsDetection {
public:
    // Copies each standing position whole, so the stop keeps its moment and place, then changes
    // the code and sets lcontr to 60 seconds as a fraction of a day. The two time arguments are
    // ignored, and no state is kept between calls.
    StopsOutcome detect(const TrackPoints& positions, double, double) const override
    {
        StopsOutcome out;
        out.points = positions.emptyLike();
        for (const TrackPoint& p : positions.records()) {
            if (!p.isPosition() || p.speed != 0)
                continue;
            TrackPoint s = p;
            s.message = kCodeStop;
            s.lcontr = 60 / 86400.0;
            out.points.push_back(s);
        }
        return out;
    }
};

// The selection filters the loaded records in their own list and hands
// that list over with the stops and other messages added: it keeps what
// filtering copies of the records kept. Each case against the selection
// put together from copies.
TEST_F(SelectionDb, SelectionKeepsWhatFilteredCopiesKept)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // Latitude follows the hour as written, so rows of different hours stand apart: "10:00:00"
    // gives 55.760, while "34:00:10" gives 55.784 although it falls in the same hour of the next
    // day.
    const auto at = [](const char* date, const char* time, int message, int speed, int satellite = 8) {
        return Row{.date = QString::fromLatin1(date), .time = QString::fromLatin1(time), .message = message,
                   .lat = 55.75 + 0.001 * QString::fromLatin1(time).left(2).toInt(), .speed = speed,
                   .satellite = satellite};
    };
    std::vector<Row> standing;
    // Forty positions ten seconds apart, going back from 10:00:00. Every third one, 14 in all,
    // moves at speed 20; the other 26 stand still and are material for stops, with no other
    // messages beside them.
    for (int i = 0; i < 40; ++i)
        standing.push_back(at("2024-03-05", qPrintable(secondsTimeText(36000 - i * 10)), 255, i % 3 ? 0 : 20));
    const std::vector<Case> cases = {
        {"positions and other messages of equal moments",
         {at("2024-03-05", "10:00:00", 255, 30), at("2024-03-05", "10:00:00", 106, 2),
          at("2024-03-05", "10:00:00", 255, 30), at("2024-03-05", "10:00:10", 255, 0),
          at("2024-03-05", "10:00:10", 121, 0), at("2024-03-05", "10:00:20", 255, 0)}},
        {"rows out of the moments' order",
         {at("2024-03-05", "10:00:00", 255, 30), at("2024-03-04", "34:00:10", 255, 0),
          at("2024-03-04", "34:00:00", 255, 30), at("2024-03-05", "09:00:00", 122, 0),
          at("2024-03-05", "09:00:00", 255, 0)}},
        {"every position filtered out",
         {at("2024-03-05", "10:00:00", 255, 30, 0), at("2024-03-05", "10:00:10", 255, 30, 1),
          at("2024-03-05", "10:00:20", 106, 2), at("2024-03-05", "10:00:30", 107, 2)}},
        {"more stops than other messages", standing},
    };
    auto stops = std::make_shared<StopAtEveryStanding>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM gps_coords")));
        ASSERT_NO_FATAL_FAILURE(insert(c.rows));
        SelectionRequest req = request(day() - 1, hms(12, 0, 0));
        req.stops = stops;
        QSqlDatabase connection = db();
        const SelectionOutcome o = runSelection(connection, req);
        ASSERT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char(' ')).toStdString();

        // The expected list takes the long way: positions are loaded and filtered, stops are
        // detected on what the filter kept, then the other messages are loaded and filtered on
        // their own and added, and the sort comes last. Detecting stops before adding the others
        // means the detector sees filtered positions alone, so the order of these steps matters.
        const LoadResult positions = load(req.t1, req.t2, MessageKind::Positions);
        TrackPoints want = filtered_mas_gps(req.t1, req.t2, positions.points, req.filter);
        want.appendAll(stops->detect(want, req.t1, req.t2).points);
        const LoadResult others = load(req.t1, req.t2, MessageKind::Others);
        want.appendAll(filtered_mas_gps(req.t1, req.t2, others.points, req.filter));
        order_points(want);

        ASSERT_EQ(o.trackPoints.size(), want.size());
        // The list handed over must carry no spare room, although stops and other messages were
        // added to it on the way.
        EXPECT_EQ(o.trackPoints.records().capacity(), o.trackPoints.records().size());
        for (int i = 0; i < want.size(); ++i) {
            const TrackPoint& a = o.trackPoints[i];
            const TrackPoint& b = want[i];
            // Exact equality is wanted even for doubles, since both ways should do the same
            // arithmetic on the same rows.
            EXPECT_TRUE(a.t == b.t && a.lat == b.lat && a.lon == b.lon && a.lcontr == b.lcontr && a.speed == b.speed
                        && a.message == b.message && a.satellite == b.satellite && a.starter == b.starter
                        && a.named == b.named)
                << "record " << i;
            // Texts are asked from the list a record belongs to, so they are compared apart from
            // the plain fields.
            EXPECT_EQ(o.trackPoints.contrText(a, 1), want.contrText(b, 1)) << "record " << i;
        }
    }
}

TEST_F(SelectionDb, RefusalOfOnePartLeavesTheOtherLoaded)
{
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({.time = QStringLiteral("10:0%1:00").arg(i), .lat = 55.75 + i * 0.001});
    rows.push_back({.time = QStringLiteral("10:30:00"), .message = 122});
    insert(rows);
    QSqlDatabase connection = db();
    SelectionRequest req = request(hms(9, 0, 0), hms(11, 0, 0));
    req.maxSelectMessages = 5;
    const SelectionOutcome o = runSelection(connection, req);
    // The limit is applied to positions and other messages separately. Six positions exceed 5 and
    // are refused with their count; the single 122 is under the limit and still arrives.
    EXPECT_EQ(o.refusedRowCounts, std::vector<qint64>{6});
    ASSERT_EQ(o.trackPoints.size(), 1);
    EXPECT_EQ(o.trackPoints[0].message, 122);
}

TEST_F(SelectionDb, PerObjectTableFormLoadsTheSamePeriod)
{
    QSqlQuery q(db());
    // The table name ends in the object's number, so the literal sgps_coords7 in the insert below
    // has to change together with kObj.
    ASSERT_TRUE(q.exec(perObjectTableStatement(kObj))) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO sgps_coords7 (id_obj, mtime, lat, lon, height, speed, message, satellite, contr) VALUES "
        "(7, '2024-03-05 09:59:59', 55.7, 37.6, 1, 1, 255, 8, 'NOP'), "
        "(7, '2024-03-05 10:00:00', 55.7, 37.6, 1, 1, 255, 8, 'Склад'), "
        "(7, '2024-03-05 10:00:00', 55.7, 37.6, 1, 1, 255, 8, 'Склад'), "
        "(7, '2024-03-05 10:20:00', 55.7, 37.6, 1, 1, 106, 8, 'NOP')")))
        << q.lastError().text().toStdString();
    MessageQuery mq;
    // This source selects the form with one table per object, where a single mtime column stands
    // in place of separate date and time columns.
    mq.dataSource = DataSource::Service5;
    mq.idObj = kObj;
    mq.t1 = hms(10, 0, 0);
    mq.t2 = hms(10, 30, 0);
    QSqlDatabase connection = db();
    const LoadResult r = load_selection_points(connection, mq, 100);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // Of four rows, 09:59:59 is before the period and the two at 10:00:00 are twins, which leaves
    // the 106 of 10:20:00 and one position.
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].message, 106);
    EXPECT_EQ(r.points.placeText(r.points[1]), QStringLiteral("Склад"));
    EXPECT_EQ(r.points[1].t, hms(10, 0, 0));
}

TEST_F(SelectionDb, LastPositionBeforeThePeriodComparesDateAndTime)
{
    insert({{.time = QStringLiteral("08:00:00"), .lat = 51.0},
            {.time = QStringLiteral("10:30:00"), .lat = 52.0},
            {.time = QStringLiteral("07:00:00"), .message = 122}});
    QSqlDatabase connection = db();
    // The 10:30 position is too late and the 122 at 07:00 is no position, so 08:00 with latitude
    // 51 is the answer. Moved back to 07:59, the same question finds only the 122 before it and
    // must return an empty list.
    const TrackPoints last = lastPositionBefore(connection, DataSource::RemoteMySql, kObj, hms(10, 0, 0));
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0].lat, 51.0);
    EXPECT_TRUE(lastPositionBefore(connection, DataSource::RemoteMySql, kObj, hms(7, 59, 0)).empty());
}

TEST_F(SelectionDb, NumbersComeBackExactlyAndNullsReadZero)
{
    // These need up to 17 significant digits, as 0.1 + 0.2 does with 0.30000000000000004. A path
    // that writes or reads fewer digits changes the last bits, and the exact comparison below
    // notices.
    const double lats[] = {55.123456789012345, -33.87654321098765, 1e-7, 0.1 + 0.2, -89.99999999999999};
    const double lons[] = {179.99999999999997, -58.4, 37.6175, -1e-9, 2.0 / 3.0};
    QSqlQuery q(db());
    for (int i = 0; i < 5; ++i) {
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, speed) VALUES "
                                 "(7, '2024-03-05', ?, ?, ?, 255, ?)"));
        q.addBindValue(QStringLiteral("10:0%1:00").arg(i));
        q.addBindValue(lats[i]);
        q.addBindValue(lons[i]);
        // From 2^40 to 2^44, so a speed squeezed into 32 bits anywhere on the way would come back
        // wrong.
        q.addBindValue(qint64(1) << (40 + i));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // A row with NULL in every number but its moment.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, contr, starter, satellite, online) "
                                      "VALUES (7, '2024-03-05', '10:30:00', NULL, NULL, NULL, NULL)")));
    const LoadResult r = load(hms(9, 0, 0), hms(11, 0, 0));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.points.size(), 6);
    const TrackPoint& blank = r.points[0];
    EXPECT_EQ(blank.lat, 0.0);
    EXPECT_EQ(blank.starter, 0);
    EXPECT_EQ(blank.message, 0);
    EXPECT_EQ(r.points.placeText(blank), QString());
    for (int i = 0; i < 5; ++i) {
        // Newest first turns the order round behind the blank row at index 0: the row of 10:04 is
        // at index 1 and that of 10:00 at index 5.
        const TrackPoint& p = r.points[5 - i];
        EXPECT_EQ(p.lat, lats[i]) << i;
        EXPECT_EQ(p.lon, lons[i]) << i;
        EXPECT_EQ(p.speed, qint64(1) << (40 + i));
    }
}

TEST_F(SelectionDb, LoadedRecordsAreTheQueryRowsReadOneByOne)
{
    // The loader reads the rows' bytes itself; each record must be what the
    // same row gives when read back through the query (rowToPoint): exact
    // and exponent-form numbers, a float, numbers past 32 bits, a stored
    // code past a byte, NULLs, and place names that are empty, NULL,
    // Cyrillic, repeated and longer than a record keeps (two that differ
    // only past the cut).
    const QString longName = QString(kContrLength, QChar(0x0416));
    // Each string holds the values from time onwards, in the column order of the INSERT below:
    // time, lat, lon, height, speed, message, satellite, contr, lcontr, system, angle, starter,
    // online, sim. A new column has to be added to every row and to the statement alike.
    const QStringList rows = {
        "'10:00:00', 55.123456789012345, 37.6, -5, 1099511627776, 255, 12, 'Склад', 0.1, 2, -1, 1, 0, 1",
        "'10:00:01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
        "'10:00:02', 1e-7, -1e-9, 0, 72057594037927940, 4, 14512, '', 123456.789, 0, 359, 0, 1, 0",
        "'10:00:03', -89.99999999999999, 179.99999999999997, 8848, 3, 300, 0, '" + longName + "АБ', 3.4e38, 1, 0, 0, 1, 0",
        "'10:00:04', 0.30000000000000004, 2.0, 1, 1, 106, 5, 'Склад', -0.5, 0, 90, 1, 1, 0",
        "'10:00:05', 55.75, 37.62, 1, 1, 107, 5, '" + longName + "ВГ', 0, 0, 90, 1, 1, 0",
        "'10:00:06', 55.75, 37.62, 1, 1, 255, 5, 'NOP', 0, 0, 90, 1, 1, 0",
    };
    QSqlQuery q(db());
    for (const QString& r : rows)
        ASSERT_TRUE(q.exec("INSERT INTO gps_coords (date, id_obj, time, lat, lon, height, speed, message, satellite, "
                           "contr, lcontr, `system`, angle, starter, online, sim) VALUES ('2024-03-05', 7, "
                           + r + ")"))
            << q.lastError().text().toStdString();

    MessageQuery mq;
    mq.idObj = kObj;
    mq.t1 = hms(9, 0, 0);
    mq.t2 = hms(11, 0, 0);
    QSqlDatabase connection = db();
    const LoadResult loaded = load_selection_points(connection, mq, 1000);
    ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();

    TrackPoints byRow;
    QSqlQuery read(db());
    read.setForwardOnly(true);
    // Running the very SQL text the loader uses gives the same row order, which the comparison by
    // index depends on.
    ASSERT_TRUE(read.exec(selectionSql(mq))) << read.lastError().text().toStdString();
    while (read.next()) {
        // The list is passed in because a place name is stored there and the record refers to it;
        // a record read into another list could not give back its text.
        const std::optional<TrackPoint> p = rowToPoint(read, kObj, byRow);
        ASSERT_TRUE(p);
        byRow.push_back(*p);
    }
    ASSERT_EQ(byRow.size(), rows.size());
    ASSERT_GE(loaded.points.size(), byRow.size());  // and the sensor-off completion after them
    // Runs over the stored rows only; records added behind them by the loader have no row to be
    // compared with.
    for (int i = 0; i < byRow.size(); ++i) {
        const TrackPoint& a = loaded.points[i];
        const TrackPoint& b = byRow[i];
        EXPECT_EQ(a.t, b.t) << i;
        // Bytes are compared because == treats 0.0 and -0.0 as equal and would hide a lost sign.
        EXPECT_EQ(std::memcmp(&a.lat, &b.lat, sizeof(double)), 0) << i << ": " << a.lat << " " << b.lat;
        EXPECT_EQ(std::memcmp(&a.lon, &b.lon, sizeof(double)), 0) << i << ": " << a.lon << " " << b.lon;
        EXPECT_EQ(a.lcontr, b.lcontr) << i;
        EXPECT_EQ(a.speed, b.speed) << i;
        EXPECT_EQ(a.height, b.height) << i;
        EXPECT_EQ(a.satellite, b.satellite) << i;
        EXPECT_EQ(a.angle, b.angle) << i;
        EXPECT_EQ(a.message, b.message) << i;
        EXPECT_EQ(a.starter, b.starter) << i;
        EXPECT_EQ(a.online, b.online) << i;
        EXPECT_EQ(a.system, b.system) << i;
        EXPECT_EQ(a.sim, b.sim) << i;
        EXPECT_EQ(a.id_obj, b.id_obj) << i;
        EXPECT_EQ(loaded.points.placeText(a), byRow.placeText(b)) << i;
    }
    // The cut names are one place; the repeated name is one place.
    EXPECT_EQ(loaded.points[3].place, loaded.points[1].place);
    // Rows were written oldest first and load newest first, so index 6 is 10:00:00 and index 2 is
    // 10:00:04, the two rows with the same short name. Indices 3 and 1 are the two long names that
    // differ behind the cut.
    EXPECT_EQ(loaded.points[6].place, loaded.points[2].place);
    EXPECT_EQ(loaded.points.placeText(loaded.points[1]), longName);
}

TEST_F(SelectionDb, PackedNumbersReadAsFromCharsReadsThem)
{
    // Numbers in every shape the server may write, each field read as
    // std::from_chars reads it (an integer field given a decimal is cut).
    std::mt19937_64 rng(20240305);
    const auto decimal = [&]() -> std::string {
        char buf[64];
        // The mask clears the sign bit and the lowest exponent bit. An exponent with a zero bit
        // cannot be all ones, which is the pattern of infinity and NaN.
        const double bits = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFULL);  // finite
        switch (rng() % 5) {
        case 0: {  // up to 17 digits with the point anywhere (or none)
            std::string s = (rng() % 2) ? "-" : "";
            const int digits = 1 + int(rng() % 17);
            // A point at 0 or at the full length yields no separator: three digits with point 1
            // look like 4.27, with point 0 or 3 like 427.
            const int point = int(rng() % (digits + 1));
            for (int i = 0; i < digits; ++i) {
                if (i == point && i > 0)
                    s += '.';
                s += char('0' + rng() % 10);
            }
            return s;
        }
        case 1:
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, bits).ptr);
        case 2: {
            // Covers -180 up to just under 180 in steps of a billionth, the shape of ordinary
            // coordinates.
            const double v = double(std::int64_t(rng() % 360000000000ULL) - 180000000000LL) / 1e9;
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        }
        case 3: {
            const double v = double(rng() % 100000) / 7.0;
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                                  int(rng() % 12)).ptr);
        }
        default: {
            // Border shapes: a bare minus is no number and must make the row unreadable, while
            // "5." and ".5" are valid. The runs of 15 and 16 nines lie on either side of the
            // digits a double holds for any decimal.
            static const char* const odd[] = {"0", "-0", "-0.0", "0.5", "5.", ".5", "1e5", "1E-6", "-",
                                               "000123.4500", "999999999999999", "9999999999999999",
                                               "0.000000000000001", "123456789012345.6"};
            return odd[rng() % (sizeof odd / sizeof *odd)];
        }
        }
    };
    const auto integer = [&]() -> std::string {
        switch (rng() % 4) {
        case 0:
            return std::to_string(std::int64_t(rng()));  // up to 19 digits and a minus
        case 1:
            return std::to_string(rng() % 100000);
        case 2: {
            // Here too the shapes matter more than the values: signs, leading zeros, decimals to
            // be cut, an exponent, and a number too long for 64 bits.
            static const char* const odd[] = {"0", "-0", "007", "12.7", "-12.7", "99999999999999999999",
                                               "999999999999999999", "-999999999999999999", "1e3"};
            return odd[rng() % (sizeof odd / sizeof *odd)];
        }
        default:
            return std::to_string(std::int64_t(rng() % 2000000) - 1000000);
        }
    };
    // Readable means that the whole text was consumed. For "-" from_chars stops at the first
    // character, so ok becomes false.
    const auto asDouble = [](const std::string& s, bool* ok) {
        double v = 0;
        *ok = std::from_chars(s.data(), s.data() + s.size(), v).ptr == s.data() + s.size();
        return v;
    };
    const auto asInteger = [&](const std::string& s, bool* ok) {
        qint64 v = 0;
        *ok = true;
        // The integer reading stops at a point or an exponent, and the text is then read as a
        // double and cut: "12.7" gives 12, "1e3" gives 1000. Twenty nines are consumed to the end
        // but do not fit; from_chars then leaves v untouched, so the expected value is 0 and the
        // field still counts as readable.
        if (std::from_chars(s.data(), s.data() + s.size(), v).ptr != s.data() + s.size())
            v = qint64(asDouble(s, ok));
        return v;
    };

    QSqlQuery q(db());
    q.setForwardOnly(true);
    TrackPoints into;
    int compared = 0;
    for (int row = 0; row < 3000; ++row) {
        // Days and seconds kept small, so that the moment is a plain sum.
        std::vector<std::string> fields(PackedFieldCount);
        for (int f = 0; f < PackedFieldCount; ++f)
            fields[size_t(f)] = (f == FieldLat || f == FieldLon || f == FieldLcontr) ? decimal()
                                : f == FieldDays                                    ? std::to_string(739000 + rng() % 1000)
                                : f == FieldSeconds                                 ? std::to_string(rng() % 86400)
                                                                                    : integer();
        std::string text;
        for (const std::string& f : fields)
            text += (text.empty() ? "" : ",") + f;
        // No table is involved: the server sends the packed text back as the first column and a
        // place name as the second, so the reader meets it as it would a real row.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ") + sqlQuote(QString::fromStdString(text)) + QStringLiteral(", 'NOP'"))
                    && q.next())
            << q.lastError().text().toStdString();
        // Receives the message code in full width, which is checked below; the record itself keeps
        // just the low byte.
        qint64 stored = 0;
        const std::optional<TrackPoint> p = rowToPoint(q, kObj, into, &stored);

        // Collects the verdict over all the number fields, since a single unreadable one must make
        // rowToPoint return nothing for the whole row.
        bool readable = true, ok = true;
        const double lat = asDouble(fields[FieldLat], &ok);
        readable &= ok;
        const double lon = asDouble(fields[FieldLon], &ok);
        readable &= ok;
        const double lcontr = asDouble(fields[FieldLcontr], &ok);
        readable &= ok;
        qint64 n[PackedFieldCount] = {};
        for (int f = 0; f < PackedFieldCount; ++f)
            if (f != FieldLat && f != FieldLon && f != FieldLcontr) {
                n[f] = asInteger(fields[size_t(f)], &ok);
                readable &= ok;
            }
        ASSERT_EQ(p.has_value(), readable) << text;
        if (!p)
            continue;
        ++compared;
        // Compared as bits so that "-0" and "0" stay different.
        EXPECT_EQ(std::bit_cast<quint64>(p->lat), std::bit_cast<quint64>(lat)) << text;
        EXPECT_EQ(std::bit_cast<quint64>(p->lon), std::bit_cast<quint64>(lon)) << text;
        EXPECT_EQ(std::bit_cast<quint64>(p->lcontr), std::bit_cast<quint64>(lcontr)) << text;
        EXPECT_EQ(p->speed, n[FieldSpeed]) << text;
        EXPECT_EQ(stored, n[FieldMessage]) << text;
        // Height and angle are narrowed to 32 bits and wrap: 4294967301, which is 2^32 + 5, is
        // expected as 5.
        EXPECT_EQ(p->height, qint32(n[FieldHeight])) << text;
        EXPECT_EQ(p->angle, qint32(n[FieldAngle])) << text;
        // Expects one integer sum and one division, which is why the days and seconds above are
        // drawn as plain small integers.
        EXPECT_EQ(p->t, double((n[FieldDays] - kToDaysOfDayCountZero) * 86400 + n[FieldSeconds]) / 86400.0) << text;
    }
    // Guards against a loop that proves nothing because it skips its rows. A bare minus appears in
    // about one decimal in 70, so with three decimals in a row roughly 4 rows in 100 are left out.
    EXPECT_GT(compared, 1000);
}

TEST_F(SelectionDb, HostileObjectTextNeverReachesTheQuery)
{
    // Values only enter the SQL as quoted literals or integers.
    MessageQuery q;
    q.idObj = -1;
    q.t1 = hms(10, 0, 0);
    q.t2 = hms(11, 0, 0);
    const QString sql = selectionSql(q);
    // The parentheses and the minus are part of the expected text. Below, the date and time stand
    // in double quotes, which MySQL reads as strings only while ANSI_QUOTES is off.
    EXPECT_TRUE(sql.contains(QStringLiteral("(`id_obj`=-1)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("\"2024-03-05\"")));
    EXPECT_TRUE(sql.contains(QStringLiteral("\"10:00:00\"")));
    QSqlQuery run(db());
    EXPECT_TRUE(run.exec(sql)) << run.lastError().text().toStdString();
}

// ---- the controller: worker, queue, tracker flag ----

class ControllerDb : public SelectionDb {
protected:
    // Reads 09:00..11:00 on the fixture's server and counts its requests.
    struct Source : SelectionSource {
        explicit Source(ControllerDb& t) : test(t) {}
        std::optional<SelectionRequest> buildRequest() override
        {
            // Counts how often the controller asks for a request, which shows whether waiting
            // clicks were merged.
            ++built;
            return test.request(hms(9, 0, 0), hms(11, 0, 0));
        }
        // Hands over parameters and not an open connection, as a Qt database connection belongs to
        // the thread that made it.
        ConnectionParams connection() override { return test.params(); }
        ControllerDb& test;
        int built = 0;
    };

    // The source set and the applied outcomes counted in *applied.
    void attach(SelectionController& c, Source& source, int* applied)
    {
        c.setSource(&source);
        QObject::connect(&c, &SelectionController::selectionApplied, [applied] { ++*applied; });
    }
};

TEST_F(ControllerDb, SecondRequestWaitsForTheFirstInsteadOfNesting)
{
    insert({{.time = QStringLiteral("10:00:00")}, {.time = QStringLiteral("10:00:10"), .lat = 55.751}});
    Selection sel;
    SelectionController c(sel);
    Source source(*this);
    int applied = 0;
    attach(c, source, &applied);
    bool nested = false;
    bool inRun = false;
    QObject::connect(&c, &SelectionController::selectionStarted, [&] {
        // Once a start arrives while another run is open, nested stays true for good, so a later
        // finish cannot hide it.
        nested = nested || inRun;
        inRun = true;
    });
    QObject::connect(&c, &SelectionController::selectionFinished, [&] { inRun = false; });
    c.btSelectClick();
    EXPECT_TRUE(c.isRunning());
    // The first click is already running, so this one and the next fold into one waiting request:
    // three clicks, two requests built, two results applied.
    c.btSelectClick();
    c.btSelectClick();
    EXPECT_TRUE(c.isPending());
    ASSERT_TRUE(c.waitIdle());
    EXPECT_FALSE(nested);
    EXPECT_EQ(source.built, 2);
    EXPECT_EQ(applied, 2);
    // Two runs read the same two rows, so 2 means the later result replaced the earlier one
    // instead of joining it.
    EXPECT_EQ(sel.trackPoints.size(), 2);
}

TEST_F(ControllerDb, WorkerWaitsForTheTrackerAndHoldsItWhileReading)
{
    insert({{.time = QStringLiteral("10:00:00")}});
    Selection sel;
    SelectionController c(sel);
    Source source(*this);
    int applied = 0;
    attach(c, source, &applied);
    TrackerBusyFlag flag;
    c.setTrackerBusyFlag(&flag);
    ASSERT_TRUE(flag.tryTake());  // a tracker connection is storing a packet
    c.btSelectClick();
    // About 150 ms with events handled in between, so a run that ignored the flag would have time
    // to read and to deliver its result here. Merely sleeping would prove little, because nothing
    // would be delivered.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(applied, 0);
    flag.release();
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(applied, 1);
    // The worker has to give the flag back after reading, or the tracker could not take it again.
    EXPECT_FALSE(flag.isHeld());
    EXPECT_EQ(sel.trackPoints.size(), 1);
}

TEST_F(ControllerDb, NoObjectOnlyEmptiesTheSelection)
{
    Selection sel;
    // One blank record is put in first, so that emptying the selection makes a visible difference.
    sel.trackPoints.push_back(TrackPoint{});
    SelectionController c(sel);
    int cleared = 0;
    QObject::connect(&c, &SelectionController::selectionCleared, [&cleared] { ++cleared; });
    // No source was set, so there is no object to ask for: the click clears the list at once,
    // signals it once and starts no worker.
    c.btSelectClick();
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(sel.trackPoints.empty());
}

}  // namespace
}  // namespace corvane
