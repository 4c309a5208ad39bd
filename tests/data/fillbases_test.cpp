// FillBases: only program databases are listed, verdicts come from
// cachebases.txt once they are there, and the file keeps its exact bytes.
#include "data/base_list.h"
#include "data/data_module.h"
#include "data/schema.h"
#include "shell/cp1251.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Tests how databases are judged, from the bare rule up to the module that hands on the list.
// Plain tests cover the verdict on a list of tables and the byte form of the cache. The fixture
// then makes three databases on a test server, one with the full schema and two that just miss the
// rule, and runs fillBases on them with a cache file in a temporary directory. Where seedOthers
// runs first, databases outside the fixture already have a verdict and can't change the result.
// The last test goes through DataModule, its signals and the session flags.
QStringList markers()
{
    return programMarkerTables();
}

TEST(ProgramDatabase, VerdictNeedsTheEightMarkerTablesFirst)
{
    const QStringList m = markers();
    struct Case {
        const char* what;
        QStringList tables;
        bool program;
    };
    // The markers must open the list and further tables may only follow them: eight plus three
    // passes, while a single name in front of them fails. The seven-name case keeps indexes 0 to 5
    // and 7, so just m[6] is missing.
    const Case cases[] = {
        {"exactly the eight", m, true},
        {"eight and more after them", m + QStringList{"schedule", "sgps_coords17", "zz"}, true},
        {"a table sorting before them", QStringList{"a"} + m, false},
        {"seven of eight", QStringList(m.mid(0, 6)) << m[7], false},
        {"one name in another case", QStringList{"Bookmarks"} + m.mid(1), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isProgramDatabase(c.tables), c.program) << c.what;
}

TEST(BaseCacheFile, HasItsExactBytesAndReadsBack)
{
    const QVector<BaseCacheEntry> entries = {
        {QStringLiteral("corvane"), markers() + QStringList{QStringLiteral("schedule")}, true},
        {QStringLiteral("Архив 2009"), {}, false},
    };
    // The first line holds the number of entries, here 2. Each entry follows as name, verdict,
    // number of tables and then the table names, a line for each; the second entry has no tables,
    // so it ends with its 0.
    const QByteArray bytes = baseCacheBytes(entries);
    EXPECT_EQ(bytes, golden(QStringLiteral("cachebases_sample.txt")));
    QVector<BaseCacheEntry> back;
    ASSERT_TRUE(parseBaseCache(bytes, &back));
    EXPECT_EQ(back, entries);
    // Empty input is a valid cache without entries, not an error. The vector still holds the two
    // entries parsed above, so this also shows that the parser clears its output.
    ASSERT_TRUE(parseBaseCache(QByteArray(), &back));
    EXPECT_TRUE(back.isEmpty());
}

TEST(BaseCacheFile, RejectsWhatIsNotACacheFile)
{
    const QByteArray bad[] = {
        "abc\r\n",
        "2\r\ncorvane\r\nTRUE\r\n0\r\n",              // one entry of two
        "1\r\ncorvane\r\nMAYBE\r\n0\r\n",             // not a verdict
        "1\r\ncorvane\r\nTRUE\r\n5\r\nbookmarks\r\n", // fewer tables than announced
        "-1\r\n",
    };
    for (const QByteArray& b : bad) {
        // The output starts with an entry in it, because a rejected file must leave nothing
        // behind: neither old entries nor the readable start of a bad one, such as the valid name
        // and verdict before the missing tables.
        QVector<BaseCacheEntry> out{{QStringLiteral("left over"), {}, true}};
        EXPECT_FALSE(parseBaseCache(b, &out)) << b.constData();
        EXPECT_TRUE(out.isEmpty());
    }
}

// The two databases that fail do so for different reasons: cvfb_alpha has all eight markers behind
// a table named a, and cvfb_seven lacks primitives. gtest makes a new fixture object for each
// test, so each starts with an empty directory of its own and no cache file.
class FillBasesTest : public DatabaseTest {
protected:
    const QStringList names = {QStringLiteral("cvfb_alpha"), QStringLiteral("cvfb_prog"), QStringLiteral("cvfb_seven")};

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so the failure has to be
        // asked for here before db() is used.
        if (HasFatalFailure())
            return;
        for (const QString& n : names) {
            // A database left by an interrupted run would make the CREATE below fail.
            execOk(db(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(n));
            execOk(db(), QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET cp1251").arg(n));
        }
        QSqlDatabase connection = db();
        ASSERT_TRUE(createSchema(connection, QStringLiteral("cvfb_prog")).ok());
        for (const QString& t : QStringList{"a"} + markers())
            execOk(db(), QStringLiteral("CREATE TABLE cvfb_alpha.%1 (id INT)").arg(t));
        for (const QString& t : markers()) {
            if (t != QLatin1String("primitives"))
                execOk(db(), QStringLiteral("CREATE TABLE cvfb_seven.%1 (id INT)").arg(t));
        }
        cachePath = dir.path() + QStringLiteral("/cachebases.txt");
    }

    void TearDown() override
    {
        // gtest calls TearDown even after a fatal failure in SetUp, when some of these databases
        // may not have been made yet; IF EXISTS covers that.
        for (const QString& n : names)
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(n));
        DatabaseTest::TearDown();
    }

    // Every other database of the server, already decided (not a program database).
    QVector<BaseCacheEntry> seedOthers()
    {
        QVector<BaseCacheEntry> seed;
        for (const QString& d : column(db(), QStringLiteral("SHOW DATABASES"))) {
            if (!names.contains(d))
                seed << BaseCacheEntry{d, {}, false};
        }
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which doesn't compile
        // in a function that returns one.
        EXPECT_TRUE(writeBaseCache(cachePath, seed));
        return seed;
    }

    // A file that can't be opened gives the same empty result as an empty file.
    QByteArray cacheBytes() const
    {
        QFile f(cachePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ConnectionParams server() const { return paramsFor(socketPath(), QStringLiteral("corvane")); }

    QTemporaryDir dir;
    QString cachePath;
};

TEST_F(FillBasesTest, ListsOnlyTheProgramDatabaseAndWritesTheCache)
{
    const QVector<BaseCacheEntry> seed = seedOthers();
    const FillBasesResult r = fillBases(server(), cachePath);
    ASSERT_TRUE(r.connected) << r.error.toStdString();
    EXPECT_EQ(r.bases, QStringList{QStringLiteral("cvfb_prog")});
    EXPECT_TRUE(r.notes.isEmpty());

    // The seeded entries as they were, then the three new ones.
    QByteArray seedPart = baseCacheBytes(seed);
    // With four seeded entries the file starts with "4\r\n": the line end is found at 1, so 3
    // bytes go. The new count line then says 7.
    seedPart.remove(0, seedPart.indexOf("\r\n") + 2);  // without the count line
    const QByteArray expected = QByteArray::number(seed.size() + 3) + "\r\n" + seedPart
        + golden(QStringLiteral("cachebases_tail.txt"));
    EXPECT_EQ(cacheBytes(), expected);
}

TEST_F(FillBasesTest, CachedVerdictHoldsUntilTheFileIsDeleted)
{
    seedOthers();
    ASSERT_EQ(fillBases(server(), cachePath).bases, QStringList{QStringLiteral("cvfb_prog")});
    const QByteArray first = cacheBytes();

    // The database no longer meets the rule after this, yet the cached verdict keeps it in the
    // list, and the file doesn't change either.
    execOk(db(), QStringLiteral("DROP TABLE cvfb_prog.races"));
    EXPECT_EQ(fillBases(server(), cachePath).bases, QStringList{QStringLiteral("cvfb_prog")});
    EXPECT_EQ(cacheBytes(), first);

    // Without the file the databases from seedOthers are judged by their tables again too. Some of
    // them may now be listed, so the check is only that cvfb_prog is not.
    QFile::remove(cachePath);
    const FillBasesResult r = fillBases(server(), cachePath);
    EXPECT_FALSE(r.bases.contains(QStringLiteral("cvfb_prog")));
}

// A start that finds only databases the file knows leaves the file alone
// (no synced rewrite); a file in another byte form is rewritten in the
// cache form even when it holds the same verdicts.
TEST_F(FillBasesTest, FileIsRewrittenOnlyWhenItsBytesChange)
{
    seedOthers();
    ASSERT_EQ(fillBases(server(), cachePath).bases, QStringList{QStringLiteral("cvfb_prog")});
    const QByteArray cacheForm = cacheBytes();
    QByteArray lfOnly = cacheForm;
    lfOnly.replace("\r\n", "\n");
    // A rewrite is recognised by the modification time, so the file is dated back far enough that
    // a slow test run can't blur the two cases.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    struct Case {
        const char* what;
        QByteArray file;
        bool rewritten;
    };
    const Case cases[] = {
        {"the bytes it would write", cacheForm, false},
        {"the same verdicts with LF line ends", lfOnly, true},
    };
    for (const Case& c : cases) {
        {
            // The inner block closes the file before fillBases opens it.
            QFile f(cachePath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.file), c.file.size());
            // Bytes still in the buffer would be written at close and set a new modification time
            // over the old one.
            ASSERT_TRUE(f.flush());
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const FillBasesResult r = fillBases(server(), cachePath);
        EXPECT_EQ(r.bases, QStringList{QStringLiteral("cvfb_prog")}) << c.what;
        EXPECT_TRUE(r.notes.isEmpty()) << c.what;
        EXPECT_EQ(cacheBytes(), cacheForm) << c.what;
        // An untouched file is about 259200 s old, a rewritten one a few seconds; the limit of
        // 3600 s lies well between them.
        const qint64 age = QFileInfo(cachePath).lastModified().secsTo(QDateTime::currentDateTimeUtc());
        EXPECT_EQ(age > 3600, !c.rewritten) << c.what << " (modified " << age << " s ago)";
    }
}

TEST_F(FillBasesTest, UserWithoutRightsOnOtherDatabasesStillGetsTheList)
{
    execOk(db(), QStringLiteral("DROP USER IF EXISTS cvfb_user@localhost"));
    execOk(db(), QStringLiteral("CREATE USER cvfb_user@localhost IDENTIFIED BY 'pw'"));
    // The server shows an account only the databases it has rights on, so the others can't be
    // examined here and must not make the listing fail.
    execOk(db(), QStringLiteral("GRANT ALL ON cvfb_prog.* TO cvfb_user@localhost"));
    ConnectionParams p = server();
    p.user = QStringLiteral("cvfb_user");
    p.password = QStringLiteral("pw");
    const FillBasesResult r = fillBases(p, cachePath);
    // The account goes before the assertions, since a failed ASSERT would leave the test and keep
    // the user on the server.
    execOk(db(), QStringLiteral("DROP USER cvfb_user@localhost"));
    ASSERT_TRUE(r.connected) << r.error.toStdString();
    EXPECT_EQ(r.bases, QStringList{QStringLiteral("cvfb_prog")});
}

// At start-up the list is read on the program's own connection, already
// open: no second connection (its handshake) on the way to the login. A
// closed one leaves the listing to a connection of its own.
TEST_F(FillBasesTest, ListsOnAnOpenConnectionOrElseOnItsOwn)
{
    seedOthers();
    ConnectionParams unreachable = server();
    unreachable.socketPath = socketPath() + QStringLiteral(".none");
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("cvfb_closed"));
    struct Case {
        const char* what;
        ConnectionParams params;
        QSqlDatabase open;
        bool connected;
    };
    // Each case makes one source usable at most, so the result tells which was used: in the first
    // only the open connection can answer, in the second only the parameters. With neither, the
    // list is empty and connected is false.
    const Case cases[] = {
        {"open connection, server parameters that reach nothing", unreachable, db(), true},
        {"closed connection, server parameters that work", server(), closed, true},
        {"closed connection, server parameters that reach nothing", unreachable, closed, false},
    };
    for (const Case& c : cases) {
        const FillBasesResult r = fillBases(c.params, cachePath, c.open);
        EXPECT_EQ(r.connected, c.connected) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.bases, c.connected ? QStringList{QStringLiteral("cvfb_prog")} : QStringList()) << c.what;
    }
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("cvfb_closed"));
}

TEST_F(FillBasesTest, CorruptCacheIsRebuilt)
{
    {
        QFile f(cachePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The count promises seven entries, but the file ends inside the first. That entry says
        // FALSE for a database that does qualify, so finding it listed below proves the broken
        // file wasn't believed in part.
        f.write("7\r\ncvfb_prog\r\nFALSE\r\n");
    }
    const FillBasesResult r = fillBases(server(), cachePath);
    EXPECT_TRUE(r.bases.contains(QStringLiteral("cvfb_prog")));
    // The one note reports the unreadable cache; the listing itself still succeeds.
    EXPECT_EQ(r.notes.size(), 1);
    QVector<BaseCacheEntry> entries;
    EXPECT_TRUE(readBaseCache(cachePath, &entries));
    // Nothing was seeded, so the new file also covers the server's other databases; three is the
    // least the fixture guarantees.
    EXPECT_GE(entries.size(), 3);
}

TEST_F(FillBasesTest, UnreachableServerEndsTheProgram)
{
    Settings settings;
    Session session;
    DataModule module(settings, session);
    module.setPrivateSocketPath(socketPath() + QStringLiteral(".none"));
    module.setBaseCachePath(cachePath);
    QStringList warnings;
    int shutdowns = 0;
    // Title and text go into one list, so the comparison below also fails if a second warning is
    // sent.
    QObject::connect(&module, &DataModule::warningToShow,
                     [&](const QString& title, const QString& text) { warnings << title << text; });
    QObject::connect(&module, &DataModule::shutdownNeeded, [&] { ++shutdowns; });

    EXPECT_TRUE(module.FillBases().isEmpty());
    EXPECT_EQ(warnings, (QStringList{QStringLiteral("ВНИМАНИЕ!"),
                                     QStringLiteral("Невозможно подключиться к серверу БД. Проверьте настройки сервера MySQL!")}));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(session.noDatabase);
    EXPECT_TRUE(session.closing);
    // A failed connection must not write a cache, or an empty list would pass for a known state.
    // This check has to come before seedOthers, which creates the file.
    EXPECT_FALSE(QFile::exists(cachePath));

    // Reachable: the list is handed on and nothing ends.
    module.setPrivateSocketPath(socketPath());
    // The module works on this same object, so assigning a new value in place clears both flags
    // for it.
    session = Session();
    QList<QStringList> listed;
    QObject::connect(&module, &DataModule::basesListed, [&](const QStringList& bases) { listed << bases; });
    seedOthers();
    EXPECT_EQ(module.FillBases(), QStringList{QStringLiteral("cvfb_prog")});
    // The outer list has one element per signal, so this also checks that the list was sent
    // exactly once.
    EXPECT_EQ(listed, QList<QStringList>{QStringList{QStringLiteral("cvfb_prog")}});
    EXPECT_FALSE(session.closing);
}

}  // namespace
}  // namespace corvane::test
