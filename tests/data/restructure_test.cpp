// restructure_base in data-source mode 6: each object's rows move into its
// own table with their ids; a copy that cannot be completed leaves that
// object's rows where they are.
#include "data/restructure.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "data/wait_indicator.h"
#include "shell/cp1251.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Prepares a runner on the test's connection and a log file in a temporary folder. Tests fill
// gps_objects and gps_coords, run a Restructurer, and compare the tables, its report, the file's
// lines and the lines handed to the callback.
class RestructureTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = {connectionName(), params()};
        runner.setConnections(&connections);
        logPath = dir.path() + QStringLiteral("/restrlog.txt");
    }

    void addObjects(const QList<qint32>& ids)
    {
        // arg() replaces both %1 marks, so id 3 gets the name obj3.
        for (qint32 id : ids)
            execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (%1, 'obj%1')").arg(id));
    }

    // `count` messages of object `obj`, one a minute from 2024-01-01 00:00.
    void addMessages(qint32 obj, int count)
    {
        // All rows go into one INSERT, so their ids follow the order of i.
        QStringList values;
        for (int i = 0; i < count; ++i) {
            // The time is the minute within the day: i = 65 gives 01:05:00. The minute is also the
            // speed and part of contr, so every row differs from its neighbours and a mix-up would
            // show.
            values << QStringLiteral("(%1, '2024-01-01 00:00:00', DATE_ADD('2024-01-01', INTERVAL %2 MINUTE), "
                                     "SEC_TO_TIME(MOD(%2, 1440) * 60), %3, %4, %2, 255, 'cp%2', 'op')")
                          .arg(obj)
                          .arg(i)
                          .arg(55.0 + i * 1e-4, 0, 'f', 6)
                          .arg(59.0 + obj, 0, 'f', 1);
        }
        execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, speed, message, contr, namek) VALUES ")
                         + values.join(QLatin1Char(',')));
    }

    // The file's lines without their ends; an empty list when there is no file.
    QStringList logLines() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = fromCp1251(f.readAll());
        EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
        // Drops the last CR LF, which would otherwise give an extra empty line after the split.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    // Each call makes a new object with a report of its own, while the callback's lines gather in
    // the fixture's list and the file path stays the same.
    Restructurer restructurer() { return Restructurer(runner, [this](const QString& l, bool) { logged << l; }, logPath); }

    test::TestConnections connections;
    SqlRunner runner;
    QTemporaryDir dir;
    QString logPath;
    QStringList logged;
};

TEST_F(RestructureTest, EachObjectsRowsMoveWithTheirIds)
{
    addObjects({3, 11, 40});
    // Object 11 goes in before object 3, so the order of the ids differs from that of the objects,
    // and ids numbered anew would not match.
    addMessages(11, 350);
    addMessages(3, 400);
    addMessages(40, 250);
    // Each object's messages as they must arrive: same ids, date and time joined.
    QMap<qint32, QStringList> expected;
    // Read before the run, since it empties the shared table. The date and time are joined here
    // just as the copy does it.
    for (qint32 id : {3, 11, 40}) {
        expected[id] = rows(db(), QStringLiteral("SELECT id, id_obj, FROM_UNIXTIME(UNIX_TIMESTAMP(date)+TIME_TO_SEC(time)), "
                                                 "lat, lon, speed, message, contr, namek FROM gps_coords "
                                                 "WHERE id_obj = %1 ORDER BY id")
                                      .arg(id));
    }

    Restructurer r = restructurer();
    r.restructure_base();

    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
    for (qint32 id : {3, 11, 40}) {
        EXPECT_EQ(rows(db(), QStringLiteral("SELECT id, id_obj, mtime, lat, lon, speed, message, contr, namek "
                                            "FROM sgps_coords%1 ORDER BY id")
                                 .arg(id)),
                  expected[id])
            << "object " << id;
    }
    // Guards the comparison above: two empty lists would be equal too.
    EXPECT_EQ(expected[3].size(), 400);
    EXPECT_EQ(expected[11].size(), 350);
    EXPECT_EQ(expected[40].size(), 250);
    // ids kept: object 11's rows were inserted first.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT MIN(id) FROM sgps_coords11")), 1051534);
    // 400 + 350 + 250 messages.
    EXPECT_EQ(r.report().rowsMoved, 1000);
    EXPECT_TRUE(r.report().copyFailed.isEmpty());

    const QStringList lines = logLines();
    // A run with nothing to report writes just its start and its stop.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Start: ")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Stop: ")));
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(RestructureTest, FailedCopyKeepsThatObjectsRowsAndSaysSo)
{
    addObjects({1, 2});
    addMessages(1, 20);
    addMessages(2, 30);
    // Object 2's table already holds a different message under one of its ids.
    execOk(db(), perObjectTableStatement(2));
    // The lowest id of object 2, which is then taken by a row with another time. The copy is an
    // INSERT IGNORE, so this message is skipped and the copy stays incomplete.
    const qint64 clash = scalar(db(), QStringLiteral("SELECT MIN(id) FROM gps_coords WHERE id_obj = 2"));
    execOk(db(), QStringLiteral("INSERT INTO sgps_coords2 (id, id_obj, mtime) VALUES (%1, 2, '1999-01-01 00:00:00')").arg(clash));

    Restructurer r = restructurer();
    r.restructure_base();

    EXPECT_EQ(r.report().copyFailed, QList<qint32>{2});
    // All 30 stay, also those whose copy went through: an object's rows leave the shared table
    // only when the copy is complete.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj = 2")), 30);
    // The failure of object 2 does not hold back object 1.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj = 1")), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords1")), 20);
    const QStringList lines = logLines();
    // Start, two lines about object 2, and stop.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Объект 2"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QLatin1String("30"))) << lines[2].toStdString();
    // The two lines about the failure also go to the callback, unlike start and stop.
    EXPECT_EQ(logged.size(), 2);

    // Once the clash is gone the next start moves the rest; rows copied
    // before are recognised, not doubled.
    execOk(db(), QStringLiteral("DELETE FROM sgps_coords2 WHERE mtime = '1999-01-01 00:00:00'"));
    // A new object stands for the next start of the program, with an empty report.
    Restructurer again = restructurer();
    again.restructure_base();
    EXPECT_TRUE(again.report().copyFailed.isEmpty());
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
    // 30 and not more: the rows copied by the failed run are still there under the same ids, and
    // INSERT IGNORE passes over them.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords2")), 30);
}

TEST_F(RestructureTest, EmptySharedTableOnlyCreatesTheMissingTables)
{
    // Object 0 is included to show that a zero id gets its table like any other.
    addObjects({0, 5});
    execOk(db(), perObjectTableStatement(5));
    execOk(db(), QStringLiteral("INSERT INTO sgps_coords5 (id_obj) VALUES (5)"));
    Restructurer r = restructurer();
    r.restructure_base();
    EXPECT_EQ(column(db(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                          "AND TABLE_NAME LIKE 'sgps%' ORDER BY TABLE_NAME")),
              (QStringList{QStringLiteral("sgps_coords0"), QStringLiteral("sgps_coords5")}));
    // The table that already existed keeps its row.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords5")), 1);
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(RestructureTest, RowsOfUnknownObjectsStayInTheSharedTable)
{
    addObjects({1});
    addMessages(1, 5);
    // Object 99 has messages but no row in gps_objects, so no table is made for it.
    addMessages(99, 7);
    Restructurer r = restructurer();
    r.restructure_base();
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj = 99")), 7);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords1")), 5);
    // The rows left behind are counted in the report and add one line to the log between start and
    // stop.
    EXPECT_EQ(r.report().rowsLeft, 7);
    EXPECT_EQ(logLines().size(), 3);
}

TEST(RestructureCopy, BuildsTheTableNameFromTheIntegerOnly)
{
    // The second number is the highest id to copy, itself included. The table name is quoted
    // because the minus of a negative id could not stand in a bare name.
    const QString sql = Restructurer::copyStatement(-5, 100);
    EXPECT_TRUE(sql.startsWith(QLatin1String("INSERT IGNORE INTO `sgps_coords-5` SELECT g.id, g.id_obj, "
                                             "FROM_UNIXTIME(UNIX_TIMESTAMP(g.date)+TIME_TO_SEC(g.time)) AS mtime")))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QLatin1String("WHERE g.id_obj = -5 AND g.id <= 100"))) << sql.toStdString();
}

// Shows the caption of every call in the waiting window.
class CaptionLog : public WaitIndicator {
public:
    void showWait() override {}
    void hideWait() override {}
    void setWaitCaption(const QString& caption) override { captions << caption; }
    QStringList captions;
};

TEST_F(RestructureTest, WaitingWindowNamesEachObjectsCopyByPosition)
{
    addObjects({3, 11, 40});
    addMessages(3, 5);
    addMessages(40, 5);
    CaptionLog window;
    // The window is a local while the runner belongs to the fixture, so the pointer is taken back
    // before the window goes.
    runner.setWaitIndicator(&window);
    restructurer().restructure_base();
    runner.setWaitIndicator(nullptr);
    // One copy per object, also for one without messages, named by its position.
    QStringList copies;
    // Other statements set captions too; the copies are told by their ending.
    for (const QString& c : window.captions)
        if (c.endsWith(QLatin1String(" copy")))
            copies << c;
    EXPECT_EQ(copies, (QStringList{QStringLiteral("Объект 1/3 (3) copy"), QStringLiteral("Объект 2/3 (11) copy"),
                           QStringLiteral("Объект 3/3 (40) copy")}))
        << window.captions.join(QLatin1Char('|')).toStdString();
    // The run leaves the usual caption behind, not that of its last copy.
    EXPECT_EQ(window.captions.last(), defaultWaitCaption());
}

}  // namespace
}  // namespace corvane::test
