// repair_tables: every table repaired, a data file left as .TMD by an
// interrupted repair taken back, leftovers of interrupted repairs tidied, the
// local connection freed.
#include "data/table_repair.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class TableRepairTest : public DatabaseTest {
protected:
    QString tableFolder()
    {
        QString dir = column(db(), QStringLiteral("select @@datadir")).value(0);
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        return dir + dbName() + QLatin1Char('/');
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    }
};

TEST_F(TableRepairTest, TakesBackTheDataFileRepairsAndTidiesTheFolder)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE t1 (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO t1 VALUES (1,'a'),(2,'b'),(3,'c')"));
    ASSERT_TRUE(q.exec("CREATE TABLE t2 (id INT) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("INSERT INTO t2 VALUES (7)"));
    ASSERT_TRUE(q.exec("FLUSH TABLES"));
    const QString folder = tableFolder();
    ASSERT_TRUE(QDir(folder).exists()) << folder.toStdString();

    // An interrupted repair left t1's data as .TMD; leftovers lie about.
    ASSERT_TRUE(QFile::rename(folder + "t1.MYD", folder + "t1.TMD"));
    touch(folder + "old.deleted");
    touch(folder + "lost.MYD-1");        // becomes lost.MYD
    touch(folder + "t2.MYDcopy");        // t2.MYD exists: left as it is
    touch(folder + "note.txt");          // short extension: not touched

    int disconnects = 0;
    const bool ok = repair_tables(db(), dbName(), true, [&] {
        ++disconnects;
        QSqlDatabase c = db();
        c.close();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(db().isOpen());

    EXPECT_FALSE(QFile::exists(folder + "old.deleted"));
    EXPECT_TRUE(QFile::exists(folder + "lost.MYD"));
    EXPECT_FALSE(QFile::exists(folder + "lost.MYD-1"));
    EXPECT_TRUE(QFile::exists(folder + "t2.MYDcopy"));
    EXPECT_TRUE(QFile::exists(folder + "note.txt"));
    EXPECT_FALSE(QFile::exists(folder + "t1.TMD"));
    QFile::remove(folder + "lost.MYD");
    QFile::remove(folder + "t2.MYDcopy");
    QFile::remove(folder + "note.txt");

    QSqlDatabase again = db();
    ASSERT_TRUE(again.open());
    EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM t1"), QStringList{"3"});
    EXPECT_EQ(column(db(), "SELECT name FROM t1 WHERE id=2"), QStringList{"b"});
    EXPECT_EQ(column(db(), "SELECT id FROM t2"), QStringList{"7"});
}

TEST_F(TableRepairTest, WithoutFileWorkOnlyRepairsAndAClosedConnectionIsOpened)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE t1 (id INT) ENGINE=MyISAM"));
    ASSERT_TRUE(q.exec("FLUSH TABLES"));
    const QString folder = tableFolder();
    touch(folder + "old.deleted");
    QSqlDatabase c = db();
    c.close();

    EXPECT_TRUE(repair_tables(db(), dbName(), false, nullptr));
    EXPECT_TRUE(QFile::exists(folder + "old.deleted"));  // a server's folder may not be ours
    QFile::remove(folder + "old.deleted");
}

TEST_F(TableRepairTest, AConnectionThatCannotOpenFails)
{
    QSqlDatabase broken = QSqlDatabase::addDatabase("QMYSQL", "repair_broken");
    broken.setConnectOptions("UNIX_SOCKET=/nonexistent/none.sock");
    broken.setDatabaseName("none");
    EXPECT_FALSE(repair_tables(broken, "none", true, nullptr));
    broken = QSqlDatabase();
    QSqlDatabase::removeDatabase("repair_broken");
}

}  // namespace
}  // namespace corvane::test
