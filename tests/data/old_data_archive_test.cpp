// Moving old messages out on the private server: the snapshot, the archive
// written, zipped and read back before anything is deleted, the mileage
// carried over, exactly the snapshot's rows deleted; and restoring the
// archive.
#include "analysis/mileage.h"
#include "data/archive_restore.h"
#include "data/connection.h"
#include "data/objects.h"
#include "data/old_data_archive.h"
#include "data/open_links.h"
#include "data/restructure.h"
#include "data/schema.h"
#include "data/sql_runner.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "tests/data/data_test_support.h"
#include "tests/data/default_scratch_distance.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

using test::column;
using test::execOk;


class OldDataArchiveTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        connections = {connectionName(), params()};
        runner.setConnections(&connections);
        execOk(db(), "INSERT INTO gps_objects (id_obj, name, prkm1, prkm2) VALUES (5, 'a', 100.04, 300), (6, 'b', 0, 0)");
        for (qint32 id : {5, 6}) {
            all_obj o;
            o.obj.id_obj = id;
            o.obj.prkm1 = id == 5 ? 100.04 : 0;
            o.obj.prkm2 = id == 5 ? 300 : 0;
            objects.insert(o);
        }
        plan.objects = {5, 6};
        plan.cutoff = oldDataCutoff(EncodeDate(2026, 3, 10) + 0.5, 0, 60);
        plan.folder = dir.filePath("archives/test/");
        plan.moment = QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0));
        plan.pageRows = 2;
    }

    void addShared(int idObj, const char* date, const char* time, double lat, double lon, int code = 255)
    {
        QSqlQuery q(db());
        q.prepare("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, contr, speed, satellite) "
                  "VALUES (?, ?, ?, ?, ?, ?, 'it''s, x', 10, 9)");
        q.addBindValue(idObj);
        q.addBindValue(QString::fromLatin1(date));
        q.addBindValue(QString::fromLatin1(time));
        q.addBindValue(lat);
        q.addBindValue(lon);
        q.addBindValue(code);
        ASSERT_TRUE(q.exec());
    }

    QStringList archiveLines(const QString& zip)
    {
        QStringList lines;
        QString why;
        EXPECT_TRUE(forEachArchiveLine(zip, [&](const QString& l) {
            lines << l;
            return true;
        }, &why)) << why.toStdString();
        return lines;
    }

    static QStringList idsOf(const QStringList& lines)
    {
        QStringList ids;
        static const QRegularExpression re("VALUES \\((\\d+),");
        for (const QString& l : lines)
            ids << re.match(l).captured(1);
        return ids;
    }

    QTemporaryDir dir;
    test::TestConnections connections;
    SqlRunner runner;
    test::DefaultScratchDistance distance;
    Objects objects;
    OldDataPlan plan;
};

TEST_F(OldDataArchiveTest, TheCutoffIsTheWholeDayOfNowPlusTheOffsetLessTheDays)
{
    EXPECT_EQ(oldDataCutoff(EncodeDate(2026, 3, 10) + 0.99, 0, 60), "2026-01-09");
    EXPECT_EQ(oldDataCutoff(EncodeDate(2026, 3, 10) + 0.9, 0.125, 60), "2026-01-10");  // UTC already the 11th
    EXPECT_EQ(archiveBaseName(5, QDateTime(QDate(2026, 3, 10), QTime(9, 5, 3))), "5_10.03.2026_09-05-03");
}

// The delete step moves its bar with the rows deleted: the rows go slice by
// slice of ids, each slice told with the rows deleted so far, and each
// count is what has left the table by then.
TEST_F(OldDataArchiveTest, TheDeleteStepToldAsItsRowsGo)
{
    for (int i = 0; i < 50; ++i)
        addShared(i % 2 ? 5 : 6, "2026-01-07", i % 3 ? "10:00:00" : "11:00:00", 55.0 + i / 1000.0, 37.0);
    addShared(5, "2026-03-01", "00:00:00", 56.0, 37.0);  // stays
    plan.deleteSliceIds = 7;
    plan.writeArchives = false;
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    OldDataProgress progress;
    QString step;
    QList<qint64> told;
    QList<qint64> gone;
    progress.step = [&](const QString& text) { step = text; };
    progress.deleted = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 50);
        EXPECT_EQ(step, restr(492));  // the delete step is the one shown meanwhile
        told << done;
        gone << 50 - column(db(), "SELECT COUNT(*) FROM gps_coords WHERE date < '2026-01-09'").value(0).toLongLong();
    };
    const OldDataResult r = archiver.run(plan, progress);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.moved, 50);
    ASSERT_GE(told.size(), 7) << "one report per slice of 7 ids";
    EXPECT_EQ(told, gone);
    EXPECT_GT(told.first(), 0);
    EXPECT_LT(told.first(), 50);
    EXPECT_EQ(told.last(), 50);
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));
    EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM gps_coords"), QStringList{"1"});
}

// A slice that fails after others went: the pass fails with the reason (no
// later slice runs, nothing is counted as moved), the rows not deleted stay
// in the table, and every old row, deleted or not, is in the archive.
TEST_F(OldDataArchiveTest, ASliceFailingMidwayFailsThePassAndLosesNoRow)
{
    for (int i = 0; i < 30; ++i)
        addShared(5, "2026-01-07", "10:00:00", 55.0 + i / 1000.0, 37.0);
    addShared(5, "2026-03-01", "00:00:00", 56.0, 37.0);  // stays
    QStringList oldIds = column(db(), "SELECT id FROM gps_coords WHERE date < '2026-01-09' ORDER BY id");
    plan.objects = {5};
    plan.deleteSliceIds = 7;
    plan.pageRows = 100;
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    OldDataProgress progress;
    int slices = 0;
    progress.deleted = [&](qint64, qint64) {
        // The snapshot goes away under the delete: the next slice fails.
        if (++slices == 1)
            execOk(db(), "RENAME TABLE tmpgps TO tmpgps_gone");
    };
    const OldDataResult r = archiver.run(plan, progress);
    execOk(db(), "DROP TABLE IF EXISTS tmpgps_gone");
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.outcomeUnknown);
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(slices, 1);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].contains(QStringLiteral("старые записи не удалены"))) << r.errors[0].toStdString();
    const qint64 left = column(db(), "SELECT COUNT(*) FROM gps_coords WHERE date < '2026-01-09'").value(0).toLongLong();
    EXPECT_EQ(left, 30 - 7);
    ASSERT_EQ(r.archives.size(), 1);
    QStringList archived = idsOf(archiveLines(r.archives[0]));
    archived.sort();
    oldIds.sort();
    EXPECT_EQ(archived, oldIds);
}

// A run told to stop (the program closing) during its delete stops after
// the slice under way: the pass fails, the rows not deleted yet stay in the
// table, and every old row, deleted or not, is in the archive written
// before the delete began.
TEST_F(OldDataArchiveTest, AStopDuringTheDeleteKeepsTheRestAndTheArchiveHoldsAll)
{
    for (int i = 0; i < 30; ++i)
        addShared(5, "2026-01-07", "10:00:00", 55.0 + i / 1000.0, 37.0);
    addShared(5, "2026-03-01", "00:00:00", 56.0, 37.0);  // stays
    const QStringList oldIds = column(db(), "SELECT id FROM gps_coords WHERE date < '2026-01-09' ORDER BY id");
    plan.objects = {5};
    plan.deleteSliceIds = 7;
    plan.pageRows = 100;
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    OldDataProgress progress;
    int slices = 0;
    progress.deleted = [&](qint64, qint64) { ++slices; };
    progress.stopped = [&] { return slices >= 2; };
    const OldDataResult r = archiver.run(plan, progress);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.outcomeUnknown);
    EXPECT_EQ(slices, 2) << "no slice after the stop";
    const qint64 left = column(db(), "SELECT COUNT(*) FROM gps_coords WHERE date < '2026-01-09'").value(0).toLongLong();
    EXPECT_EQ(left, 30 - 14);
    ASSERT_EQ(r.archives.size(), 1);
    QStringList archived = idsOf(archiveLines(r.archives[0]));
    archived.sort();
    QStringList expected = oldIds;
    expected.sort();
    EXPECT_EQ(archived, expected);
}

TEST_F(OldDataArchiveTest, SharedTableEveryOldRowOnceInTimeOrderThenDeletedByTheSnapshot)
{
    // Rows of equal time across the page boundary (pages of 2 rows).
    addShared(5, "2026-01-07", "10:00:00", 55.00, 37.0);
    addShared(5, "2026-01-07", "10:05:00", 55.01, 37.0);
    addShared(6, "2026-01-07", "10:00:00", 60.0, 30.0);
    addShared(5, "2026-01-08", "23:59:59", 55.02, 37.0);
    addShared(5, "2026-01-08", "12:00:00", 255, 255, 5);  // a sensor row: no distance
    addShared(5, "2026-01-06", "08:00:00", 55.0, 37.0, 2);  // an event: no distance, but the first time
    addShared(5, "2026-01-09", "00:00:00", 56.0, 37.0);  // stays
    addShared(6, "2026-03-01", "00:00:00", 56.0, 37.0);  // stays
    const QStringList oldIds = column(db(), "SELECT id FROM gps_coords WHERE date < '2026-01-09' ORDER BY date, time, id");
    ASSERT_EQ(oldIds.size(), 6);

    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    bool inserted = false;
    OldDataProgress progress;
    progress.rows = [&](qint64, qint64, int, int) {
        if (!inserted) {  // a row arriving after the snapshot, dated old
            addShared(6, "2026-01-02", "01:00:00", 1, 1);
            inserted = true;
        }
    };
    const OldDataResult r = archiver.run(plan, progress);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.moved, 6);
    ASSERT_EQ(r.archives.size(), 1);
    const QString zip = r.archives[0];
    EXPECT_EQ(QFileInfo(zip).fileName(), "5_10.03.2026_12-00-00.zip");
    EXPECT_FALSE(QFileInfo::exists(plan.folder + "5_10.03.2026_12-00-00.sql"));
    QProcess unzip;
    unzip.start("unzip", {"-t", zip});
    ASSERT_TRUE(unzip.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    const QStringList lines = archiveLines(zip);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(idsOf(lines), oldIds);
    EXPECT_TRUE(lines[0].startsWith("INSERT INTO gps_coords (id, id_obj, datetime, date, time, lat, lon,"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("'it''s, x'"));

    // The live table: the new rows and the late one.
    EXPECT_EQ(column(db(), "SELECT date FROM gps_coords ORDER BY date"),
              (QStringList{"2026-01-02", "2026-01-09", "2026-03-01"}));
    EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{});

    // Mileage: the distance of object 5's old positions on top of 100.04, to
    // 1 decimal; its first old row's time.
    const double km = length_coords(37.0, 55.00, 37.0, 55.01) + length_coords(37.0, 55.01, 37.0, 55.02);
    const double expected = std::nearbyint((100.04 + km) * 10) / 10;
    const int at = objects.ind_from_id_obj(5);
    EXPECT_DOUBLE_EQ(objects.allObjects[size_t(at)].obj.prkm1, expected);
    EXPECT_EQ(column(db(), "SELECT prkm1 FROM gps_objects WHERE id_obj = 5"), QStringList{QString::number(expected)});
    EXPECT_EQ(column(db(), "SELECT prtm1 FROM gps_objects WHERE id_obj = 5"), QStringList{"2026-01-06T08:00:00.000"});
    EXPECT_EQ(column(db(), "SELECT prkm2 FROM gps_objects WHERE id_obj = 5"), QStringList{"300"});
    // Object 6 had one old position: no distance, but its first time.
    EXPECT_EQ(column(db(), "SELECT prtm1 FROM gps_objects WHERE id_obj = 6"), QStringList{"2026-01-07T10:00:00.000"});

    // Restored: the rows come back with new ids.
    const ArchiveRestoreResult back = restoreArchive(connection, zip);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.stored, 6);
    EXPECT_EQ(back.failed, 0);
    EXPECT_TRUE(back.sharedTable);
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords WHERE date < '2026-01-09'"), QStringList{"7"});
    for (const QString& id : oldIds)
        EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords WHERE id = " + id), QStringList{"0"}) << id.toStdString();
    EXPECT_EQ(column(db(), "SELECT contr FROM gps_coords WHERE date = '2026-01-08' AND message = 255"),
              QStringList{"it's, x"});
}

TEST_F(OldDataArchiveTest, PerObjectTablesOnePassEachAndRestoredIntoAMissingTable)
{
    plan.perObject = true;
    for (qint32 id : {5, 6})
        create_table_gps_data(runner, id);
    execOk(db(), "INSERT INTO sgps_coords5 (id_obj, mtime, lat, lon, message, speed, satellite) VALUES "
                 "(5, '2026-01-08 10:00:00', 55.0, 37.0, 255, 10, 9), (5, '2026-01-08 10:30:00', 55.1, 37.0, 255, 10, 9), "
                 "(5, '2026-01-08 11:00:00', 55.2, 37.0, 255, 10, 9), (5, '2026-01-09 00:00:00', 56, 37, 255, 10, 9)");
    execOk(db(), "INSERT INTO sgps_coords6 (id_obj, mtime, lat, lon, message) VALUES (6, '2026-01-01 00:00:00', 1, 1, 255)");
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult r = archiver.run(plan);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.moved, 4);
    ASSERT_EQ(r.archives.size(), 2);
    EXPECT_TRUE(r.archives[0].endsWith("/5_10.03.2026_12-00-00.zip"));
    EXPECT_TRUE(r.archives[1].endsWith("/6_10.03.2026_12-00-00.zip"));
    const QStringList lines = archiveLines(r.archives[0]);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("INSERT INTO sgps_coords5 (id, id_obj, mtime,")) << lines[0].toStdString();
    EXPECT_EQ(column(db(), "SELECT mtime FROM sgps_coords5"), QStringList{"2026-01-09T00:00:00.000"});
    const double km = length_coords(37.0, 55.0, 37.0, 55.1) + length_coords(37.0, 55.1, 37.0, 55.2);
    EXPECT_DOUBLE_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1,
                     std::nearbyint((100.04 + km) * 10) / 10);

    // The table is gone when the archive comes back: it is made again.
    execOk(db(), "DROP TABLE sgps_coords6");
    const ArchiveRestoreResult back = restoreArchive(connection, r.archives[1]);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.stored, 1);
    EXPECT_FALSE(back.sharedTable);
    EXPECT_EQ(column(db(), "SELECT lat FROM sgps_coords6"), QStringList{"1"});
}

TEST_F(OldDataArchiveTest, AFailedSnapshotOrAnUnwritableFolderDeletesNothing)
{
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0);
    addShared(5, "2026-01-07", "11:00:00", 55.1, 37.0);
    QSqlDatabase connection = db();
    {
        // A view in the scratch table's place: the snapshot cannot be made.
        execOk(db(), "CREATE VIEW tmpgps AS SELECT 1 AS x");
        OldDataArchiver archiver(connection, &distance, &objects, &runner);
        const OldDataResult r = archiver.run(plan);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.moved, 0);
        EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"2"});
        execOk(db(), "DROP VIEW tmpgps");
    }
    {
        QFile blocker(dir.filePath("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        plan.folder = dir.filePath("file/archives/");
        OldDataArchiver archiver(connection, &distance, &objects, &runner);
        const OldDataResult r = archiver.run(plan);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.moved, 0);
        EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"2"});
        EXPECT_DOUBLE_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1, 100.04);
        EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{});
    }
    {
        // Without archives the rows go and no file is made.
        plan.writeArchives = false;
        OldDataArchiver archiver(connection, &distance, &objects, &runner);
        const OldDataResult r = archiver.run(plan);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.moved, 2);
        EXPECT_TRUE(r.archives.isEmpty());
        EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
    }
}

TEST_F(OldDataArchiveTest, NothingOldStillLeavesAnEmptyArchive)
{
    addShared(5, "2026-02-07", "10:00:00", 55.0, 37.0);
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult r = archiver.run(plan);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.moved, 0);
    ASSERT_EQ(r.archives.size(), 1);
    EXPECT_TRUE(archiveLines(r.archives[0]).isEmpty());
    EXPECT_DOUBLE_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1, 100.04);
}

TEST_F(OldDataArchiveTest, TheCarriedDistanceIsTheOdometersSoARecalculationAfterwardsAgrees)
{
    // A position 54 km away ten seconds before the next one is a jump the
    // odometer does not count; neither does the archiving.
    addShared(5, "2026-01-07", "10:00:00", 55.00, 37.0);
    addShared(5, "2026-01-07", "10:09:50", 55.50, 37.0);
    addShared(5, "2026-01-07", "10:10:00", 55.01, 37.0);
    addShared(5, "2026-01-08", "12:00:00", 55.02, 37.0);
    // The rows that stay start where the old ones end.
    addShared(5, "2026-01-09", "08:00:00", 55.02, 37.0);
    addShared(5, "2026-01-09", "09:00:00", 55.03, 37.0);
    QSqlDatabase connection = db();
    double before = 0;
    QString why;
    ASSERT_TRUE(distance.scratchKm(connection, "gps_coords", 5, false, &before, &why)) << why.toStdString();
    const double leg = length_coords(37.0, 55.00, 37.0, 55.01);
    EXPECT_NEAR(before, 3 * leg, 1e-3);

    plan.writeArchives = false;
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult r = archiver.run(plan);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.moved, 4);
    const double carried = objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1;
    EXPECT_DOUBLE_EQ(carried, std::nearbyint((100.04 + 2 * leg) * 10) / 10);
    double after = 0;
    ASSERT_TRUE(distance.scratchKm(connection, "gps_coords", 5, false, &after, &why)) << why.toStdString();
    // The base reading plus what is left is the odometer of all positions
    // (to the 0.1 km of the carried reading).
    EXPECT_NEAR(carried + after, 100.04 + before, 0.05);
}

// A run killed at some moment of its work (a forked child that holds at
// that moment and gets SIGKILL), then a second run, then every file of the
// archive folder restored: each old message is back once, and the table
// holds as many rows as before the first run.
TEST_F(OldDataArchiveTest, AKilledRunThenASecondRunRestoreEveryMessageOnce)
{
    const struct {
        const char* at;  // where the first run is killed
    } cases[] = {{"rows"}, {"zip"}, {"deleting"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        execOk(db(), "DELETE FROM gps_coords");
        QDir(plan.folder).removeRecursively();
        for (int i = 0; i < 600; ++i)
            addShared(5 + i % 2, i < 300 ? "2026-01-07" : "2026-01-08", qPrintable(QTime(0, 0).addSecs(i * 60).toString("hh:mm:ss")),
                      55.0 + i * 0.0001, 37.0, i % 7 == 0 ? 2 : 255);
        addShared(5, "2026-03-01", "10:00:00", 56.0, 37.0);  // stays
        // Two rows alike in every value: both were there, both come back.
        addShared(6, "2026-01-05", "10:00:00", 50.0, 30.0);
        addShared(6, "2026-01-05", "10:00:00", 50.0, 30.0);
        const QStringList before = column(db(), "SELECT count(*) FROM gps_coords");
        const QString marker = dir.filePath(QStringLiteral("held"));
        QFile::remove(marker);
        plan.pageRows = 50;
        plan.moment = QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0));

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QSqlDatabase own = ConnectionFactory(params()).openThreadConnection(QStringLiteral("killed_run"));
            OldDataArchiver archiver(own, &distance, nullptr, nullptr);
            const auto hold = [&] {
                QFile m(marker);
                m.open(QIODevice::WriteOnly);
                m.close();
                for (;;)
                    ::pause();
            };
            OldDataProgress progress;
            const QByteArray at(c.at);
            if (at == "rows")
                progress.rows = [&](qint64 done, qint64, int, int) {
                    if (done >= 400)
                        hold();
                };
            if (at == "zip")
                progress.zip = [&](int) { hold(); };
            if (at == "deleting")  // the archive complete, nothing deleted yet
                progress.step = [&](const QString& text) {
                    if (text == restr(492))  // the delete begins
                        hold();
                };
            archiver.run(plan, progress);
            ::_exit(0);
        }
        for (int i = 0; i < 3000 && !QFileInfo::exists(marker); ++i)
            ::usleep(10000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the first run was not held at " << c.at;
        ASSERT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), before);
        execOk(db(), "DROP TABLE IF EXISTS tmpgps");

        plan.moment = plan.moment.addSecs(60);
        QSqlDatabase connection = db();
        OldDataArchiver archiver(connection, &distance, &objects, &runner);
        const OldDataResult r = archiver.run(plan);
        ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
        EXPECT_EQ(r.moved, 602);
        ASSERT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"1"});

        // Whatever the folder offers for restoring.
        const QStringList files = QDir(plan.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(name.endsWith(".zip"));
            const ArchiveRestoreResult back = restoreArchive(connection, QDir(plan.folder).filePath(name));
            EXPECT_TRUE(back.ok) << back.error.toStdString();
        }
        EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), before);
        EXPECT_EQ(column(db(), "SELECT count(*) FROM (SELECT 1 FROM gps_coords GROUP BY id_obj, date, time, lat, "
                               "message HAVING count(*) > 1) AS twice"),
                  QStringList{"1"});  // only the pair that was there twice
    }
}

// Restoring an archive whose rows are in the table already stores none of
// them again; rows that were only in the archive come back.
TEST_F(OldDataArchiveTest, ARestoredRowAlreadyInTheTableIsNotStoredTwice)
{
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0);
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0, 2);  // an event at the same second
    addShared(6, "2026-01-07", "10:00:00", 60.0, 30.0);
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult r = archiver.run(plan);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    ASSERT_EQ(r.archives.size(), 1);
    ArchiveRestoreResult back = restoreArchive(connection, r.archives[0]);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.stored, 3);
    back = restoreArchive(connection, r.archives[0]);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.stored, 0);
    EXPECT_EQ(back.present, 3);
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"3"});
    // One of them deleted: only that one comes back.
    execOk(db(), "DELETE FROM gps_coords WHERE message = 2");
    back = restoreArchive(connection, r.archives[0]);
    EXPECT_EQ(back.stored, 1);
    EXPECT_EQ(back.present, 2);
    EXPECT_EQ(column(db(), "SELECT message FROM gps_coords ORDER BY message"), (QStringList{"2", "255", "255"}));
}

// A run whose delete left old rows in the table (stopped between its
// slices; or its link cut by the closing program while the delete waited
// for a table another session held, the cut statement then run by the
// server once the table was free, or never), then a second run: the
// distance of every old row is carried into the mileage once.
TEST_F(OldDataArchiveTest, RowsLeftByAStoppedOrCutDeleteHaveTheirMileageCarriedOnce)
{
    enum class First { StoppedBetweenSlices, CutThenRunByTheServer, CutThenNeverRun };
    plan.objects = {5};
    plan.pageRows = 100;
    QSqlDatabase connection = db();
    const auto waitingDelete = [](QSqlDatabase& on) {
        QSqlQuery q(on);
        return q.exec("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'DELETE QUICK%'") && q.next()
            ? q.value(0).toLongLong()
            : 0;
    };
    int round = 0;
    for (First first : {First::StoppedBetweenSlices, First::CutThenRunByTheServer, First::CutThenNeverRun}) {
        SCOPED_TRACE(int(first));
        execOk(db(), "DELETE FROM gps_coords");
        execOk(db(), "UPDATE gps_objects SET prkm1 = 100.04 WHERE id_obj = 5");
        objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1 = 100.04;
        // A minute apart, 111 m apart, but for the 14th and 15th (where two
        // slices of 7 end), which are at the same place: the legs of the
        // rows deleted and of those left add up to the whole track.
        for (int i = 0; i < 30; ++i)
            addShared(5, "2026-01-07", qPrintable(QTime(10, 0).addSecs(60 * i).toString("HH:mm:ss")),
                      55.0 + (i < 14 ? i : i - 1) / 1000.0, 37.0);
        QString why;
        double all = 0;
        ASSERT_TRUE(distance.scratchKm(connection, "gps_coords", 5, false, &all, &why)) << why.toStdString();
        ASSERT_GT(all, 2.0);

        plan.moment = QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)).addSecs(10 * ++round);
        OldDataProgress progress;
        OldDataResult r;
        if (first == First::StoppedBetweenSlices) {
            plan.deleteSliceIds = 7;
            int slices = 0;
            progress.deleted = [&](qint64, qint64) { ++slices; };
            progress.stopped = [&] { return slices >= 2; };
            r = OldDataArchiver(connection, &distance, &objects, nullptr).run(plan, progress);
            EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM gps_coords"), QStringList{"16"});
        } else {
            // The program's own way: the run's link is cut while its delete
            // waits for the held table.
            plan.deleteSliceIds = 20000;
            const QString name = ConnectionFactory::uniqueName("cut_run");
            std::atomic<bool> stop{false};
            std::atomic<int> locked{0};
            std::atomic<bool> ran{false};
            const ConnectionParams holderParams = params();
            std::thread holder([&] {
                ScopedConnection c(holderParams, "holder");
                QSqlDatabase h = c.db();
                if (!c.isOpen() || !QSqlQuery(h).exec("LOCK TABLES gps_coords READ")) {
                    locked = -1;
                    return;
                }
                locked = 1;
                QElapsedTimer t;
                t.start();
                qint64 id = 0;
                while (!(id = waitingDelete(h)) && t.elapsed() < testCapMs(kHangCapMs))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                stop = true;
                OpenLinks::cut(name);
                while (!ran && t.elapsed() < testCapMs(kHangCapMs))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (first == First::CutThenNeverRun && id)
                    QSqlQuery(h).exec(QString("KILL QUERY %1").arg(id));
                QSqlQuery(h).exec("UNLOCK TABLES");
            });
            while (locked == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (locked == 1) {
                ScopedConnection cut(params(), ScopedConnection::Named{name});
                ASSERT_TRUE(cut.isOpen()) << cut.error().toStdString();
                QSqlDatabase cutDb = cut.db();
                progress.stopped = [&] { return stop.load(); };
                r = OldDataArchiver(cutDb, &distance, &objects, nullptr).run(plan, progress);
            }
            ran = true;
            holder.join();
            ASSERT_EQ(locked, 1);
            QElapsedTimer t;
            t.start();
            while (waitingDelete(connection) && t.elapsed() < testCapMs(kHangCapMs))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM gps_coords"),
                      QStringList{first == First::CutThenRunByTheServer ? "0" : "30"});
        }
        EXPECT_FALSE(r.ok());
        ASSERT_EQ(r.archives.size(), 1);

        const OldDataResult second = OldDataArchiver(connection, &distance, &objects, nullptr).run(plan);
        ASSERT_TRUE(second.ok()) << second.errors.join("\n").toStdString();
        EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM gps_coords"), QStringList{"0"});
        EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{});
        // Two carries, each rounded to 0.1 km; a row carried twice would
        // add its legs again (more than 1.5 km here).
        const QStringList stored = column(db(), "SELECT prkm1 FROM gps_objects WHERE id_obj = 5");
        ASSERT_EQ(stored.size(), 1);
        EXPECT_NEAR(stored.first().toDouble(), 100.04 + all, 0.11);
        EXPECT_DOUBLE_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(5))].obj.prkm1, stored.first().toDouble());
    }
}

// Another session, on a thread of its own, holds gps_coords with a read
// lock, so the delete of the archiving waits. While it waits, `whileWaiting`
// runs every 50 ms on that thread with the session's connection and the
// waiting delete's connection id; the lock goes `holdMs` after the delete
// began to wait (or after 20 s at the latest).
class HeldDeleteTest : public OldDataArchiveTest {
protected:
    void SetUp() override
    {
        OldDataArchiveTest::SetUp();
        if (HasFatalFailure())
            return;
        addShared(5, "2026-01-07", "10:00:00", 55.00, 37.0);
        addShared(5, "2026-01-07", "10:05:00", 55.01, 37.0);
        addShared(6, "2026-01-08", "10:00:00", 60.0, 30.0);
        addShared(5, "2026-01-09", "00:00:00", 56.0, 37.0);  // stays
        plan.writeArchives = false;
    }

    using WhileWaiting = std::function<void(QSqlDatabase& holder, qint64 id)>;

    OldDataResult runHeld(int holdMs, const WhileWaiting& whileWaiting)
    {
        std::atomic<int> locked{0};  // 1 locked, -1 failed
        std::atomic<bool> finished{false};
        const ConnectionParams holderParams = params();
        std::thread holder([&] {
            ScopedConnection c(holderParams, "holder");
            QSqlDatabase db = c.db();
            if (!c.isOpen() || !QSqlQuery(db).exec("LOCK TABLES gps_coords READ")) {
                locked = -1;
                return;
            }
            locked = 1;
            QElapsedTimer all, waiting;
            all.start();
            while (!finished && all.elapsed() < testCapMs(kHangCapMs) && !(waiting.isValid() && waiting.elapsed() >= holdMs)) {
                QSqlQuery q(db);
                if (q.exec("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'DELETE QUICK%'")
                    && q.next()) {
                    if (!waiting.isValid())
                        waiting.start();
                    if (whileWaiting)
                        whileWaiting(db, q.value(0).toLongLong());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            QSqlQuery(db).exec("UNLOCK TABLES");
        });
        while (locked == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        OldDataResult r;
        if (locked == 1) {
            QSqlDatabase connection = db();
            OldDataArchiver archiver(connection, &distance, &objects, &runner);
            r = archiver.run(plan);
        } else {
            ADD_FAILURE() << "the lock was not taken";
        }
        finished = true;
        holder.join();
        return r;
    }
};

TEST_F(HeldDeleteTest, ADeleteLongerThanTheReadTimeOutRunsToItsEnd)
{
    // Workers connect with a one-second limit for a silent server; the
    // delete waits three seconds for its lock and must not be cut.
    connections.params.readTimeoutSeconds = 1;
    QElapsedTimer t;
    t.start();
    const OldDataResult r = runHeld(3000, {});
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_GE(t.elapsed(), 3000);
    EXPECT_FALSE(r.outcomeUnknown);
    EXPECT_EQ(r.moved, 3);
    EXPECT_EQ(column(db(), "SELECT date FROM gps_coords"), QStringList{"2026-01-09"});
    EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{});
}

TEST_F(HeldDeleteTest, ADeleteWhoseLinkWasLostIsCheckedAndFinishedBeforeAnythingIsSaid)
{
    // The delete's connection goes while the delete waits: the archiving
    // counts the snapshot's rows, finds them there and deletes them on a
    // new connection instead of calling the old rows kept.
    std::atomic<bool> killed{false};
    const OldDataResult r = runHeld(1000, [&](QSqlDatabase& holder, qint64 id) {
        if (!killed)
            killed = QSqlQuery(holder).exec(QString("KILL CONNECTION %1").arg(id));
    });
    ASSERT_TRUE(killed);
    ASSERT_TRUE(r.ok()) << r.errors.join("\n").toStdString();
    EXPECT_FALSE(r.outcomeUnknown);
    EXPECT_EQ(r.moved, 3);
    EXPECT_EQ(column(db(), "SELECT date FROM gps_coords"), QStringList{"2026-01-09"});
    EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'tmpgps'"), QStringList{});
}

class ArchiveRestoreTest : public OldDataArchiveTest {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(ArchiveRestoreTest, TheIdGoesAndAFailingLineIsCounted)
{
    const QString path = write("a.sql",
                               "INSERT INTO gps_coords (id, id_obj, lat) VALUES (77, 5, 55.1);\r\n"
                               "INSERT INTO gps_coords (id, id_obj, nope) VALUES (78, 5, 1);\r\n"
                               "INSERT INTO gps_coords (id, id_obj, lat) VALUES (79, 6, 56.1);\r\n");
    QSqlDatabase connection = db();
    const ArchiveRestoreResult r = restoreArchive(connection, path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(column(db(), "SELECT id_obj FROM gps_coords WHERE id IN (77, 78, 79)"), QStringList{});
    EXPECT_EQ(column(db(), "SELECT lat FROM gps_coords ORDER BY id"), (QStringList{"55.1", "56.1"}));
}

TEST_F(ArchiveRestoreTest, AForeignOrCutFileStoresNothing)
{
    QSqlDatabase connection = db();
    const QString hostile = write("h.sql",
                                  "INSERT INTO gps_coords (id, id_obj) VALUES (1, 5);\r\n"
                                  "DROP TABLE gps_objects;\r\n");
    ArchiveRestoreResult r = restoreArchive(connection, hostile);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("2")) << r.error.toStdString();
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
    EXPECT_EQ(column(db(), "SHOW TABLES LIKE 'gps_objects'"), QStringList{"gps_objects"});

    // A real archive cut short.
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0);
    for (int i = 0; i < 300; ++i)
        addShared(5, "2026-01-07", "10:00:01", 55.0 + i * 0.001, 37.0);
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult made = archiver.run(plan);
    ASSERT_EQ(made.archives.size(), 1);
    QFile zip(made.archives[0]);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    zip.close();
    const QString cut = write("cut.zip", bytes.left(bytes.size() / 2));
    r = restoreArchive(connection, cut);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
}

// A table the restore cannot make its copy of (here: gone; in the program:
// its link cut while it waited for a table another seat held) ends the
// restore with the reason, nothing stored, and the process alive.
TEST_F(ArchiveRestoreTest, ATableThatCannotBeCopiedEndsTheRestoreWithItsReason)
{
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0);
    QSqlDatabase connection = db();
    const OldDataResult made = OldDataArchiver(connection, &distance, &objects, &runner).run(plan);
    ASSERT_TRUE(made.ok()) << made.errors.join("\n").toStdString();
    ASSERT_EQ(made.archives.size(), 1);
    execOk(db(), "RENAME TABLE gps_coords TO gps_coords_away");
    const ArchiveRestoreResult r = restoreArchive(connection, made.archives[0]);
    execOk(db(), "RENAME TABLE gps_coords_away TO gps_coords");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("gps_coords")) << r.error.toStdString();
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
}

// The rule of the check for rows held already, case by case: a row of the
// archive is held when the table had, before the file was loaded, a row of
// the same object, moment, code and place (other columns aside), NULL
// matching NULL; rows alike within the file all come back; and a second
// restore of the file adds nothing.
TEST_F(ArchiveRestoreTest, ARowHeldBeforeIsNotStoredAgainCaseByCase)
{
    const char* shared = "gps_coords (id_obj, date, time, message, lat, lon, speed)";
    const char* own = "sgps_coords5 (id_obj, mtime, message, lat, lon, speed)";
    const struct {
        const char* what;
        const char* table;
        const char* held;      // the row in the table before (none: nullptr)
        const char* archived;  // the archive's row (after its id)
        int copies;            // times the archive holds it
        int stored;            // rows the first restore stores
    } cases[] = {
        {"the same row, another speed", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 99", 1, 0},
        {"another second", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:01', 255, 55.5, 37.5, 10", 1, 1},
        {"another day", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-08', '10:00:00', 255, 55.5, 37.5, 10", 1, 1},
        {"another code", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 2, 55.5, 37.5, 10", 1, 1},
        {"another place", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 255, 55.5, 37.6, 10", 1, 1},
        {"another object", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "6, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10", 1, 1},
        {"no object in both", shared, "NULL, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "NULL, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10", 1, 0},
        {"no moment in both", shared, "5, NULL, NULL, 255, 55.5, 37.5, 10", "5, NULL, NULL, 255, 55.5, 37.5, 10", 1,
         0},
        {"no time in both", shared, "5, '2026-01-07', NULL, 255, 55.5, 37.5, 10",
         "5, '2026-01-07', NULL, 255, 55.5, 37.5, 10", 1, 0},
        {"no code and no place in both", shared, "5, '2026-01-07', '10:00:00', NULL, NULL, NULL, 10",
         "5, '2026-01-07', '10:00:00', NULL, NULL, NULL, 10", 1, 0},
        {"nothing compared in both", shared, "NULL, NULL, NULL, NULL, NULL, NULL, 10",
         "NULL, NULL, NULL, NULL, NULL, NULL, 10", 1, 0},
        {"no day in the archive only", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, NULL, '10:00:00', 255, 55.5, 37.5, 10", 1, 1},
        {"no object in the table only", shared, "NULL, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10", 1, 1},
        {"no place in the archive only", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 255, NULL, 37.5, 10", 1, 1},
        {"twice in the file, not held", shared, nullptr, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10", 2, 2},
        {"twice in the file, held", shared, "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07', '10:00:00', 255, 55.5, 37.5, 10", 2, 0},
        {"own table: the same row", own, "5, '2026-01-07 10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07 10:00:00', 255, 55.5, 37.5, 99", 1, 0},
        {"own table: another second", own, "5, '2026-01-07 10:00:00', 255, 55.5, 37.5, 10",
         "5, '2026-01-07 10:00:01', 255, 55.5, 37.5, 10", 1, 1},
        {"own table: no moment in both", own, "5, NULL, 255, 55.5, 37.5, 10", "5, NULL, 255, 55.5, 37.5, 10", 1, 0},
        {"own table: no moment in the archive only", own, "5, '2026-01-07 10:00:00', 255, 55.5, 37.5, 10",
         "5, NULL, 255, 55.5, 37.5, 10", 1, 1},
    };
    QSqlDatabase connection = db();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table).section(QLatin1Char(' '), 0, 0);
        ASSERT_NO_FATAL_FAILURE(execOk(db(), "DELETE FROM gps_coords"));
        ASSERT_NO_FATAL_FAILURE(execOk(db(), "DROP TABLE IF EXISTS sgps_coords5"));
        ASSERT_NO_FATAL_FAILURE(execOk(db(), perObjectTableStatement(5)));
        const int held = c.held ? 1 : 0;
        if (c.held) {
            ASSERT_NO_FATAL_FAILURE(
                execOk(db(), QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(c.table), QLatin1String(c.held))));
        }
        const QString head = QString::fromLatin1(c.table).replace(QStringLiteral(" ("), QStringLiteral(" (id, "));
        QByteArray file;
        for (int i = 0; i < c.copies; ++i)
            file += QStringLiteral("INSERT INTO %1 VALUES (%2, %3);\r\n")
                        .arg(head)
                        .arg(900 + i)
                        .arg(QLatin1String(c.archived))
                        .toLatin1();
        const QString path = write("case.sql", file);
        const QString count = QStringLiteral("SELECT count(*) FROM ") + table;

        ArchiveRestoreResult r = restoreArchive(connection, path);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.failed, 0);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(r.present, c.copies - c.stored);
        EXPECT_EQ(column(db(), count), QStringList{QString::number(held + c.stored)});

        r = restoreArchive(connection, path);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.stored, 0);
        EXPECT_EQ(r.present, c.copies);
        EXPECT_EQ(column(db(), count), QStringList{QString::number(held + c.stored)});
    }
}

// `rows` archive lines of object 5, one a second from 2026-01-07 00:00:00.
QByteArray messageLines(int rows)
{
    QByteArray file;
    const QDateTime start(QDate(2026, 1, 7), QTime(0, 0));
    for (int i = 0; i < rows; ++i) {
        const QDateTime at = start.addSecs(i);
        file += QStringLiteral("INSERT INTO gps_coords (id, id_obj, datetime, date, time, lat, lon, speed, message, "
                               "satellite, contr) VALUES (%1, 5, '%2', '%3', '%4', %5, 37.25, 40, 255, 9, 'NOP');\r\n")
                    .arg(i + 1)
                    .arg(at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), at.toString(QStringLiteral("yyyy-MM-dd")),
                         at.toString(QStringLiteral("hh:mm:ss")))
                    .arg(55.0 + i * 1e-5, 0, 'f', 5)
                    .toLatin1();
    }
    return file;
}

// A restore stopped after its first batch and then run again stores each
// row of the file once.
TEST_F(ArchiveRestoreTest, ARestoreStoppedAndRunAgainStoresEveryRowOnce)
{
    const int rows = 10000;  // three batches and more
    const QString path = write("big.sql", messageLines(rows));
    QSqlDatabase connection = db();
    ArchiveRestoreResult r = restoreArchive(connection, path, [](const ArchiveRestoreStep& step) { return step.checking; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("прервано"));
    ASSERT_GT(r.stored, 0);
    ASSERT_LT(r.stored, rows);
    const qint64 first = r.stored;
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{QString::number(first)});

    r = restoreArchive(connection, path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.present, first);
    EXPECT_EQ(r.stored, rows - first);
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{QString::number(rows)});
    EXPECT_EQ(column(db(), "SELECT count(DISTINCT date, time) FROM gps_coords"), QStringList{QString::number(rows)});
}

// The rows the server reads (its handler counters on the restore's own
// connection) while an archive comes back into a table that holds many
// other messages: each archived row is looked up, not compared with every
// row held before. The table is filled as the tracker fills it, never
// loaded into an empty table in bulk, so the server has no key statistics
// for it; it then chose the primary key's range of the rows held before
// and read it whole for every archived row.
TEST_F(ArchiveRestoreTest, TheCheckForRowsHeldLooksEachArchivedRowUpWhateverTheTableHolds)
{
    const int held = 4000;
    const int rows = 2000;
    ASSERT_NO_FATAL_FAILURE(execOk(db(), "INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES "
                                         "(6, '2026-01-06', '23:59:59', 55, 37, 255)"));
    ASSERT_NO_FATAL_FAILURE(execOk(db(), QStringLiteral(
        "INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, speed, message, satellite) "
        "SELECT 6 + seq % 20, FROM_UNIXTIME(1767744000 + seq), DATE(FROM_UNIXTIME(1767744000 + seq)), "
        "TIME(FROM_UNIXTIME(1767744000 + seq)), 55 + seq / 1e5, 37.25, 40, 255, 9 FROM seq_1_to_%1").arg(held - 1)));
    const QString path = write("many.sql", messageLines(rows));
    QSqlDatabase connection = db();
    const auto reads = [&] {
        qint64 n = 0;
        QSqlQuery q(connection);
        EXPECT_TRUE(q.exec("SHOW SESSION STATUS LIKE 'Handler_read%'"));
        while (q.next())
            n += q.value(1).toLongLong();
        return n;
    };
    const qint64 before = reads();
    const ArchiveRestoreResult r = restoreArchive(connection, path);
    const qint64 read = reads() - before;
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored, rows);
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{QString::number(held + rows)});
    // A few reads per row: its copy's scan, the look-up, the order of the
    // copy. Comparing with the rows held before would take held x rows.
    EXPECT_LT(read, 20 * rows) << read << " rows read";
}

TEST_F(ArchiveRestoreTest, ASharedArchiveRestoredInModeSixEndsInThePerObjectTables)
{
    addShared(5, "2026-01-07", "10:00:00", 55.0, 37.0);
    addShared(6, "2026-01-07", "11:00:00", 56.0, 37.0);
    QSqlDatabase connection = db();
    OldDataArchiver archiver(connection, &distance, &objects, &runner);
    const OldDataResult made = archiver.run(plan);
    ASSERT_EQ(made.archives.size(), 1);
    ASSERT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
    const ArchiveRestoreResult r = restoreArchive(connection, made.archives[0]);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.sharedTable);
    Restructurer(runner, {}, dir.filePath("restrlog.txt")).restructure_base();
    EXPECT_EQ(column(db(), "SELECT count(*) FROM gps_coords"), QStringList{"0"});
    EXPECT_EQ(column(db(), "SELECT lat FROM sgps_coords5"), QStringList{"55"});
    EXPECT_EQ(column(db(), "SELECT lat FROM sgps_coords6"), QStringList{"56"});
}

}  // namespace
}  // namespace corvane
