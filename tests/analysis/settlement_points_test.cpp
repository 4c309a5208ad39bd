// Control points after the settlements directory, over the private server.
#include "analysis/settlement_points.h"
#include "data/schema.h"
#include "tests/analysis/control_points_fixture.h"
#include "tests/support/run_events.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs the settlement naming on rows of a test database and checks the names written, the batches,
// the captions and the ways a run can end. A test fills the directory and the positions, and
// calc() passes the fixture's database and this recorder to the computation. The recorder answers
// the break question and keeps captions and reports, while the names are read back from the
// tables. It has to be set up before calc(), and its lists keep growing if calc() runs twice.
struct Steps : SettlementPointsSteps {
    QStringList captions;
    QStringList reports;
    int asked = 0;
    int breakAfter = -1;  // positions before the break is asked for
    PostedEvents* events = nullptr;
    QVector<int> ranAtCaption;  // events run before each caption
    void caption(const QString& text) override
    {
        captions << text;
        if (events)
            ranAtCaption << events->ranThenPost();
    }
    // The default -1 short-circuits before the increment, so asked stays 0 unless a test sets
    // breakAfter. With 0 the first question makes asked 1, and 1 > 0 says yes.
    bool breakRequested() override { return breakAfter >= 0 && ++asked > breakAfter; }
    void report(const QString& line) override { reports << line; }
};

class SettlementPoints : public ControlPointsDb {
protected:
    void settlement(const QString& region, const QString& city, double lon, double lat)
    {
        QSqlQuery q(db());
        // Bound values carry quotes and backslashes into the table unchanged, which the test of
        // such names relies on.
        q.prepare(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES (?, ?, ?, ?)"));
        q.addBindValue(region);
        q.addBindValue(city);
        q.addBindValue(lon);
        q.addBindValue(lat);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    SettlementPointsOutcome calc(SettlementPointsJob job = {})
    {
        return calcSettlementPoints(db(), job, steps);
    }
    Steps steps;
};

// Exact in single precision, as the directory stores them.
constexpr double kLon = 37.5, kLat = 55.5;

TEST_F(SettlementPoints, TheNearestInTheBoxWinsEvenBeyondTheRadius)
{
    // 10 km radius: the box is about 0.16 by 0.09 degrees either side.
    settlement(QStringLiteral("Область|Район"), QStringLiteral("Угол"), kLon + 0.125, kLat + 0.0625);  // ~11 km
    settlement(QStringLiteral("Область"), QStringLiteral("Далеко"), kLon + 0.25, kLat);                // outside the box
    const qint64 p = position(1, kLon, kLat);
    const qint64 q = position(1, kLon + 0.5, kLat + 0.5, 255, QStringLiteral("-"));
    const qint64 r = position(1, kLon - 0.5, kLat - 0.5, 255, QStringLiteral("NOP"));
    const qint64 named = position(1, kLon, kLat, 255, QStringLiteral("Склад"));
    const SettlementPointsOutcome o = calc();
    EXPECT_TRUE(o.completed);
    // The position that already has a name is not a candidate, while one marked "-" is tried again
    // like one marked "NOP".
    EXPECT_EQ(o.candidates, 3);
    EXPECT_EQ(contr(p), QStringLiteral("Область|Район\\Угол"));
    EXPECT_GT(lastDistance, 10000);
    EXPECT_LT(lastDistance, 12000);
    EXPECT_EQ(contr(q), QStringLiteral("-"));
    EXPECT_EQ(contr(r), QStringLiteral("-"));
    EXPECT_EQ(contr(named), QStringLiteral("Склад"));  // named positions are left alone
}

TEST_F(SettlementPoints, EqualDistancesGoToTheFirstInTableOrder)
{
    // Both settlements lie 0.125 degrees away on the same parallel, a step binary fractions hold
    // exactly, so the distances tie and only the insertion order can decide.
    settlement(QStringLiteral("Юг"), QStringLiteral("Восток"), kLon + 0.125, kLat);
    settlement(QStringLiteral("Юг"), QStringLiteral("Запад"), kLon - 0.125, kLat);
    const qint64 p = position(1, kLon, kLat);
    calc();
    EXPECT_EQ(contr(p), QStringLiteral("Юг\\Восток"));
}

TEST_F(SettlementPoints, NamesKeepQuotesAndBackslashes)
{
    settlement(QStringLiteral("O'Brien \"West\""), QStringLiteral("back\\"), kLon, kLat);
    const qint64 p = position(1, kLon, kLat);
    calc();
    EXPECT_EQ(contr(p), QStringLiteral("O'Brien \"West\"\\back\\"));
}

TEST_F(SettlementPoints, BatchesOfFiveHundredAndOne)
{
    settlement(QStringLiteral("Р"), QStringLiteral("Город"), kLon, kLat);
    QString values;
    // Steps of 0.00001 degrees are about 1.1 m, so the last of the 1200 positions is only some 1.3
    // km from the settlement and is named too.
    for (int i = 0; i < 1200; ++i)
        values += QStringLiteral("%1(1, %2, %3, 255, 'NOP')").arg(i ? QStringLiteral(",") : QString()).arg(kLat + i * 1e-5, 0, 'f', 8).arg(kLon, 0, 'f', 8);
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, lat, lon, message, contr) VALUES ") + values);
    const SettlementPointsOutcome o = calc();
    EXPECT_EQ(o.named, 1200);
    // Three batches for 1200 rows mean full batches of 400 to 599 rows; 600 would need only two.
    EXPECT_EQ(o.batches, 3);
    EXPECT_EQ(steps.captions.first(), QStringLiteral("1/1200"));
    EXPECT_EQ(steps.captions.value(1), QStringLiteral("101/1200"));
}

// It runs in a worker: the caller's thread's events wait for their loop
// instead of running inside the computation.
TEST_F(SettlementPoints, NoEventsRunInsideTheComputation)
{
    settlement(QStringLiteral("Р"), QStringLiteral("Город"), kLon, kLat);
    for (int i = 0; i < 250; ++i)
        position(1, kLon, kLat + i * 1e-5);
    PostedEvents events;
    steps.events = &events;
    // One event is already waiting when the computation starts. Each caption notes how many have
    // run and posts another, so a single pass of the event loop inside calc() would show up as a
    // number above 0.
    events.post();
    const SettlementPointsOutcome o = calc();
    EXPECT_TRUE(o.completed);
    EXPECT_EQ(steps.ranAtCaption, (QVector<int>{0, 0, 0}));
    EXPECT_EQ(events.ran, 0);
}

TEST_F(SettlementPoints, Mode6CaptionsCountPassesAndRows)
{
    settlement(QStringLiteral("Р"), QStringLiteral("Город"), kLon, kLat);
    for (const int id : {1, 2, 3}) {
        exec(perObjectTableStatement(id));
        QString values;
        for (int i = 0; i < 250; ++i)
            values += QStringLiteral("%1(%2, %3, %4, 255, 'NOP')").arg(i ? QStringLiteral(",") : QString()).arg(id).arg(kLat, 0, 'f', 6).arg(kLon, 0, 'f', 6);
        exec(QStringLiteral("INSERT INTO sgps_coords%1 (id_obj, lat, lon, message, contr) VALUES ").arg(id) + values);
    }
    SettlementPointsJob job;
    job.perObjectTables = true;
    job.objectIds = {1, 2, 3};
    EXPECT_TRUE(calc(job).completed);
    EXPECT_EQ(steps.captions, (QStringList{"1/250 (1/3)", "101/250 (1/3)", "201/250 (1/3)", "1/250 (2/3)", "101/250 (2/3)",
                                           "201/250 (2/3)", "1/250 (3/3)", "101/250 (3/3)", "201/250 (3/3)"}));
    QSqlQuery q(db());
    // The four backslashes are two in the SQL text, which MySQL reads as one: the stored name is
    // Р\Город.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM sgps_coords3 WHERE contr='Р\\\\Город'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 250);
}

TEST_F(SettlementPoints, TheBreakEndsAfterTheCurrentRowWithoutTheFinalStatement)
{
    settlement(QStringLiteral("Р"), QStringLiteral("Город"), kLon, kLat);
    const qint64 first = position(1, kLon, kLat);
    // Five degrees away there is no settlement in the box, so a full run would leave "-" here. The
    // "NOP" still found below shows that the final statement did not run.
    const qint64 far = position(1, kLon + 5, kLat);
    steps.breakAfter = 0;  // asked after the first row
    const SettlementPointsOutcome o = calc();
    EXPECT_TRUE(o.interrupted);
    EXPECT_FALSE(o.completed);
    EXPECT_EQ(steps.asked, 1);
    EXPECT_EQ(contr(first), QStringLiteral("NOP"));  // its name was still collected, not written
    EXPECT_EQ(contr(far), QStringLiteral("NOP"));
}

TEST_F(SettlementPoints, AMissingDirectoryEndsWithOneLine)
{
    exec(QStringLiteral("DROP TABLE sdir_settlements"));
    const qint64 p = position(1, kLon, kLat);
    EXPECT_FALSE(calc().completed);
    EXPECT_EQ(steps.reports.size(), 1);
    // Neither a name nor the final "-" may be written when the directory cannot be read.
    EXPECT_EQ(contr(p), QStringLiteral("NOP"));
}

}  // namespace
}  // namespace corvane::test
