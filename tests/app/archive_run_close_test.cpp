// A close of the whole program while its archive run of old messages waits
// in its delete for the messages table another seat holds (LOCK TABLES ...
// READ: the snapshot and the archive are made, the delete waits). The close
// must end within its bound however long the seat keeps the table, name the
// archive run in its list of what was not saved, and lose no message: each
// old row is still in gps_coords or in the archive written before the
// delete (the cut slice may still run once the table is free).
//
// The same for a restore of an archive that waits for the held table: the
// close ends within its bound and names the restore, the archive file stays
// as it was, the table holds the cut batch whole or not at all, and a later
// restore of the file puts every row back exactly once.
#include "app/archives_wiring.h"
#include "app/program.h"
#include "app/wired_program.h"
#include "data/archive_restore.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "shell/shutdown.h"
#include "shell/windows/tfmoptions.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// How long the other seat keeps the table: far past the close's bound, so
// that a close that waits for it fails on its time.
constexpr int kHeldMs = 60000;
constexpr int kOldRows = 300;

class ArchiveRunClose : public test::WiredProgramTest {
protected:
    ArchiveRunClose() : WiredProgramTest(QStringLiteral("archclose")) {}

    Program& program() { return wired()->program(); }
    // The test's own connection: the program's is closed by the close.
    QSqlDatabase look()
    {
        if (!look_)
            look_ = std::make_unique<ScopedConnection>(program().data().localParams(), QStringLiteral("look"));
        return look_->db();
    }

    QSet<qint64> ids(const QString& sql)
    {
        QSet<qint64> out;
        QSqlQuery q(look());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            out.insert(q.value(0).toLongLong());
        return out;
    }
    // The statements of any other connection waiting for a held table.
    int waitingForTables()
    {
        QSqlQuery q(look());
        const bool ok = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                              "ID <> CONNECTION_ID() AND STATE LIKE 'Waiting for table%'"))
            && q.next();
        return ok ? q.value(0).toInt() : -1;
    }
    // The other seat's statements waiting for the held table.
    int waitingDeletes()
    {
        QSqlQuery q(look());
        const bool ok = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                              "ID <> CONNECTION_ID() AND INFO LIKE 'DELETE%gps_coords%'"))
            && q.next();
        return ok ? q.value(0).toInt() : -1;
    }
    // Runs `start`, which returns once the close has cut what it started,
    // and asks for the close the way SIGTERM does as soon as `waiting()`
    // sees one of its statements waiting for the held table; then runs the
    // kept request as the entry does once its loop has ended. The time from
    // the request to the end of the close, or -1 when nothing ever waited.
    qint64 terminateOnceWaiting(const std::function<int()>& waiting, const std::function<void()>& start)
    {
        QElapsedTimer sinceRequest;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sinceRequest.isValid() || waiting() < 1)
                return;
            sinceRequest.start();
            program().shutdown().terminationRequested();
        });
        watch.start(20);
        start();
        watch.stop();
        if (!sinceRequest.isValid())
            return -1;
        program().shutdown().runPending();
        const qint64 closedMs = sinceRequest.elapsed();
        std::printf("close: %lld ms from the request\n", static_cast<long long>(closedMs));
        return closedMs;
    }
    // An object with kOldRows old messages, each told from the others by
    // its latitude.
    void addOldRows()
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, prkm1, prkm2) "
                                          "VALUES (5, 0, 'Грузовик', 0, 0)")));
        for (int i = 0; i < kOldRows; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) "
                                              "VALUES (5, '2020-01-0%1', '10:00:00', %2, 37, 255)")
                                   .arg(i % 9 + 1)
                                   .arg(55 + i * 0.001)));
        ASSERT_TRUE(program().refresh_all_objects());
    }
    // The ids of the rows in every archive of the run.
    QSet<qint64> archivedIds()
    {
        QSet<qint64> out;
        static const QRegularExpression firstValue(QStringLiteral("VALUES \\((\\d+),"));
        const QString folder = wired()->archives().archiveFolder();
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
            QString why;
            EXPECT_TRUE(forEachArchiveLine(QDir(folder).filePath(name), [&](const QString& line) {
                const QRegularExpressionMatch m = firstValue.match(line);
                if (m.hasMatch())
                    out.insert(m.captured(1).toLongLong());
                return true;
            }, &why)) << why.toStdString();
        }
        return out;
    }

private:
    std::unique_ptr<ScopedConnection> look_;
};

TEST_F(ArchiveRunClose, ADeleteWaitingForAHeldTableIsCutWithinTheBoundAndNoRowIsLost)
{
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, prkm1, prkm2) "
                                          "VALUES (5, 0, 'Грузовик', 0, 0)")));
        for (int i = 0; i < kOldRows; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) "
                                              "VALUES (5, '2020-01-0%1', '10:00:00', %2, 37, 255)")
                                   .arg(i % 9 + 1)
                                   .arg(55 + i * 0.001)));
    }
    ASSERT_TRUE(program().refresh_all_objects());
    const QSet<qint64> before = ids(QStringLiteral("SELECT id FROM gps_coords"));
    ASSERT_EQ(before.size(), kOldRows);
    app().settings.archiveOldData = true;
    app().settings.cleanupTaskOn = true;  // the planner's run: no question

    test::TableLock held(program().data().localParams(), QStringLiteral("LOCK TABLES gps_coords READ"), kHeldMs);
    ASSERT_TRUE(held.locked());
    // SIGTERM's way out once the run's delete waits for the table.
    const qint64 closedMs = terminateOnceWaiting([this] { return waitingDeletes(); },
                                                 [this] { wired()->archives().refresh_archives(); });
    ASSERT_GE(closedMs, 0) << "the run's delete never waited for the held table";
    const bool heldAfter = held.held();
    EXPECT_TRUE(heldAfter) << "the close ended only once the seat let the table go";
    EXPECT_LT(closedMs, testCapMs(Shutdown::kCloseBoundMs));
    const QString log = logLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("При закрытии программы не сохранено:\nархивирование старых сообщений "
                                            "не завершено")))
        << log.toStdString();

    // The seat lets the table go; whatever the cut slice still does on the
    // server, no row is in neither place.
    held.release();
    ASSERT_TRUE(test::runEventsUntil([this] { return waitingDeletes() == 0; }, testCapMs(30000)));
    const QSet<qint64> kept = ids(QStringLiteral("SELECT id FROM gps_coords"));
    const QSet<qint64> archived = archivedIds();
    EXPECT_EQ(archived.size(), kOldRows) << "the archive is written in whole before the delete";
    QSet<qint64> lost = before;
    lost.subtract(kept);
    lost.subtract(archived);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " rows neither in gps_coords nor in the archive";
}

// How the other seat holds gps_coords: WRITE keeps the restore from even
// making its copy of the table; READ lets it load its batch into the copy
// and holds the statement that puts the batch into the table.
class ArchiveRestoreClose : public ArchiveRunClose, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveRestoreClose, ARestoreWaitingForAHeldTableIsCutWithinTheBoundAndEveryRowComesBackOnce)
{
    addOldRows();
    ASSERT_FALSE(HasFatalFailure());
    app().settings.archiveOldData = true;
    app().settings.cleanupTaskOn = true;
    ASSERT_EQ(wired()->archives().refresh_archives(), kOldRows);
    ASSERT_TRUE(ids(QStringLiteral("SELECT id FROM gps_coords")).isEmpty());
    const QString folder = wired()->archives().archiveFolder();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = QDir(folder).filePath(files.first());
    QByteArray bytes;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    TfmOptions* options = app().window<TfmOptions>(u"fmOptions");
    ASSERT_NE(options, nullptr);
    wired()->archives().refresh_olds();
    ASSERT_EQ(options->lbOld->topLevelItemCount(), 1);
    options->lbOld->topLevelItem(0)->setCheckState(0, Qt::Checked);

    test::TableLock held(program().data().localParams(),
                         QStringLiteral("LOCK TABLES gps_coords %1").arg(QLatin1String(GetParam())), kHeldMs);
    ASSERT_TRUE(held.locked());
    // SIGTERM's way out once a statement of the restore waits for the table.
    const qint64 closedMs = terminateOnceWaiting([this] { return waitingForTables(); },
                                                 [this] { wired()->archives().btRestoreOldClick(); });
    ASSERT_GE(closedMs, 0) << "the restore never waited for the held table";
    const bool heldAfter = held.held();
    EXPECT_TRUE(heldAfter) << "the close ended only once the seat let the table go";
    EXPECT_LT(closedMs, testCapMs(Shutdown::kCloseBoundMs));
    const QString log = logLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("При закрытии программы не сохранено:\nвосстановление сообщений из "
                                            "архивов не завершено")))
        << log.toStdString();

    // The seat lets the table go: whatever the cut statement still does on
    // the server, the batch is in the table whole or not at all.
    held.release();
    ASSERT_TRUE(test::runEventsUntil([this] { return waitingForTables() == 0; }, testCapMs(30000)));
    const qint64 afterCut = ids(QStringLiteral("SELECT id FROM gps_coords")).size();
    EXPECT_TRUE(afterCut == 0 || afterCut == kOldRows) << afterCut << " rows of one batch";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == bytes) << "the archive changed";
    }
    // Restored again: every row of the archive is there once.
    QSqlDatabase again = look();
    const ArchiveRestoreResult r = restoreArchive(again, path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored + r.present, kOldRows);
    QSqlQuery q(look());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT lat) FROM gps_coords")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), kOldRows);
    EXPECT_EQ(q.value(1).toInt(), kOldRows);
}

INSTANTIATE_TEST_SUITE_P(HeldTable, ArchiveRestoreClose, ::testing::Values("WRITE", "READ"));

}  // namespace
}  // namespace corvane
