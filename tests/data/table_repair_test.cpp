// repair_tables: every table repaired, a data file left as .TMD by an
// interrupted repair taken back, leftovers of interrupted repairs tidied, the
// local connection freed.
#include "data/table_repair.h"
#include "platform/private_db_server.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs repair_tables against real MyISAM files, which the tests damage or litter by hand in the
// database's folder. The repair gets the server's stop and start as callbacks; recording() wraps
// them so that each call leaves an event, and each start a list of the files present at that
// moment. From these the tests tell which file work was done while the server was down. Other
// tests pass no callbacks, which leaves only the repair over the connection. folderAtStart must be
// set before a repair that restarts the server.
class TableRepairTest : public DatabaseTest {
protected:
    QString tableFolder()
    {
        // The server has to be running for this query, so tests fetch the folder before they stop
        // it. The slash is added only when missing: /x and /x/ both give /x/ plus the database
        // name and a slash.
        QString dir = column(db(), QStringLiteral("select @@datadir")).value(0);
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        return dir + dbName() + QLatin1Char('/');
    }
    // The private server, stopped and started by the repair; each event
    // notes whether the server answered and which table files were there.
    RepairServer recording()
    {
        RepairServer r;
        // The callbacks capture the fixture, so the RepairServer must not outlive the test.
        r.stop = [this](QString* why) {
            const bool ok = server().stop(why);
            events << QStringLiteral("stop");
            return ok;
        };
        r.start = [this](QString* why) {
            // Noted before the server is started, so the snapshot shows the folder as the repair
            // left it. A server that still answers gives a different event text, which fails the
            // comparison of the events.
            events << (PrivateDbServer::answers(socketPath(), 200) ? QStringLiteral("start while running")
                                                                   : QStringLiteral("start"));
            snapshots << QDir(folderAtStart).entryList(QDir::Files);
            return server().start(why);
        };
        return r;
    }
    QStringList events;
    QList<QStringList> snapshots;
    // Kept as a field because the folder cannot be asked from the server inside the start
    // callback, when the server is down.
    QString folderAtStart;

    static void touch(const QString& path)
    {
        QFile f(path);
        // ASSERT_TRUE leaves only this helper: a failure marks the test as failed, but the calling
        // test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    }
};

TEST_F(TableRepairTest, TakesBackTheDataFileRepairsAndTidiesTheFolder)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE gps_coords (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO gps_coords VALUES (1,'a'),(2,'b'),(3,'c')"));
    ASSERT_TRUE(q.exec("CREATE TABLE sgps_coords2 (id INT) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO sgps_coords2 VALUES (7)"));
    // Makes the server write out and close its tables, so that their files can be renamed behind
    // its back.
    ASSERT_TRUE(q.exec("FLUSH TABLES"));
    const QString folder = tableFolder();
    ASSERT_TRUE(QDir(folder).exists()) << folder.toStdString();

    // An interrupted repair left gps_coords' data as .TMD; leftovers lie about.
    ASSERT_TRUE(QFile::rename(folder + "gps_coords.MYD", folder + "gps_coords.TMD"));
    touch(folder + "old.deleted");
    touch(folder + "lost.MYD-1");        // becomes lost.MYD
    touch(folder + "sgps_coords2.MYDcopy");  // sgps_coords2.MYD exists: left as it is
    touch(folder + "note.txt");          // short extension: not touched

    int disconnects = 0;
    folderAtStart = folder;
    const RepairServer files = recording();
    const RepairResult r = repair_tables(db(), dbName(), &files, [&] {
        ++disconnects;
        // A QSqlDatabase copy shares its connection, so closing c closes the one the fixture hands
        // out.
        QSqlDatabase c = db();
        c.close();
    });
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(disconnects, 1);
    // The file work happened with the server down: the data file taken back
    // before the first start, the leftovers gone before the second.
    EXPECT_EQ(events, (QStringList{"stop", "start", "stop", "start"}));
    // An assertion, because the lines below index both snapshots.
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_TRUE(snapshots[0].contains("gps_coords.MYD"));
    EXPECT_FALSE(snapshots[0].contains("gps_coords.TMD"));
    EXPECT_TRUE(snapshots[0].contains("old.deleted"));
    EXPECT_FALSE(snapshots[1].contains("old.deleted"));
    EXPECT_TRUE(snapshots[1].contains("lost.MYD"));
    EXPECT_FALSE(db().isOpen());

    EXPECT_FALSE(QFile::exists(folder + "old.deleted"));
    EXPECT_TRUE(QFile::exists(folder + "lost.MYD"));
    EXPECT_FALSE(QFile::exists(folder + "lost.MYD-1"));
    EXPECT_TRUE(QFile::exists(folder + "sgps_coords2.MYDcopy"));
    EXPECT_TRUE(QFile::exists(folder + "note.txt"));
    EXPECT_FALSE(QFile::exists(folder + "gps_coords.TMD"));
    // Removes the strays the repair rightly left or renamed; MySQL cannot remove a database folder
    // that still holds files foreign to it, such as note.txt.
    QFile::remove(folder + "lost.MYD");
    QFile::remove(folder + "sgps_coords2.MYDcopy");
    QFile::remove(folder + "note.txt");

    // The disconnect callback closed the connection, so it is opened again. The three rows can
    // only come from the data file that had been renamed to .TMD.
    QSqlDatabase again = db();
    ASSERT_TRUE(again.open());
    EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM gps_coords"), QStringList{"3"});
    EXPECT_EQ(column(db(), "SELECT name FROM gps_coords WHERE id=2"), QStringList{"b"});
    EXPECT_EQ(column(db(), "SELECT id FROM sgps_coords2"), QStringList{"7"});
}

TEST_F(TableRepairTest, ATableOfAnotherApplicationKeepsItsBytes)
{
    // A database of a shared server may hold another application's tables.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE ledger (id INT PRIMARY KEY, amount INT, KEY (amount)) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO ledger VALUES (1,10),(2,20),(3,30)"));
    ASSERT_TRUE(q.exec("CREATE TABLE gps_coords (id INT) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("FLUSH TABLES"));
    const QString folder = tableFolder();
    auto bytes = [&folder](const char* file) {
        QFile f(folder + QString::fromLatin1(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    const QByteArray data = bytes("ledger.MYD");
    const QByteArray index = bytes("ledger.MYI");
    // The time of the last change also catches a rewrite that happens to produce the same bytes.
    const QDateTime indexTime = QFileInfo(folder + "ledger.MYI").lastModified();
    int disconnects = 0;
    folderAtStart = folder;
    const RepairServer files = recording();
    // This callback only counts and leaves the connection open. It is still called once, although
    // no file work follows.
    EXPECT_TRUE(repair_tables(db(), dbName(), &files, [&] { ++disconnects; }).ok);
    EXPECT_TRUE(events.isEmpty()) << "nothing to take back or tidy: the server keeps running";
    EXPECT_EQ(bytes("ledger.MYD"), data);
    EXPECT_EQ(bytes("ledger.MYI"), index);
    EXPECT_EQ(QFileInfo(folder + "ledger.MYI").lastModified(), indexTime);
    EXPECT_EQ(disconnects, 1);

    // Letter case does not matter (GPS_OBJECTS). The numbered names need digits up to the end:
    // sgps_coords12 belongs to the program, while sgps_coords without a number and sgps_coords1x
    // do not.
    struct Case {
        const char* table;
        bool own;
    } const cases[] = {{"gps_coords", true},   {"GPS_OBJECTS", true}, {"sgps_coords12", true}, {"tmpgps", true},
                       {"sgps_coords", false}, {"sgps_coords1x", false}, {"ledger", false},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isProgramTable(QString::fromLatin1(c.table)), c.own) << c.table;
}

TEST_F(TableRepairTest, WithoutFileWorkOnlyRepairsAndAClosedConnectionIsOpened)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE t1 (id INT) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("FLUSH TABLES"));
    const QString folder = tableFolder();
    touch(folder + "old.deleted");
    QSqlDatabase c = db();
    // Closes the shared connection, so the repair has to open it itself.
    c.close();

    // A null server means that no file may be touched, so the leftover has to survive even though
    // the tables are repaired.
    EXPECT_TRUE(repair_tables(db(), dbName(), nullptr, nullptr).ok);
    EXPECT_TRUE(QFile::exists(folder + "old.deleted"));  // a server's folder may not be ours
    QFile::remove(folder + "old.deleted");
}

TEST_F(TableRepairTest, AConnectionThatCannotOpenFails)
{
    QSqlDatabase broken = QSqlDatabase::addDatabase("QMYSQL", "repair_broken");
    // No socket exists at this path, so opening fails without any server being involved.
    broken.setConnectOptions("UNIX_SOCKET=/nonexistent/none.sock");
    broken.setDatabaseName("none");
    // Passed so that the empty event list proves the server was not stopped for a connection that
    // never opened.
    const RepairServer files = recording();
    const RepairResult r = repair_tables(broken, "none", &files, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    // Qt wants no live handle on a connection when it is removed, so the variable is reset first.
    broken = QSqlDatabase();
    QSqlDatabase::removeDatabase("repair_broken");
}

TEST_F(TableRepairTest, ATruncatedIndexIsRebuiltAndAFailedRepairNamesItsTable)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE gps_coords (id INT PRIMARY KEY, name VARCHAR(20), KEY (name)) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO gps_coords VALUES (1,'a'),(2,'b'),(3,'c')"));
    ASSERT_TRUE(q.exec("CREATE TABLE bookmarks (id INT) ENGINE=MyISAM"));
    // The query object lives on past the close below, so its statement is finished first.
    q.finish();
    const QString folder = tableFolder();
    QSqlDatabase c = db();
    c.close();
    QString why;
    // The server is stopped before the index is cut, so that it holds no open copy of the file and
    // cannot write over the damage.
    ASSERT_TRUE(server().stop(&why)) << why.toStdString();
    {
        QFile index(folder + "gps_coords.MYI");
        // An empty index file lacks even its header, so the keys have to be rebuilt from the data
        // file and the table definition.
        ASSERT_TRUE(index.resize(0));
    }
    ASSERT_TRUE(server().start(&why)) << why.toStdString();
    ASSERT_TRUE(c.open());

    const RepairResult repaired = repair_tables(db(), dbName(), nullptr, nullptr);
    EXPECT_TRUE(repaired.ok) << repaired.error.toStdString();
    ASSERT_TRUE(c.open());
    EXPECT_EQ(column(db(), "SELECT name FROM gps_coords ORDER BY id"), (QStringList{"a", "b", "c"}));
    // Filters on the keyed column, in addition to the rows read in id order above.
    EXPECT_EQ(column(db(), "SELECT id FROM gps_coords WHERE name = 'b'"), QStringList{"2"});

    // A table whose definition is damaged cannot be repaired.
    c.close();
    ASSERT_TRUE(server().stop(&why)) << why.toStdString();
    {
        QFile frm(folder + "bookmarks.frm");
        ASSERT_TRUE(frm.open(QIODevice::WriteOnly));
        // Opening for writing has already emptied the file, so nothing of the table's structure is
        // left for a repair to work from.
        frm.write("not a table definition");
    }
    ASSERT_TRUE(server().start(&why)) << why.toStdString();
    ASSERT_TRUE(c.open());
    const RepairResult failed = repair_tables(db(), dbName(), nullptr, nullptr);
    EXPECT_FALSE(failed.ok);
    // The failure is a definite one, and the message names the damaged table alone, not
    // gps_coords, which the same run handled.
    EXPECT_FALSE(failed.outcomeUnknown);
    EXPECT_TRUE(failed.error.contains("bookmarks")) << failed.error.toStdString();
    EXPECT_FALSE(failed.error.contains("gps_coords")) << failed.error.toStdString();
    // The definition is unreadable, so the table is taken away file by file instead of by a DROP.
    QFile::remove(folder + "bookmarks.frm");
    QFile::remove(folder + "bookmarks.MYD");
    QFile::remove(folder + "bookmarks.MYI");
}

}  // namespace
}  // namespace corvane::test
