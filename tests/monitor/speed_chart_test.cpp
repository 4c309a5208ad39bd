// The speed chart window offscreen: paging by colpag, the fill from the
// loaded track, the click on a summer point finding its position through
// the daylight correction within one second (read on a worker: a held
// table leaves the window answering, and only the last click moves the
// map), and the saved bitmap.
#include "data/schema.h"
#include "monitor/speed_chart.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "shell/daycount.h"
#include "shell/local_time.h"
#include "tests/monitor/track_fixture.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Drives the speed chart window without a user: the paging tests fill it from this helper, with
// one point a minute and values rising by 10, and read back pages and counts. The click tests use
// a fixture that is both a database test and the window's host. A click asks the host for the
// lookup's settings, a worker reads the position table, and the answer returns through the event
// loop as a call to centreOn or lookupFailed, which the fixture records. Tests must therefore run
// events after a click before they look at the recorded results.
SpeedChartData points(int n)
{
    SpeedChartData d;
    for (int i = 0; i < n; ++i)
        d.points.push_back(QPointF(EncodeDate(2024, 7, 10) + i / 1440.0, 10.0 * i));
    return d;
}

TEST(SpeedChartPaging, ZeroPutsEveryPointOnOnePage)
{
    TfmSpeedDiag chart;
    chart.fill(points(25));
    chart.colpag->setValue(0);
    EXPECT_EQ(chart.pages(), 1);
    EXPECT_EQ(chart.shownPoints(), 25);
    chart.colpag->setValue(10);
    // 25 points at 10 a page need three pages, the last one holding 5.
    EXPECT_EQ(chart.pages(), 3);
    EXPECT_EQ(chart.shownPoints(), 10);
    chart.navigator->setValue(3);
    // The navigator and the page text count from 1 but page() counts from 0, so a navigator value
    // of 3 is page 2.
    EXPECT_EQ(chart.page(), 2);
    EXPECT_EQ(chart.shownPoints(), 5);
    EXPECT_EQ(chart.pageText->text(), QStringLiteral("Страница 3 из 3"));
    // The window still stands on the third page here, so going back to a single page must also
    // leave that page, or no points would be shown.
    chart.colpag->setValue(0);
    EXPECT_EQ(chart.shownPoints(), 25);
    EXPECT_EQ(chart.pages(), 1);
}

TEST(SpeedChartPaging, TheTrackFillHasOnePointPerPositionOldestFirst)
{
    const TrackPoints track = test::makePoints({
        {.sec = 120, .speed = 20},
        {.sec = 90, .code = 253},
        {.sec = 60, .speed = 10},
    });
    // The track is listed newest first and the chart must turn it round. The entry with code 253
    // gives no point, so three entries leave two. An offset of -3 hours moves the shown time three
    // hours forward, and the last argument multiplies the speed by 1.852, making 10 into 18.52.
    const SpeedChartData kmh = speedChartFromTrack(track, -3.0 / 24, false, true);
    ASSERT_EQ(kmh.points.size(), 2);
    EXPECT_DOUBLE_EQ(kmh.points[0].x(), test::at(60) + 3.0 / 24);
    EXPECT_DOUBLE_EQ(kmh.points[0].y(), 10 * 1.852);
    EXPECT_DOUBLE_EQ(kmh.points[1].y(), 20 * 1.852);
    EXPECT_DOUBLE_EQ(speedChartFromTrack(track, 0, false, false).points[1].y(), 20);
}

TEST(SpeedChartPaging, TheSavedBitmapOpensAsAnImage)
{
    QTemporaryDir dir;
    TfmSpeedDiag chart;
    chart.resize(828, 585);
    chart.fill(points(50));
    const QString path = dir.filePath(QStringLiteral("chart"));
    // Stands in for the file dialog. The path is given without an extension, and savepic adds .bmp
    // itself.
    chart.chooseFile = [&] { return path; };
    chart.savepic();
    QImage image;
    ASSERT_TRUE(image.load(path + QStringLiteral(".bmp")));
    EXPECT_GT(image.width(), 100);
    EXPECT_GT(image.height(), 100);
}

// The fixture hands itself to the chart as its host and keeps each answer in centred or failures.
// The flags selected and perObject are read at the moment of the click, so a test sets them in its
// body.
class SpeedChartClick : public test::SchemaDatabaseTest, public SpeedChartHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so the failure has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        chart.setHost(this);
    }
    std::optional<SpeedChartLookup> chartLookup() override
    {
        if (!selected)
            return std::nullopt;
        SpeedChartLookup l;
        l.idObj = 7;
        l.perObjectTable = perObject;
        l.tzOffset = kTz;
        l.seasonalTime = true;
        l.connection = params();
        return l;
    }
    bool speedInKmh() override { return true; }
    // Longitude comes first here but second in store(), so expected pairs are written the other
    // way round from the stored values.
    void centreOn(double lon, double lat) override { centred.push_back({lon, lat}); }
    void lookupFailed(const QString& message) override { failures << message; }

    // Writes where the lookup will read, so perObject must be set before the call. The object's
    // own table keeps the moment in one column, while the shared table splits it into date and
    // time.
    void store(double stored, double lat, double lon)
    {
        QSqlQuery q(db());
        if (perObject) {
            q.exec(perObjectTableStatement(7));
            q.prepare(QStringLiteral("INSERT INTO sgps_coords7 (id_obj, mtime, lat, lon, message) VALUES (7, ?, ?, ?, 255)"));
            q.addBindValue(fromDayCount(stored).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        } else {
            q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) "
                                     "VALUES (7, ?, ?, ?, ?, 255)"));
            q.addBindValue(fromDayCount(stored).toString(QStringLiteral("yyyy-MM-dd")));
            q.addBindValue(fromDayCount(stored).toString(QStringLiteral("HH:mm:ss")));
        }
        // The placeholders are filled by position: the moment was bound in the branch above, and
        // latitude and longitude follow in the order both statements share.
        q.addBindValue(lat);
        q.addBindValue(lon);
        ASSERT_TRUE(q.exec());
    }

    // A chart of one point at the shown time of `stored`.
    void chartAt(double stored, double speed)
    {
        SpeedChartData d;
        // The chart holds shown times and the table stored ones, so a click has to undo this
        // conversion to find the row.
        d.points.push_back(QPointF(storedToLocal(stored, kTz, true), speed));
        chart.fill(d);
    }

    // Clicks point `index` and waits for its position's answer.
    void click(int index)
    {
        chart.Chart1ClickSeries(index);
        // The click returns before its answer is in, and running events is what lets it arrive. If
        // the wait runs out, the ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(test::runEventsUntil([this] { return !chart.lookingUp(); }));
    }

    // In days. The negative sign puts shown times ahead of stored ones.
    static constexpr double kTz = -3.0 / 24;
    TfmSpeedDiag chart;
    bool selected = true;
    bool perObject = false;
    std::vector<std::pair<double, double>> centred;
    QStringList failures;
};

TEST_F(SpeedChartClick, AJulyPointFindsItsPositionAndMovesTheMap)
{
    const double july = EncodeDate(2024, 7, 10) + EncodeTime(9, 15, 30, 0);
    // A decoy two seconds before the wanted position, just outside the limit of one second.
    store(july - 2.0 / 86400, 55.1, 37.1);
    store(july, 55.75, 37.62);
    chartAt(july, 72.456);
    click(0);
    ASSERT_EQ(centred.size(), 1u) << failures.join(u' ').toStdString();
    EXPECT_EQ(centred[0], std::make_pair(37.62, 55.75));
    // The speed is cut after two decimals, not rounded: 72.456 would otherwise read 72.46.
    EXPECT_TRUE(chart.edSpeed->text().endsWith(QStringLiteral("   72.45 км/час"))) << chart.edSpeed->text().toStdString();
}

TEST_F(SpeedChartClick, TheNearestPositionWithinOneSecondCounts)
{
    const double t = EncodeDate(2024, 7, 10) + EncodeTime(23, 59, 59, 0);
    store(t + 1.0 / 86400, 56.0, 38.0);  // the next second, past midnight
    chartAt(t, 10);
    click(0);
    // The point is at 23:59:59 on 10 July and the row at 00:00:00 on 11 July. As the shared table
    // keeps date and time apart, a search limited to the point's own date would miss it.
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0], std::make_pair(38.0, 56.0));
    // Three seconds off: nothing moves.
    chartAt(t - 3.0 / 86400, 10);
    // The point now stands at 23:59:56, four seconds before the stored position. Finding no row is
    // not a failure, so neither list grows.
    click(0);
    EXPECT_EQ(centred.size(), 1u);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SpeedChartClick, ModeSixLooksInTheObjectsTable)
{
    // Set before store(), which then writes only to sgps_coords7; a lookup in the shared table
    // would find nothing.
    perObject = true;
    const double t = EncodeDate(2024, 1, 15) + EncodeTime(8, 0, 0, 0);
    store(t, 50.5, 30.5);
    chartAt(t, 1);
    click(0);
    ASSERT_EQ(centred.size(), 1u) << failures.join(u' ').toStdString();
    EXPECT_EQ(centred[0], std::make_pair(30.5, 50.5));
}

TEST_F(SpeedChartClick, AHeldTableLeavesTheWindowAnsweringAndThePositionComesWhenFreed)
{
    const double t = EncodeDate(2024, 7, 10) + EncodeTime(9, 0, 0, 0);
    store(t, 55.0, 37.0);
    chartAt(t, 72.456);
    // The row is stored first, because the write lock keeps every other connection out of the
    // table, the fixture's own included.
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"));
    ASSERT_TRUE(lock.locked());
    chart.Chart1ClickSeries(0);
    // The speed is shown at once; the map waits for the position.
    EXPECT_TRUE(chart.edSpeed->text().endsWith(QStringLiteral("   72.45 км/час"))) << chart.edSpeed->text().toStdString();
    test::runEventsFor(300);
    // If the window read the table on its own thread, it would hang on the lock and the events
    // above could not run.
    EXPECT_TRUE(chart.lookingUp());
    EXPECT_TRUE(centred.empty());
    lock.release();
    ASSERT_TRUE(test::runEventsUntil([this] { return !chart.lookingUp(); }));
    ASSERT_EQ(centred.size(), 1u) << failures.join(u' ').toStdString();
    EXPECT_EQ(centred[0], std::make_pair(37.0, 55.0));
}

TEST_F(SpeedChartClick, OnlyTheLastClickMovesTheMap)
{
    const double t = EncodeDate(2024, 7, 10) + EncodeTime(9, 0, 0, 0);
    store(t, 55.0, 37.0);
    store(t + 60.0 / 86400, 56.0, 38.0);
    SpeedChartData d;
    d.points.push_back(QPointF(storedToLocal(t, kTz, true), 5));
    d.points.push_back(QPointF(storedToLocal(t + 60.0 / 86400, kTz, true), 6));
    chart.fill(d);
    {
        // Both clicks are asked while the table is held, the later one last.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"));
        ASSERT_TRUE(lock.locked());
        // Point 1 is clicked first and point 0 last, so the expected position is that of the
        // earlier time.
        chart.Chart1ClickSeries(1);
        chart.Chart1ClickSeries(0);
    }
    ASSERT_TRUE(test::runEventsUntil([this] { return !chart.lookingUp(); }));
    // Gives a late answer to the first click time to arrive; without this wait a second move of
    // the map could go unseen.
    test::runEventsFor(200);
    ASSERT_EQ(centred.size(), 1u) << failures.join(u' ').toStdString();
    EXPECT_EQ(centred[0], std::make_pair(37.0, 55.0));
}

TEST_F(SpeedChartClick, AFailingLookupIsReported)
{
    const double t = EncodeDate(2024, 7, 10) + 0.5;
    chartAt(t, 1);
    // The click is made after the table is gone, so the query itself fails, unlike a search that
    // merely finds no row.
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE gps_coords")));
    click(0);
    EXPECT_TRUE(centred.empty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("gps_coords"))) << failures[0].toStdString();
}

TEST_F(SpeedChartClick, WithoutASelectedObjectNothingHappens)
{
    selected = false;
    const double t = EncodeDate(2024, 7, 10) + 0.5;
    // A matching row exists, so the empty result comes from the missing selection. The click does
    // not even write the speed.
    store(t, 50.5, 30.5);
    chartAt(t, 1);
    click(0);
    EXPECT_TRUE(centred.empty());
    EXPECT_TRUE(chart.edSpeed->text().isEmpty());
}

}  // namespace
}  // namespace corvane
