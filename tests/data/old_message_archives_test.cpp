// The archives of old messages with a plain host in place of the windows, on
// the private server: the cleanup's question and its unticked box (no
// archive written), archiving switched off, restoring ticked archives of
// which some are bad, viewing an archive as stored or readable lines, and
// the list's size texts.
#include "data/job_progress.h"
#include "data/objects.h"
#include "data/old_message_archives.h"
#include "data/old_message_archives_host.h"
#include "data/zip_single.h"
#include "platform/appdir.h"
#include "platform/worker_call.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/data/default_scratch_distance.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::column;
using test::execOk;

// Takes the place of the progress window: it discards every figure and answers true wherever an
// answer is wanted, so the jobs under test are not turned away by their progress. Despite the name
// it counts nothing.
struct CountingProgress final : JobProgress {
    void setTotal(qint64) override {}
    bool step(qint64) override { return true; }
    bool text(const QString&) override { return true; }
    bool percent(int) override { return true; }
};

// The windows' side as lists of what was asked of them.
struct FakeHost final : OldMessageArchivesHost {
    // The program's own balloon class; the test hook installed in SetUp answers it, so no test
    // waits for a person.
    MessageBalloon messages;
    QStringList logged, errors, restoring;
    // Archiving and restoring append to the same list, so true then false means one run of either
    // kind began and ended.
    QList<bool> busy;
    QVector<QStringList> list;
    int listShown = 0;
    QStringList ticked;
    QString current;
    bool asSql = false;
    QString viewed;
    bool viewedAsSql = false;
    // view() raises views on each call, so an unchanged number after a click proves that the
    // viewer was not shown.
    int views = 0, decoded = 0, mapRefreshed = 0;
    test::DefaultScratchDistance distance;

    MessageBalloon& balloon() override { return messages; }
    void log(const QString& line, bool) override { logged << line; }
    void reportError(const QString& line) override { errors << line; }
    void archivingBusy(bool on) override { busy << on; }
    void restoringBusy(bool on) override { busy << on; }
    // Each call makes a new object, which the caller owns.
    std::unique_ptr<JobProgress> progress(bool) override { return std::make_unique<CountingProgress>(); }
    bool hasList() const override { return true; }
    void showList(const QVector<QStringList>& rows) override
    {
        list = rows;
        ++listShown;
    }
    int sortColumn() const override { return 0; }
    QStringList tickedArchives() const override { return ticked; }
    QString currentArchive() const override { return current; }
    // Null except in the test of the events between files; it points at a local of that test,
    // which has to outlive the click.
    test::PostedEvents* events = nullptr;
    QVector<int> ranAtFile;  // events run before each file's line
    void restoringFile(const QString& caption, const QString& name) override
    {
        restoring << caption + " " + name;
        if (events)
            ranAtFile << events->ranThenPost();
    }
    bool viewAsSql() const override { return asSql; }
    bool hasViewer() const override { return true; }
    QString readableLine(const QString& line) override
    {
        ++decoded;
        return "R:" + line.left(11);
    }
    void view(const QString& text, bool sql) override
    {
        viewed = text;
        viewedAsSql = sql;
        ++views;
    }
    void refreshMap() override { ++mapRefreshed; }
    ScratchDistance& scratchDistance() override { return distance; }
};

// Runs the archives against a schema database and a temporary program folder. SetUp gives the
// database and the in-memory objects the same object 5, and answers every balloon through a hook.
// A test sets the answers, settings and host fields first, then calls a button method and reads
// what the host, the hook and the table recorded.
class OldMessageArchivesTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so without this
        // check the rest would go on without a database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(home.isValid());
        // The program folder is shared by the whole process, so the earlier one is kept for
        // TearDown to put back.
        before = appDir();
        setAppDir(home.path());
        connections = {connectionName(), params()};
        // The runner is given the address of the member, which is declared before it and therefore
        // destroyed after it.
        runner.setConnections(&connections);
        settings.dbName = QStringLiteral("arch");
        execOk(db(), "INSERT INTO gps_objects (id_obj, name, prkm1, prkm2) VALUES (5, 'a', 0, 0)");
        all_obj o;
        o.obj.id_obj = 5;
        objects.insert(o);
        // Every balloon is recorded as it was asked, before the box is changed. One with just an
        // Ok button gets Ok; any other is taken as the question and gets the fixture's answer and
        // box. The message comes by reference, so the box set here reaches the code that asked.
        host.messages.setTestHook([this](BalloonMessage& m) {
            shown << m;
            if (m.buttons == BalloonButtons::Ok)
                return int(MessageBalloon::Ok);
            m.checked = keepArchive;
            return int(answer);
        });
        // Built last, from members declared before it, so it is destroyed before them. Tests
        // change the host and the settings after this point and the next click acts on the new
        // values.
        archives = std::make_unique<OldMessageArchives>(host, settings, session, connections, runner, objects);
        // Asked for after setAppDir, so that the tests write their files into the temporary
        // folder.
        folder = archives->archiveFolder();
    }
    void TearDown() override
    {
        setAppDir(before);
        test::SchemaDatabaseTest::TearDown();
    }

    // Adds n messages of object 5, dated in January 2020 so that they count as old. The day is i %
    // 9 + 1, which stays one digit as the "0%1" in the text needs: addOld(3) gives the 1st to the
    // 3rd with latitudes 55, 55.01 and 55.02.
    void addOld(int n)
    {
        for (int i = 0; i < n; ++i)
            execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES "
                                        "(5, '2020-01-0%1', '10:00:00', %2, 37, 255)")
                             .arg(i % 9 + 1)
                             .arg(55 + i * 0.01));
    }
    // Stores the bytes unchanged and returns the full path. The name is appended directly, so the
    // folder has to end with a separator. The file is closed when f goes out of scope, so its
    // contents are on disk before a click reads them.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(folder);
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    int rows() { return column(db(), "SELECT count(*) FROM gps_coords").value(0).toInt(); }

    QTemporaryDir home;
    QString before;
    test::TestConnections connections;
    SqlRunner runner;
    Settings settings;
    Session session;
    Objects objects;
    FakeHost host;
    std::unique_ptr<OldMessageArchives> archives;
    QString folder;
    QList<BalloonMessage> shown;
    // By default the question is answered Yes with its box ticked; a test that needs otherwise
    // changes these before the click.
    MessageBalloon::Result answer = MessageBalloon::Yes;
    bool keepArchive = true;
};

// Two statements with CR LF ends and fixed ids 7 and 8. The fixed ids are what lets a second
// restore of the same file recognise its rows.
const QByteArray kTwoLines = "INSERT INTO gps_coords (id, id_obj, lat, lon, message) VALUES (7, 5, 55.5, 37, 255);\r\n"
                             "INSERT INTO gps_coords (id, id_obj, lat, lon, message) VALUES (8, 5, 55.6, 37, 255);\r\n";

TEST_F(OldMessageArchivesTest, TheQuestionsUntickedBoxMovesTheMessagesOutWithoutAnArchive)
{
    addOld(3);
    keepArchive = false;
    // The result is the number of messages moved out, counted even though no archive is written.
    EXPECT_EQ(archives->refresh_archives(), 3);
    // The question first, then the completion message.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, restr(1538));
    EXPECT_TRUE(shown[0].checkBox == restr(484));
    EXPECT_TRUE(shown[1].text.startsWith(restr(492))) << shown[1].text.toStdString();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
    // With no new archive the list is not shown again, so the host's copy stays as empty as it
    // began.
    EXPECT_TRUE(host.list.isEmpty());
    EXPECT_EQ(host.mapRefreshed, 1);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();

    // Switched off: old messages stay, nothing is asked, and the archive
    // button says there is nothing to move.
    addOld(2);
    // Forgets the first run's two balloons, so the count below belongs to the button alone.
    shown.clear();
    settings.archiveOldData = false;
    archives->btArchOldClick();
    // A single balloon means the question was not asked before the answer that there is nothing to
    // move.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, restr(1190));
    EXPECT_EQ(rows(), 2);
}

TEST_F(OldMessageArchivesTest, ABadArchiveIsReportedWhileTheOthersAreRestored)
{
    write("good.sql", kTwoLines);
    // A valid insert followed by a statement that does not belong in an archive, so the file turns
    // bad after its first line.
    write("bad.sql", "INSERT INTO gps_coords (id, id_obj) VALUES (1, 5);\r\nDROP TABLE gps_objects;\r\n");
    host.ticked = {"good.sql", "gone.sql", "bad.sql"};
    archives->btRestoreOldClick();
    // Both rows are from good.sql. The insert at the start of bad.sql left no row, although it
    // stands before the statement that is refused.
    EXPECT_EQ(rows(), 2);
    const QString caption = restr(1191);
    EXPECT_EQ(host.restoring, (QStringList{caption + "1/3 good.sql", caption + "2/3 gone.sql", caption + "3/3 bad.sql"}));
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
    // Checked as fatal because last() must not be called on an empty list.
    ASSERT_FALSE(host.logged.isEmpty());
    EXPECT_EQ(host.logged.last(), "Из архивов восстановлено записей: 2");
    // One summary and one line for bad.sql. The missing gone.sql counts among the 3 files and has
    // its own progress line, but is not one of the errors.
    ASSERT_EQ(host.errors.size(), 2);
    EXPECT_EQ(host.errors[0], "Восстановление данных из архивов: ошибки в 1 из 3 файлов");
    EXPECT_TRUE(host.errors[1].startsWith("bad.sql: ")) << host.errors[1].toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    // The balloon repeats the line reported for the file, not the summary.
    EXPECT_EQ(shown[0].text, "Восстановление данных из архивов завершено с ошибками:\n" + host.errors[1]);

    // The good one again: nothing twice, and the completion names one file.
    shown.clear();
    host.ticked = {"good.sql"};
    archives->btRestoreOldClick();
    EXPECT_EQ(rows(), 2);
    // Ids 7 and 8 are already in the table, so 0 rows are restored and 2 are counted as present.
    EXPECT_EQ(host.logged.last(), "Из архивов восстановлено записей: 0 (уже были в базе и не записаны повторно: 2)");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(restr(1194) + "1" + restr(1195))) << shown[0].text.toStdString();

    // Nothing ticked: nothing happens.
    shown.clear();
    host.ticked.clear();
    archives->btRestoreOldClick();
    EXPECT_TRUE(shown.isEmpty());
}

// The dialog stays alive between the files, even when one is gone and no
// worker is waited for: an event posted at one file's line has run by the next.
TEST_F(OldMessageArchivesTest, EventsRunAfterEveryFilesLine)
{
    test::PostedEvents events;
    host.events = &events;
    host.ticked = {"gone1.sql", "gone2.sql"};
    archives->btRestoreOldClick();
    EXPECT_EQ(host.restoring.size(), 2);
    // Nothing has run at the first file's line, hence 0; the event posted there has run by the
    // second, hence 1.
    EXPECT_EQ(host.ranAtFile, (QVector<int>{0, 1}));
}

// The program begins to end while a restore's worker waits on a table
// another session holds: the click returns only once that worker has
// stopped (its progress lives in the click's frame).
TEST_F(OldMessageArchivesTest, GivingUpDuringARestoreStopsItsWorkerBeforeTheClickReturns)
{
    write("held.sql", kTwoLines);
    host.ticked = {"held.sql"};
    // The lock belongs to the test's own connection, so the insert on the worker's connection has
    // to wait.
    execOk(db(), "LOCK TABLES gps_coords WRITE");
    // Counts other connections that wait for a lock with a statement naming the table. This query
    // names the table too, so its own connection has to be left out.
    const auto waiting = [this] {
        return column(db(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                            "AND STATE LIKE '%lock%' AND INFO LIKE '%gps_coords%'")
            .value(0)
            .toInt();
    };
    bool gaveUp = false;
    // The click does not return while its worker waits, so the test can act only from a timer that
    // the click's nested event loop serves.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer goes on firing every 20 ms; the flag makes the giving up and the unlocking
        // happen once.
        if (gaveUp || waiting() == 0)
            return;
        gaveUp = true;
        NestedWaits::giveUp();
        // The lock is kept for another 300 ms, so the worker is still held when the giving up
        // begins. Then it is released from the same event loop, so that the held statement can
        // end.
        QTimer::singleShot(300, &watch, [this] { execOk(db(), "UNLOCK TABLES"); });
    });
    watch.start(20);
    archives->btRestoreOldClick();
    // Read before anything below unlocks the table: had the click returned early, its worker would
    // still be waiting and be counted here.
    const int stillWaiting = waiting();
    watch.stop();
    // Giving up is a state outside the fixture, so it is taken back for later tests, and before
    // the first ASSERT that could leave this one.
    NestedWaits::resume();
    // Covers a return before the 300 ms timer has fired; when the table is already unlocked it
    // changes nothing.
    execOk(db(), "UNLOCK TABLES");
    // Without a wait on the lock the checks below would pass without having tested anything.
    ASSERT_TRUE(gaveUp) << "the restore never waited on the held table";
    EXPECT_EQ(stillWaiting, 0) << "the worker outlived the click";
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
}

// The same for the archive run: it returns only once its worker has
// stopped, says nothing but the log lines of the stop (no balloon after the
// question), and every old message is still in the table.
TEST_F(OldMessageArchivesTest, GivingUpDuringAnArchiveRunStopsItsWorkerAndSaysNoSuccess)
{
    addOld(3);
    execOk(db(), "LOCK TABLES gps_coords WRITE");
    // The same probe as in the restore's test: the test's own connection is left out because its
    // query also names the table.
    const auto waiting = [this] {
        return column(db(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                            "AND STATE LIKE '%lock%' AND INFO LIKE '%gps_coords%'")
            .value(0)
            .toInt();
    };
    bool gaveUp = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (gaveUp || waiting() == 0)
            return;
        gaveUp = true;
        // Given up while the table is still locked; the unlocking 300 ms later lets the held
        // statement end.
        NestedWaits::giveUp();
        QTimer::singleShot(300, &watch, [this] { execOk(db(), "UNLOCK TABLES"); });
    });
    watch.start(20);
    archives->refresh_archives();
    // Read before the unlocking below, so a worker left behind would still show as waiting.
    const int stillWaiting = waiting();
    watch.stop();
    NestedWaits::resume();
    execOk(db(), "UNLOCK TABLES");
    ASSERT_TRUE(gaveUp) << "the run never waited on the held table";
    EXPECT_EQ(stillWaiting, 0) << "the worker outlived the run";
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
    // A completion message would have been the second balloon.
    ASSERT_EQ(shown.size(), 1) << "only the question";
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    EXPECT_EQ(rows(), 3);
}

TEST_F(OldMessageArchivesTest, TheViewerGetsStoredOrReadableLinesAndACutArchiveIsReported)
{
    const QString sql = write("v.sql", kTwoLines);
    host.current = "v.sql";
    host.asSql = true;
    archives->btViewClick();
    EXPECT_EQ(host.views, 1);
    EXPECT_TRUE(host.viewedAsSql);
    // The viewer's text has LF line ends and none after the last line, so the two stored lines are
    // joined by a single LF.
    EXPECT_EQ(host.viewed, QString::fromLatin1(kTwoLines).replace("\r\n", "\n").chopped(1));
    EXPECT_EQ(host.decoded, 0);

    host.asSql = false;
    archives->btViewClick();
    EXPECT_FALSE(host.viewedAsSql);
    // Each line is decoded by itself and the results are joined by LF.
    EXPECT_EQ(host.viewed, "R:INSERT INTO\nR:INSERT INTO");
    EXPECT_FALSE(session.processingShown);
    EXPECT_TRUE(host.errors.isEmpty());

    // A zip cut short: what was read is shown, the failure is reported.
    QString error;
    // Zips the same two lines; the path kept from write() is the source.
    ASSERT_TRUE(zipSingleFile(sql, folder + "z.zip", {}, &error)) << error.toStdString();
    QFile zip(folder + "z.zip");
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    // Half the size loses the end of the zip but leaves a beginning that can be read.
    ASSERT_TRUE(zip.resize(zip.size() / 2));
    // Closed before the click, so that the archive code opens the shortened file.
    zip.close();
    host.current = "z.zip";
    archives->btViewClick();
    // The third view is the cut archive: a failed read does not hold back the text that was read.
    EXPECT_EQ(host.views, 3);
    ASSERT_FALSE(host.errors.isEmpty());
    EXPECT_EQ(host.errors[0], "Архив " + folder + "z.zip прочитан не полностью");

    // No selected row, or a file gone: the viewer is not shown.
    host.current.clear();
    archives->btViewClick();
    host.current = "gone.sql";
    archives->btViewClick();
    // Still 3 after both clicks, so neither the empty name nor the missing file reached the
    // viewer.
    EXPECT_EQ(host.views, 3);
}

TEST(OldMessageArchiveList, SizesChangeUnitAbove1024AndStopAtMegabytes)
{
    // The bound belongs to the smaller unit: 1024 stays in the first one, while 1025 / 1024 is
    // written as 1.00 in the second. In the same way 1048576 is still 1024.00 of the second.
    // 2000000 / 1048576 gives 1.91 of the third, the last unit, where numbers simply grow: 5
    // shifted by 30 bits gives 5120.00.
    const struct {
        // 64 bits are needed for the last case, 5368709120, which is beyond a 32-bit integer; its
        // shift is made on a qint64 for the same reason.
        qint64 bytes;
        QString text;
    } cases[] = {
        {0, "0 " + restr(493)},
        {1024, "1024 " + restr(493)},
        {1025, "1.00 " + restr(494)},
        {3000, "2.93 " + restr(494)},
        {1048576, "1024.00 " + restr(494)},
        {2000000, "1.91 " + restr(495)},
        {qint64(5) << 30, "5120.00 " + restr(495)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archiveSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace corvane
