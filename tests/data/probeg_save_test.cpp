// save_probeg losing its link: a write the row does not show is made again
// on a new connection; when that fails too the outcome is unknown, and the
// archiving that carried the mileage stops without deleting or dropping.
#include "analysis/mileage.h"
#include "data/objects.h"
#include "data/old_data_archive.h"
#include "data/probeg_save.h"
#include "data/sql_runner.h"
#include "shell/daycount.h"
#include "tests/data/data_test_support.h"
#include "tests/data/default_scratch_distance.h"
#include "tests/data/held_statement.h"
#include "tests/support/schema_fixture.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Gives object 5 two known mileage snapshots. The tests write over a second connection whose
// statements are killed, while db() stays whole to read what the row holds afterwards.
class ProbegSaveTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), "INSERT INTO gps_objects (id_obj, id_group, name, prtm1, prkm1, prtm2, prkm2) "
                     "VALUES (5, 1, 'a', '2026-01-01 08:00:00', 100, '2026-01-02 09:00:00', 300)");
    }

    // The whole saved state as one string, so a single comparison covers both times and both
    // mileages.
    QStringList snapshots()
    {
        return column(db(), "SELECT CONCAT_WS('|', prtm1, prkm1, prtm2, prkm2) FROM gps_objects WHERE id_obj = 5");
    }

    static constexpr char kWork[] = "probeg_work";
};

TEST_F(ProbegSaveTest, AWriteWhoseLinkWentIsMadeAgainOrItsOutcomeIsUnknown)
{
    const QStringList before = snapshots();
    const struct {
        const char* name;
        int kills;  // the write, then its second try on a new connection
        bool saved;
    } cases[] = {{"the first write lost", 1, true}, {"both writes lost", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case saves new values, so the row is put back before each case.
        execOk(db(), "UPDATE gps_objects SET prtm1 = '2026-01-01 08:00:00', prkm1 = 100, "
                     "prtm2 = '2026-01-02 09:00:00', prkm2 = 300 WHERE id_obj = 5");
        ProbegSaveResult r;
        QStringList killed;
        {
            // The inner block ends the life of this handle before removeDatabase, which must not
            // be called while a connection is still in use.
            QSqlDatabase work = openConnection(kWork);
            ASSERT_TRUE(work.isOpen());
            // A READ lock lets others read the row but makes the UPDATE wait, so it is killed
            // before it has changed anything.
            HeldStatementKiller holder(params(), "LOCK TABLES gps_objects READ", {"UPDATE gps_objects%"}, c.kills);
            ASSERT_TRUE(holder.locked());
            // The date value counts in days, so adding 0.5 to 1 February gives 12:00 of that day,
            // as the saved row shows below.
            r = save_probeg(work, 5, EncodeDate(2026, 2, 1) + 0.5, 123.4, EncodeDate(2026, 2, 3), 456.7);
            holder.release();
            killed = holder.killed();
        }
        QSqlDatabase::removeDatabase(kWork);
        EXPECT_EQ(killed.size(), c.kills);
        EXPECT_EQ(r.ok, c.saved) << r.error.toStdString();
        // A write lost twice is reported as unknown, not as a plain failure.
        EXPECT_EQ(r.outcomeUnknown, !c.saved);
        if (c.saved) {
            EXPECT_EQ(snapshots(), QStringList{"2026-02-01 12:00:00|123.4|2026-02-03 00:00:00|456.7"});
        } else {
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_EQ(snapshots(), before);
        }
    }
}


TEST_F(ProbegSaveTest, TheArchivingStopsAtAMileageWriteOfUnknownOutcome)
{
    // Both messages are dated 7 January, before the plan's cutoff of 9 January, so both are moved.
    execOk(db(), "INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, speed, satellite) VALUES "
                 "(5, '2026-01-07', '10:00:00', 55.0, 37.0, 255, 10, 9), "
                 "(5, '2026-01-07', '10:05:00', 55.01, 37.0, 255, 10, 9)");
    Objects objects;
    all_obj o;
    o.obj.id_obj = 5;
    // The same mileages as in the object's row, so a change on either side can be seen.
    o.obj.prkm1 = 100;
    o.obj.prkm2 = 300;
    objects.insert(o);
    OldDataPlan plan;
    plan.objects = {5};
    plan.cutoff = "2026-01-09";
    plan.writeArchives = false;
    TestConnections connections(QString(), params());
    SqlRunner runner;
    runner.setConnections(&connections);
    DefaultScratchDistance distance;
    const QStringList before = snapshots();

    OldDataResult r;
    {
        QSqlDatabase work = openConnection(kWork);
        ASSERT_TRUE(work.isOpen());
        // Points the runner at the connection whose link will be lost. The name is cleared again
        // before that connection is removed, so the runner is not left with a name that no longer
        // exists.
        connections.mainName = kWork;
        // Two kills take both the first write and its second try, which is what makes the outcome
        // unknown.
        HeldStatementKiller holder(params(), "LOCK TABLES gps_objects READ", {"UPDATE gps_objects%"}, 2);
        ASSERT_TRUE(holder.locked());
        OldDataArchiver archiver(work, &distance, &objects, &runner);
        r = archiver.run(plan);
        holder.release();
        EXPECT_EQ(holder.killed().size(), 2);
        connections.mainName.clear();
    }
    QSqlDatabase::removeDatabase(kWork);
    EXPECT_TRUE(r.outcomeUnknown);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].contains(QString::fromUtf8("неизвестно"))) << r.errors[0].toStdString();
    EXPECT_TRUE(r.errors[0].contains("gps_objects")) << r.errors[0].toStdString();
    // The old rows went before their mileage is carried; nothing is sent
    // after the write, and the scratch table stays with the rows that went
    // for the next run to carry.
    EXPECT_EQ(r.moved, 2);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM gps_coords"), 0);
    EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{"tmpgps"});
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM tmpgps"), 2);
    EXPECT_EQ(snapshots(), before);
    // The object in memory keeps its old mileage as well, in step with the row.
    EXPECT_DOUBLE_EQ(objects.allObjects[0].obj.prkm1, 100);
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
