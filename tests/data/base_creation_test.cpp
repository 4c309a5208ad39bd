// Making a program database against the private server, with the page and
// the imports faked: a failing start data drops only the database just made,
// failing demonstration rows leave a database in use as it is, a listed
// database is replaced only after Yes, and what a new database is offered
// besides its start data (the settlements script, the map files).
#include "data/base_creation.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/settings_store.h"
#include "tests/data/fake_database_page.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class BaseCreationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        // The counter is static because gtest builds a new fixture for each test. With the process
        // id it keeps names apart between tests and between parallel runs: the first test of
        // process 4711 gets bcnew4711n1 and bcnext4711n1. The second name reuses n without raising
        // it, so it must be made after the first.
        static int n = 0;
        const qint64 pid = QCoreApplication::applicationPid();
        name = QStringLiteral("bcnew%1n%2").arg(pid).arg(++n);
        neighbour = QStringLiteral("bcnext%1n%2").arg(pid).arg(n);
        params.privateServer = true;
        params.socketPath = server->socketPath();
        // The path has to be set before the next call, since writeStartData opens whatever path
        // the store holds.
        store.setStartDataPath(home.filePath(QStringLiteral("startdata.sql")));
        writeStartData(settingsStartDataLines(Settings{}));
        // The working database is the neighbour, so making the new one does not touch a database
        // in use unless a test changes this.
        app.settings.dbName = neighbour;
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            // The link is closed before the reply is returned, so the creation resumes from its
            // question with a connection the server has already dropped.
            if (m.text == idleDuring)
                idledOut = idleOutCreationLink();
            if (m.buttons == BalloonButtons::Ok)
                return int(MessageBalloon::Ok);
            // A question without an entry is answered Yes, so a test that wants a refusal must put
            // No under the exact question text.
            return int(answers.value(m.text, MessageBalloon::Yes));
        });
        answers[restr(1126)] = MessageBalloon::No;  // no demonstration data unless a test wants it
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an assertion in SetUp failed, and the server pointer may
        // then still be null. IF EXISTS is needed because most tests never make the neighbour, and
        // a failed creation leaves no database.
        if (server)
            for (const QString& n : {name, neighbour})
                test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(n));
    }

    void writeStartData(const QStringList& lines)
    {
        // Truncating makes each call replace the whole script, so a test can create a database
        // from good lines and then offer it bad ones. Lines are written in code page 1251 with
        // CRLF endings.
        QFile f(store.startDataPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines)
            f.write(toCp1251(line) + "\r\n");
    }
    // The first value of `sql` on `database`; -1 when it cannot be run.
    int countIn(const QString& database, const QString& sql)
    {
        // The copy leaves the shared params without a database name. Since a database that cannot
        // be opened also gives -1, tests can tell a dropped database from an empty table, which
        // gives 0.
        ConnectionParams p = params;
        p.database = database;
        ScopedConnection c(p, QStringLiteral("base_creation_test"));
        if (!c.isOpen())
            return -1;
        QSqlQuery q(c.db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    QStringList texts(BalloonKind kind) const
    {
        QStringList out;
        for (const BalloonMessage& m : shown)
            if (m.kind == kind)
                out << m.text;
        return out;
    }
    // While a question waits: the server closes the connection the
    // creation holds open, as a short wait_timeout does. True once it is
    // gone from the server.
    bool idleOutCreationLink()
    {
        // The creation's connection is found by its name prefix among those registered with Qt,
        // and the first match decides the result. No match returns false, so a test cannot mistake
        // a missing link for one that idled out.
        for (const QString& n : QSqlDatabase::connectionNames()) {
            if (!n.startsWith(QLatin1String("new_base_contents_")) && !n.startsWith(QLatin1String("create_base_")))
                continue;
            // Passing false stops Qt from reopening the connection here, so the session being
            // timed out is the one the creation really holds.
            QSqlQuery q(QSqlDatabase::database(n, false));
            if (!q.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !q.next())
                return false;
            const qint64 id = q.value(0).toLongLong();
            // The timeout is set for this session alone, and this is the last statement sent on
            // it, so its idle second starts counting here.
            if (!q.exec(QStringLiteral("SET SESSION wait_timeout=1")))
                return false;
            QElapsedTimer t;
            t.start();
            // The process list is read over another connection with no database chosen. Asking on
            // the watched link would reset its idle time and it would never be closed.
            const QString listed = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1").arg(id);
            while (t.elapsed() < testCapMs(kHangCapMs)) {
                if (countIn(QString(), listed) == 0)
                    return true;
                QThread::msleep(50);
            }
            return false;
        }
        return false;
    }
    bool asked(const QString& text) const
    {
        return std::any_of(shown.begin(), shown.end(), [&](const BalloonMessage& m) { return m.text == text; });
    }

    QTemporaryDir home;
    PrivateDbServer* server = nullptr;
    ConnectionParams params;
    QString name;
    QString neighbour;
    App app;
    DataModule data{app.settings, app.session};
    SettingsStore store{app.settings, app.session, app.balloon};
    test::FakeDatabasePage page;
    test::FakeBaseImports imports;
    // Members are built in declaration order, so creation must stay below the five objects it is
    // constructed from.
    BaseCreation creation{app, data, store, page, imports};
    QList<BalloonMessage> shown;
    // Keyed by the full question text as the balloon shows it.
    QHash<QString, int> answers;
    QString idleDuring;     // the question during which the creation's link idles out
    bool idledOut = false;
};

TEST_F(BaseCreationTest, AFailingSettingsRowDropsTheNewDatabaseAndNothingElse)
{
    ASSERT_TRUE(test::execOnServer("CREATE DATABASE " + quoteIdentifier(neighbour)));
    ASSERT_TRUE(test::execOnServer("CREATE TABLE " + quoteIdentifier(neighbour) + ".keep (id INT)"));
    ASSERT_TRUE(test::execOnServer("INSERT INTO " + quoteIdentifier(neighbour) + ".keep VALUES (1)"));
    // The bad row follows valid settings rows, so the script fails although the rest of it is
    // good.
    writeStartData(settingsStartDataLines(Settings{}) << QStringLiteral("INSERT INTO params (no_such_column) VALUES (1);"));

    EXPECT_FALSE(creation.createBase(params, name, false));

    // SELECT 1 needs no table, so -1 here means the database itself cannot be opened, not that a
    // table is missing.
    EXPECT_EQ(countIn(name, "SELECT 1"), -1) << "a database without its settings rows is dropped";
    EXPECT_EQ(countIn(neighbour, "SELECT COUNT(*) FROM keep"), 1);
    const QStringList errors = texts(BalloonKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("База данных %1 не создана: ").arg(name))) << errors[0].toStdString();
    EXPECT_FALSE(asked(restr(1134) + name + '"' + restr(1))) << "no success after a failure";
}

TEST_F(BaseCreationTest, FailingDemonstrationRowsLeaveADatabaseInUseAsItIs)
{
    ASSERT_TRUE(creation.createBase(params, name, false));
    // 364 is the number of params rows that a default Settings produces. Three tests expect it, so
    // a change in the stored settings has to be followed in each of them.
    ASSERT_EQ(countIn(name, "SELECT COUNT(*) FROM params"), 364);
    ASSERT_TRUE(asked(restr(1134) + name + '"' + restr(1)));
    // The script is swapped only after the database was made from good lines, so the failure
    // belongs to the later offer. The messages are cleared below for the same reason: the single
    // error counted must come from that offer.
    writeStartData(settingsStartDataLines(Settings{}) << QStringLiteral("INSERT INTO bookmarks (no_such) VALUES (1);"));
    answers[restr(1126)] = MessageBalloon::Yes;
    shown.clear();

    EXPECT_FALSE(creation.offerStartContents(params, name, true));

    EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM params"), 364) << "the database in use keeps what it has";
    const QStringList errors = texts(BalloonKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Демонстрационные данные в базу %1 не загружены: ").arg(name)))
        << errors[0].toStdString();
}

// A server with a short wait_timeout closes the creation's connection while
// a question waits for the user: the work after the answer goes on, on the
// connection opened anew, with no error.
TEST_F(BaseCreationTest, ALinkClosedForIdlingWhileAQuestionWaitsIsOpenedAgainForTheWorkAfterIt)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("sql")));
    // An empty file is enough: the settlements question is asked only when a script exists, and
    // the fake import takes the place of running it.
    QFile settlements(home.filePath(QStringLiteral("sql/dirsettlements.sql")));
    ASSERT_TRUE(settlements.open(QIODevice::WriteOnly));
    settlements.close();
    writeStartData(settingsStartDataLines(Settings{})
                   << QStringLiteral("INSERT INTO bookmarks (b_name) VALUES ('demo');"));
    answers[restr(1126)] = MessageBalloon::Yes;
    struct Case {
        const char* question;
        int text;
        bool replace;  // the database is made anew over a listed one, else filled
    };
    for (const Case c : {Case{"the demonstration data's", 1126, false}, Case{"the settlements'", 1129, false},
                         Case{"the replacement's", 1123, true}}) {
        SCOPED_TRACE(c.question);
        test::execOnServer("DROP DATABASE IF EXISTS " + quoteIdentifier(name));
        // The preparing creation asks some of the same questions, so the trigger is cleared first
        // and set again only after it. Otherwise the link would be closed during the preparation.
        idleDuring.clear();
        ASSERT_TRUE(creation.createBase(params, name, false));
        // The preparing creation has already loaded the demo row, as its question is answered Yes.
        // Emptying the table makes the later count of 1 prove that the call under test loaded it.
        ASSERT_TRUE(test::execOnServer("DELETE FROM " + quoteIdentifier(name) + ".bookmarks"));
        imports.settlementsLink.clear();
        shown.clear();
        idleDuring = restr(c.text);
        idledOut = false;

        const bool done = c.replace ? creation.createBase(params, name, true)
                                    : creation.offerStartContents(params, name, true);

        // Checked first, because without a closed link the expectations below would pass while
        // proving nothing about reopening.
        ASSERT_TRUE(idledOut) << "the connection was not closed during the question";
        EXPECT_TRUE(done);
        EXPECT_TRUE(texts(BalloonKind::Error).isEmpty()) << texts(BalloonKind::Error).join('\n').toStdString();
        EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM params"), 364);
        EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM bookmarks WHERE b_name='demo'"), 1);
        EXPECT_EQ(imports.settlementsLink.toStdString(), "usable");
    }
}

TEST_F(BaseCreationTest, AListedDatabaseIsReplacedOnlyAfterYes)
{
    ASSERT_TRUE(creation.createBase(params, name, false));
    ASSERT_TRUE(test::execOnServer("INSERT INTO " + quoteIdentifier(name) + ".bookmarks (b_name) VALUES ('kept')"));
    // Making the listed database the working one is what brings the page's timers into play in the
    // checks below.
    app.settings.dbName = name;

    answers[restr(1123)] = MessageBalloon::No;
    EXPECT_FALSE(creation.createBase(params, name, true));
    EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM bookmarks"), 1);
    EXPECT_EQ(page.timersOffCalls, 0) << "nothing stops before the answer";

    answers[restr(1123)] = MessageBalloon::Yes;
    EXPECT_TRUE(creation.createBase(params, name, true));
    // The 'kept' row is the marker: 1 after No shows the old database untouched, 0 after Yes shows
    // a new one. Demonstration data cannot add rows here, since its question is answered No by
    // default.
    EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM bookmarks"), 0) << "made anew";
    EXPECT_EQ(countIn(name, "SELECT COUNT(*) FROM params"), 364);
    EXPECT_EQ(page.timersOffCalls, 1) << "the working database goes: its polling stops";
}

// The page stays alive through the making: an event posted when the panel
// shows or counts a step has run by its next change.
TEST_F(BaseCreationTest, EventsRunAfterEveryChangeOfThePanel)
{
    test::PostedEvents events;
    page.events = &events;
    ASSERT_TRUE(creation.createBase(params, name, false));
    const int changes = int(page.ranAtPanel.size());
    ASSERT_GE(changes, 4) << "shown, a step, hidden, and the start data's panel";
    // Change k must see exactly k events run: 0 at the first, 1 at the second, 2 at the third. If
    // events waited until the end, every change would see 0.
    for (int k = 0; k < changes; ++k)
        EXPECT_EQ(page.ranAtPanel[k], k) << "change " << k;
    EXPECT_EQ(events.ran, changes);
}

TEST_F(BaseCreationTest, TheSettlementsScriptOfTheDataRootWinsOverTheShippedOne)
{
    ASSERT_TRUE(test::execOnServer("CREATE DATABASE " + quoteIdentifier(name)));
    const QString shipped = home.filePath(QStringLiteral("shipped.sql"));
    const QString own = home.filePath(QStringLiteral("sql/dirsettlements.sql"));
    struct Case {
        const char* what;
        bool ownFile;
        bool shippedFile;
        int answer;
        bool questionExpected;
        QString imported;
    };
    // Both files present shows which one wins. The last case keeps the answer Yes, so the absent
    // question can only come from the absent scripts.
    const Case cases[] = {
        {"the data root's file", true, true, MessageBalloon::Yes, true, own},
        {"the shipped one", false, true, MessageBalloon::Yes, true, shipped},
        {"declined", true, true, MessageBalloon::No, true, QString()},
        {"no script at all", false, false, MessageBalloon::Yes, false, QString()},
    };
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("sql")));
    for (const Case& c : cases) {
        // Files of the previous case are removed first; a failed removal of a missing file does
        // not matter.
        QFile::remove(own);
        QFile::remove(shipped);
        for (const auto& [path, wanted] : {std::pair{own, c.ownFile}, std::pair{shipped, c.shippedFile}})
            if (wanted) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        // The shipped path is given even when no file is there, so the last case also shows that a
        // path alone does not raise the question.
        imports.settlements = shipped;
        imports.settlementsImported.clear();
        answers[restr(1129)] = c.answer;
        shown.clear();
        EXPECT_TRUE(creation.offerStartContents(params, name, true)) << c.what;
        EXPECT_EQ(asked(restr(1129)), c.questionExpected) << c.what;
        EXPECT_EQ(imports.settlementsImported, c.imported.isEmpty() ? QString() : name + '|' + c.imported) << c.what;
    }
}

TEST_F(BaseCreationTest, AMapFileThatFailsIsToldAndTheNextOnesStillGoIn)
{
    ASSERT_TRUE(test::execOnServer("CREATE DATABASE " + quoteIdentifier(name)));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("cards")));
    // Created out of order and with a text file among them, so the expected a, b, c proves both
    // the sorting and the filtering.
    for (const char* file : {"c.kvq", "a.kvq", "b.kvq", "notes.txt"}) {
        QFile f(home.filePath(QStringLiteral("cards/") + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString a = home.filePath("cards/a.kvq"), b = home.filePath("cards/b.kvq"), c = home.filePath("cards/c.kvq");
    imports.ticked = {a, b, c};
    MapFileImport unread;
    unread.error = QStringLiteral("не тот формат");
    MapFileImport broken;
    // The read flag selects the message: without it the file is reported as not read, with it as
    // an interrupted import with its counts. The counts 1, 2 and 3 differ so that swapped numbers
    // would show.
    broken.read = true;
    broken.error = QStringLiteral("нет связи");
    broken.groups = 1;
    broken.primitives = 2;
    broken.vertices = 3;
    // c.kvq has no outcome of its own and stands for the import that succeeds after two failures.
    imports.outcomes = {{QStringLiteral("a.kvq"), unread}, {QStringLiteral("b.kvq"), broken}};

    // Failed map files are warnings and do not turn the result into a failure.
    EXPECT_TRUE(creation.offerStartContents(params, name, true));

    EXPECT_EQ(imports.offered, (QStringList{"a.kvq", "b.kvq", "c.kvq"})) << "the map files, by name";
    EXPECT_EQ(imports.imported, (QStringList{"a.kvq", "b.kvq", "c.kvq"}));
    EXPECT_EQ(texts(BalloonKind::Warning),
              (QStringList{QStringLiteral("Файл карт %1 не прочитан: не тот формат").arg(a),
                           QStringLiteral("Импорт карт из %1 прерван: нет связи. Записано групп: 1, примитивов: 2, "
                                          "вершин: 3.")
                               .arg(b)}));
    QStringList log;
    for (int i = 0; i < app.statusLog.lineCount(); ++i)
        log << app.statusLog.line(i);
    // A successful import is looked for in the status log, while the two failures are balloons.
    EXPECT_TRUE(log.contains(QStringLiteral("Карты из c.kvq загружены в базу %1").arg(name))) << log.join('\n').toStdString();
}

}  // namespace CORVANE_TU
}  // namespace corvane
