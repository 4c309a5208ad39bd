// The control-point run over the private server.
#include "analysis/control_points_run.h"
#include "data/objects.h"
#include "data/schema.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/analysis/control_points_fixture.h"
#include "tests/analysis/people_map_cache.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// The tests set their places apart by adding degrees to this point. At this latitude 0.1 degree of
// longitude is about 6.3 km, far outside the default radius of 100 m.
constexpr double kLon = 37.6, kLat = 55.75;

double north(double metres) { return kLat + metres / kMetresPerDegreeLat; }

using ControlPointsRun = ControlPointsDb;

TEST_F(ControlPointsRun, PositionsGoFromNopToTheirPlaces)
{
    bookmark(QStringLiteral("Склад"), kLon, kLat);
    bookmark(QStringLiteral("gr_знак"), kLon + 0.1, kLat);    // a road sign: never a circle
    bookmark(QStringLiteral("Группа"), kLon + 0.2, kLat, 100, false, 255);  // a group row
    primitive(QStringLiteral("Линия"), 2, 1, true, {{kLon + 0.3, kLat}, {kLon + 0.31, kLat}});
    primitive(QStringLiteral("Поле"), 3, 1, true, {{kLon + 0.5, kLat}, {kLon + 0.52, kLat}, {kLon + 0.52, kLat + 0.02}, {kLon + 0.5, kLat + 0.02}});
    primitive(QStringLiteral("Спит"), 1, 2, false, {{kLon + 0.7, kLat}});

    // 30 m from the bookmark, inside its 100 m.
    const qint64 atMark = position(1, kLon, north(30));
    const qint64 sign = position(1, kLon + 0.1, kLat);
    const qint64 group = position(1, kLon + 0.2, kLat);
    // 10 m north of the line's second vertex, so it is the far end of the line that has to catch
    // it.
    const qint64 lineEnd = position(1, kLon + 0.31, north(10));
    // The middle of the 0.02 by 0.02 degree field, about a kilometre from its north and south
    // edges: only a test for being inside can name it.
    const qint64 inField = position(1, kLon + 0.51, kLat + 0.01);
    // Exactly on a vertex, but the group of that primitive is inactive.
    const qint64 asleep = position(1, kLon + 0.7, kLat);
    const qint64 sensor = position(1, kLon, kLat, 3);
    ControlPointsJob j = job();
    const ControlPointsOutcome o = run(j);
    EXPECT_TRUE(o.completed);
    // Seven rows were made; the sensor message, with message 3 instead of 255, is not a candidate.
    EXPECT_EQ(o.candidates, 6);
    EXPECT_EQ(contr(atMark), QStringLiteral("Склад"));
    EXPECT_NEAR(lastDistance, 30, 0.1);
    EXPECT_EQ(contr(sign), QStringLiteral("-"));
    EXPECT_EQ(contr(group), QStringLiteral("-"));
    // Belongs to the contr(group) call just above: a row marked "-" has distance 0.
    EXPECT_EQ(lastDistance, 0);
    EXPECT_EQ(contr(lineEnd), QStringLiteral("Линия"));
    EXPECT_EQ(contr(inField), QStringLiteral("Поле"));
    // For a point inside an area the stored distance is 1, not a count of metres.
    EXPECT_EQ(lastDistance, 1);
    EXPECT_EQ(contr(asleep), QStringLiteral("-"));
    EXPECT_EQ(contr(sensor), QStringLiteral("NOP"));  // not a position
    EXPECT_EQ(steps.progress.first(), QStringLiteral("0/0 "));
    EXPECT_EQ(steps.progress.last(), QStringLiteral("6/6 "));

    // Only checked bookmarks; only user maps.
    exec(QStringLiteral("UPDATE gps_coords SET contr='NOP' WHERE message=255"));
    j = job();
    // The bookmark was made with `checked` false, so it drops out, while the line, which is no
    // bookmark, still names its row.
    j.allBookmarks = false;
    run(j);
    EXPECT_EQ(contr(atMark), QStringLiteral("-"));
    EXPECT_EQ(contr(lineEnd), QStringLiteral("Линия"));
    // Back to NOP, so that the names checked below come from the next run and not from the last
    // one.
    exec(QStringLiteral("UPDATE gps_coords SET contr='NOP' WHERE message=255"));
    j = job();
    j.byUserMaps = false;
    run(j);
    EXPECT_EQ(contr(atMark), QStringLiteral("Склад"));
    EXPECT_EQ(contr(inField), QStringLiteral("-"));
}

TEST_F(ControlPointsRun, BatchesAreWrittenAboveAThousandAndLateRowsKeepNop)
{
    // The rows reach 2499 * 1e-5 degrees north, about 2.8 km, so all of them lie well inside the
    // 100 km radius.
    bookmark(QStringLiteral("Депо"), kLon, kLat, 100000);
    // One INSERT carries all the rows. The eight fixed decimals matter: the default format of
    // arg() keeps six significant digits and would merge latitudes that differ by 1e-5.
    QString values;
    for (int i = 0; i < 2500; ++i)
        values += QStringLiteral("%1(1, '2026-12-13', '10:00:00', %2, %3, 255, 'NOP')")
                      .arg(i ? QStringLiteral(",") : QString())
                      .arg(kLat + i * 1e-5, 0, 'f', 8)
                      .arg(kLon, 0, 'f', 8);
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) VALUES ") + values);
    qint64 late = 0;
    steps.onProgress = [&](int current, int) {
        // The `late == 0` check keeps the insert to one row even if the same progress value is
        // shown again.
        if (current == 1 && late == 0)
            late = position(2, kLon, kLat);  // after the candidates were read
    };
    ControlPointsJob j = job();
    j.radius = 100000;
    const ControlPointsOutcome o = run(j);
    EXPECT_EQ(o.candidates, 2500);
    EXPECT_EQ(o.named, 2500);
    // 2500 names leave in three batches: 1001, 1001 and the remaining 498.
    EXPECT_EQ(o.batches, 3);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE contr='Депо'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2500);
    // Proves that the hook did insert its row; otherwise the check below would look for id 0.
    ASSERT_GT(late, 0);
    EXPECT_EQ(contr(late), QStringLiteral("NOP"));
}

TEST_F(ControlPointsRun, ARecalculationResetsOnlyTheRecentWindow)
{
    bookmark(QStringLiteral("Новое"), kLon, kLat);
    // Three rows with the same old name at the same spot: one before the limit, one after it, and
    // one after it that is a sensor message. Only the second may change.
    const qint64 old = position(1, kLon, kLat, 255, QStringLiteral("Старое"), QStringLiteral("2026-12-01 10:00:00"));
    const qint64 recent = position(1, kLon, kLat, 255, QStringLiteral("Старое"), QStringLiteral("2026-12-12 10:00:00"));
    const qint64 sensor = position(1, kLon, kLat, 3, QStringLiteral("Старое"), QStringLiteral("2026-12-12 10:00:00"));
    ControlPointsJob j = job();
    // Names already given are to be worked out again, instead of taking just the rows still at
    // NOP.
    j.onlyNew = false;
    j.recentDays = 3;
    j.resetLimit = QStringLiteral("2026-12-10 00:00:00");
    EXPECT_TRUE(run(j).completed);
    // Nine days before the limit, so the old name stays although the new bookmark lies right on
    // it.
    EXPECT_EQ(contr(old), QStringLiteral("Старое"));
    EXPECT_EQ(contr(recent), QStringLiteral("Новое"));
    EXPECT_EQ(contr(sensor), QStringLiteral("Старое"));
    // Without the window every position.
    j = job();
    // A fresh job has neither `recentDays` nor `resetLimit` set, so the old row is reset as well.
    j.onlyNew = false;
    run(j);
    EXPECT_EQ(contr(old), QStringLiteral("Новое"));
}

TEST_F(ControlPointsRun, TheWindowStartsAtLocalMidnightOnceShifted)
{
    Settings s;
    s.ctrlRecentOnly = true;
    s.ctrlRecentDays = 3;
    // Seasonal time is off, so the time zone offset is the one shift in the expected limit.
    s.seasonalTime = false;
    Objects none;
    // Local 13 Dec 2026 15:00 in UTC+3 (tzOffset -3 h): local midnight of
    // 10 Dec is 9 Dec 21:00 stored.
    const double now = EncodeDate(2026, 12, 13) + 15.0 / 24;
    // 13 Dec 15:00 is cut to midnight, three days back gives 10 Dec 00:00, and the offset of -3 h
    // is then added once. Adding it twice would give 18:00.
    const ControlPointsJob j = controlPointsJob(s, -3.0 / 24, none, false, QString(), now);
    EXPECT_EQ(j.recentDays, 3);
    EXPECT_EQ(j.resetLimit, QStringLiteral("2026-12-09 21:00:00"));
    // The stored count of 3 days stays in the settings, yet the job gets 0: the switch decides,
    // not the number.
    s.ctrlRecentOnly = false;
    EXPECT_EQ(controlPointsJob(s, 0, none, false, QString(), now).recentDays, 0);
}

TEST_F(ControlPointsRun, Mode6WorksOnEachObjectsTableAndRaisesTheAlarmPerObject)
{
    bookmark(QStringLiteral("База"), kLon, kLat);
    for (const int id : {7, 9})
        exec(perObjectTableStatement(id));
    // Object 7 stands on the bookmark and object 9 a whole degree east of it, so one is named and
    // the other raises the alarm.
    const qint64 a = position(7, kLon, kLat, 255, QStringLiteral("NOP"), QStringLiteral("2026-12-13 10:00:00"), QStringLiteral("sgps_coords7"));
    const qint64 b = position(9, kLon + 1, kLat, 255, QStringLiteral("NOP"), QStringLiteral("2026-12-13 10:00:00"), QStringLiteral("sgps_coords9"));
    ControlPointsJob j = job();
    j.perObjectTables = true;
    j.objectIds = {7, 9};
    j.exitAlarm = true;
    // The entries begin at NOP with the flag false, at the same coordinates as the rows, so that
    // any change seen after the run was made by it.
    j.objects = {{7, QStringLiteral("NOP"), false, 0, kLat, kLon}, {9, QStringLiteral("NOP"), false, 0, kLat, kLon + 1}};
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(a, QStringLiteral("sgps_coords7")), QStringLiteral("База"));
    EXPECT_EQ(contr(b, QStringLiteral("sgps_coords9")), QStringLiteral("-"));
    EXPECT_EQ(steps.uncontrolledIds, (QVector<qint32>{9}));
    EXPECT_EQ(steps.progress.first(), QStringLiteral("0/0 ***"));
    // Progress is counted for each table separately, with the object's id as the label: one
    // candidate of one in the table of object 9.
    EXPECT_TRUE(steps.progress.contains(QStringLiteral("1/1 9")));
    // The run also updates the object list inside the job: a named object gets the name and its
    // flag, while object 9 keeps the flag false.
    EXPECT_EQ(j.objects[0].contr, QStringLiteral("База"));
    EXPECT_TRUE(j.objects[0].flag);
    EXPECT_FALSE(j.objects[1].flag);
}

TEST_F(ControlPointsRun, TheAlarmCountsOnlyUnnamedPositions)
{
    bookmark(QStringLiteral("Точка"), kLon, kLat);
    position(1, kLon, kLat);
    // This row keeps its NOP because it is no position. Object 1 must not be reported for it.
    position(1, kLon, kLat, 3);  // a sensor message of a named object
    position(2, kLon + 1, kLat);
    position(3, kLon, kLat);
    ControlPointsJob j = job();
    j.exitAlarm = true;
    EXPECT_TRUE(run(j).completed);
    // Objects 1 and 3 stand on the bookmark; only object 2 is away from it.
    EXPECT_EQ(steps.uncontrolledIds, (QVector<qint32>{2}));
}

TEST_F(ControlPointsRun, NamesWithQuotesAndBackslashesAreStoredIntact)
{
    // A trailing backslash is the hard case: placed unescaped in an SQL literal it would swallow
    // the closing quote.
    const QStringList names = {QStringLiteral("O'Neil"), QStringLiteral("Say \"hi\""), QStringLiteral("back\\slash"),
                               QStringLiteral("trail\\")};
    QList<qint64> ids;
    for (int i = 0; i < names.size(); ++i) {
        // The places are a degree apart, so each row can get only the name with its own index.
        bookmark(names[i], kLon + i, kLat);
        ids << position(1, kLon + i, kLat);
    }
    ControlPointsJob j = job();
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(ids[0]), QStringLiteral("O\"Neil"));  // apostrophes become double quotes
    EXPECT_EQ(contr(ids[1]), names[1]);
    EXPECT_EQ(contr(ids[2]), names[2]);
    EXPECT_EQ(contr(ids[3]), names[3]);
}

TEST_F(ControlPointsRun, UserMapNamesGetTheSameQuotesAndANamelessPlaceStaysNull)
{
    primitive(QStringLiteral("Vertex 'A'"), 2, 1, true, {{kLon, kLat}, {kLon + 0.01, kLat}});
    primitive(QStringLiteral("Field 'B'"), 3, 1, true,
              {{kLon + 1, kLat}, {kLon + 1.02, kLat}, {kLon + 1.02, kLat + 0.02}, {kLon + 1, kLat + 0.02}});
    primitive(QString(), 2, 1, true, {{kLon + 2, kLat}});
    // Makes the comment NULL even if the null QString was stored as an empty string.
    exec(QStringLiteral("UPDATE primitives SET comment=NULL WHERE comment=''"));
    const qint64 atVertex = position(1, kLon, kLat);
    const qint64 inField = position(1, kLon + 1.01, kLat + 0.01);
    const qint64 nameless = position(1, kLon + 2, kLat);
    ControlPointsJob j = job();
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(atVertex), QStringLiteral("Vertex \"A\""));
    EXPECT_EQ(contr(inField), QStringLiteral("Field \"B\""));
    QSqlQuery q(db());
    // Asked of the server, because contr() gives a string that compares equal to "" both for NULL
    // and for an empty name.
    q.prepare(QStringLiteral("SELECT contr IS NULL FROM gps_coords WHERE id=?"));
    q.addBindValue(nameless);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(ControlPointsRun, AHugeRadiusEndsAndCapturesEverything)
{
    // 1e9 m is about 25 times round the Earth, so the circle covers every point, and a search that
    // widens with the radius must still come to an end.
    bookmark(QStringLiteral("Везде"), kLon, kLat, 1000000000);
    // In the other hemisphere, thousands of kilometres from the bookmark.
    const qint64 far = position(1, -120, -40);
    ControlPointsJob j = job();
    j.radius = 1000000000;
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(far), QStringLiteral("Везде"));
}

TEST_F(ControlPointsRun, NamesThatCannotBeWrittenEndTheRunAndTheirRowsKeepNop)
{
    bookmark(QStringLiteral("Склад"), kLon, kLat);
    const qint64 atMark = position(1, kLon, north(30));
    const qint64 away = position(1, kLon + 1, kLat);
    // The server refuses any name but the closing "-".
    exec(QStringLiteral("CREATE TRIGGER names_refused BEFORE UPDATE ON gps_coords FOR EACH ROW "
                        "IF NEW.contr NOT IN ('-', 'NOP') THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'names refused'; END IF"));
    ControlPointsJob j = job();
    const ControlPointsOutcome o = run(j);
    // Dropped before the checks, since the second run below needs to write and a fatal check would
    // leave the test early.
    exec(QStringLiteral("DROP TRIGGER names_refused"));
    EXPECT_FALSE(o.completed);
    // Fatal, because the lines below index the list.
    ASSERT_EQ(steps.reports.size(), 1);
    EXPECT_TRUE(steps.reports[0].contains(QStringLiteral("названия не записаны"))) << steps.reports[0].toStdString();
    // The server's own message has to reach the report, not just the fact of a failure.
    EXPECT_TRUE(steps.reports[0].contains(QStringLiteral("names refused"))) << steps.reports[0].toStdString();
    // Neither named nor marked as near no place: the next run takes them.
    EXPECT_EQ(contr(atMark), QStringLiteral("NOP"));
    // The trigger lets "-" through, so this row could have been marked. That it still has NOP
    // shows that the run stopped before its closing step.
    EXPECT_EQ(contr(away), QStringLiteral("NOP"));
    j = job();
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(atMark), QStringLiteral("Склад"));
    EXPECT_EQ(contr(away), QStringLiteral("-"));
}

TEST_F(ControlPointsRun, AMissingTableEndsTheRunWithOneLine)
{
    bookmark(QStringLiteral("База"), kLon, kLat);
    exec(perObjectTableStatement(9));
    // The good table comes second in `objectIds`, so a row left at NOP shows that the run ended at
    // the missing one and did not skip it.
    const qint64 later = position(9, kLon, kLat, 255, QStringLiteral("NOP"), QStringLiteral("2026-12-13 10:00:00"), QStringLiteral("sgps_coords9"));
    for (const bool onlyNew : {true, false}) {
        // Starts the count of reports again for the second pass of the loop.
        steps = RecordedSteps();
        ControlPointsJob j = job();
        j.perObjectTables = true;
        j.objectIds = {42, 9};
        j.onlyNew = onlyNew;
        EXPECT_FALSE(run(j).completed);
        EXPECT_EQ(steps.reports.size(), 1);
        // value(0) gives an empty string for an empty list, where an index would be out of range;
        // the check above does not stop the test.
        EXPECT_TRUE(steps.reports.value(0).contains(QStringLiteral("sgps_coords42")));
        EXPECT_EQ(contr(later, QStringLiteral("sgps_coords9")), QStringLiteral("NOP"));
    }
}

TEST_F(ControlPointsRun, PeopleMapObjectsNameWhatNoPlaceOfTheUserTook)
{
    PeopleMapCache cache;
    cache.write(kLon + 2, north(300), 17, peopleObject("park", "Парк Сокол", "polygon", squareData(kLon + 2, kLat, 0.005)));
    // The second point has "x" where a number belongs, so the object cannot be read.
    cache.write(kLon + 3, kLat, 17, peopleObject("a", "Bad", "polyline", "[[40.6,55.75],[x,55.8]]"));
    bookmark(QStringLiteral("Склад"), kLon + 2, kLat);
    const qint64 atMark = position(1, kLon + 2, kLat);
    // 300 m north of the bookmark, past its 100 m, which leaves the row to the park.
    const qint64 inPark = position(1, kLon + 2, north(300));
    const qint64 bad1 = position(1, kLon + 3, kLat);
    // Only 10 m from the other bad row: both meet the same unreadable object, yet one report is
    // expected.
    const qint64 bad2 = position(1, kLon + 3, north(10));
    ControlPointsJob j = job();
    j.root = cache.root();
    j.byPeopleMap = true;
    EXPECT_TRUE(run(j).completed);
    EXPECT_EQ(contr(atMark), QStringLiteral("Склад"));
    EXPECT_EQ(contr(inPark), QStringLiteral("Парк Сокол"));
    EXPECT_EQ(lastDistance, 1);
    EXPECT_EQ(contr(bad1), QStringLiteral("-"));
    EXPECT_EQ(contr(bad2), QStringLiteral("-"));
    EXPECT_EQ(steps.reports.size(), 1);  // one line for the bad file
    // Off, the cache is not read.
    exec(QStringLiteral("UPDATE gps_coords SET contr='NOP'"));
    j = job();
    // The root still points at the filled cache, so it is `byPeopleMap`, left at its default, that
    // keeps the park's name away.
    j.root = cache.root();
    run(j);
    EXPECT_EQ(contr(inPark), QStringLiteral("-"));
}

}  // namespace
}  // namespace corvane::test
