// The whole start-up and shutdown of the program as ./run performs them,
// against the private server: a fresh data root gets its database and
// reaches the main window, the login dialog decides, a second copy on the
// same data root ends without touching anything, and closing saves and
// ends the run.
#include "app/program.h"
#include "app/startup.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_wiring.h"
#include "platform/appdir.h"
#include "platform/instance_lock.h"
#include "platform/private_db_server.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tfmautorize.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/app/program_run.h"
#include "platform/hand_over.h"
#include "platform/quit_server.h"
#include "tests/support/russian_at_end.h"
#include "tests/support/test_caps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// The built-in administrator's login switch; the login is the
// administrator's name in the language of the moment ("Администратор" in
// Russian).
QString adminSwitch()
{
    // The name is looked up on each call, so take the switch right before start(). trimmed() keeps
    // blanks around the stored text out of the login.
    return QStringLiteral("-u") + restr(kAdminNameText).trimmed();
}

// Gives each test a data root and a database name of its own on the private server. SetUp writes
// only the connection file; the database itself is made by the program's first run. A test then
// builds a ProgramRun, sets its command line and calls start(), in that order, because the
// switches are read during the first pass. Checks after closing open a separate connection, since
// the program's own is closed by then.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Must come before the first appDir() call. ProgramRun's constructor also builds its log
        // path from it, so a run made earlier would write into another folder.
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        // The process id together with a counter gives names such as prog4711_1 and prog4711_2, so
        // neither the tests of one process nor two test processes on the same server meet in one
        // database.
        static int n = 0;
        dbName = QStringLiteral("prog%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        // This file is how the program learns the database name. The program opens the same
        // params.cip at start-up and writes it again when it saves.
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, so server may still be null. IF
        // EXISTS covers a test that ended before its run had created the database.
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
    }

    // Runs on the program's own connection, so the run must be connected. A failed query or an
    // empty result gives -1, which can't be mistaken for a real count of 0 and fails the
    // greater-than-zero checks as well.
    int count(ProgramRun& run, const QString& sql)
    {
        QSqlQuery q(run.program->data().db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    QTemporaryDir home;
    // Borrowed from test::privateServer; the fixture never deletes it.
    PrivateDbServer* server = nullptr;
    QString dbName;
};

// Follows one run from an empty folder to its end: create the database, log in, show the main
// window, refresh, close, and read the saved values back. The steps build on each other, so a
// later check means little once an earlier one has failed.
TEST_F(ProgramTest, AFreshDataRootGetsItsDatabaseAndReachesTheMainWindow)
{
    ProgramRun run(server);
    // A bare -p stands for the empty password, which the administrator of a new database has, so
    // the login dialog doesn't come up.
    run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
    start(run);

    EXPECT_FALSE(run.app.session.closing);
    EXPECT_EQ(run.app.session.curUserIndex, 0);
    EXPECT_FALSE(run.app.session.startupPending);
    EXPECT_FALSE(run.app.session.busy);
    ASSERT_TRUE(run.program->data().isConnected());
    EXPECT_EQ(run.program->data().db().databaseName(), dbName);
    EXPECT_EQ(count(run, QStringLiteral("SELECT COUNT(*) FROM params")), 364);
    // DATABASE() limits the count to the schema this connection uses; other databases on the same
    // server don't add to it.
    EXPECT_EQ(count(run, QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE()")),
              21);
    EXPECT_TRUE(run.app.mainWindow()->isVisible());
    EXPECT_TRUE(run.logLines().join('\n').contains(QStringLiteral("База данных ") + dbName + QStringLiteral(" создана")));
    EXPECT_TRUE(QFileInfo::exists(appDir() + QStringLiteral("sql/startdata.sql")));
    auto* form1 = run.app.window<TForm1>(u"Form1");
    EXPECT_TRUE(ui(form1).status->panelText(StatusPanel::TimeZone).contains(QStringLiteral(" (GMT")));
    // Start-up reaches these timers through the LampsPart that ProgramRun hands it, whose
    // startTimers passes the call on to lamps.
    EXPECT_TRUE(run.lamps->tmTracking()->isActive());
    EXPECT_TRUE(run.lamps->tmLamps()->isActive());
    EXPECT_EQ(run.servicePrompts, 1);  // no service login yet in data source 0
    EXPECT_EQ(run.process.ended, 0);
    // The new database's two offers (the demonstration data, the settlements
    // directory) and the service-login notice: no question about lost settings.
    ASSERT_EQ(run.shown.size(), 3);
    // The balloon hook records messages in the order they appear and answers Yes to whatever isn't
    // a plain OK notice. Both offers are therefore accepted, and the settlements counted below are
    // there because of the second Yes.
    EXPECT_EQ(run.shown[0].text, restr(1126));
    EXPECT_EQ(run.shown[1].text, restr(1129));
    EXPECT_TRUE(run.shown[2].text.startsWith(QStringLiteral("Не настроены параметры авторизации")));
    EXPECT_GT(count(run, QStringLiteral("SELECT COUNT(*) FROM sdir_settlements")), 0);

    // The refresh pass after the options dialog keeps the user and the link.
    run.program->startup().FormShow(false);
    EXPECT_EQ(run.app.session.curUserIndex, 0);
    EXPECT_TRUE(run.program->data().isConnected());

    // Closing: asked, saved, disconnected, ended once.
    run.app.settings.masterPassword = QStringLiteral("saved at exit");
    // The closing question is a balloon too, so the hook's Yes lets the close go through within
    // this call.
    EXPECT_TRUE(run.program->shutdown().FormCloseQuery());
    EXPECT_EQ(run.shown.last().text, QStringLiteral("Закрыть программу?"));
    EXPECT_EQ(run.process.ended, 1);
    EXPECT_FALSE(run.program->data().isConnected());
    EXPECT_TRUE(server->isAnswering());  // a server the run did not start is left running

    // What was saved reads back.
    Settings loaded;
    // The run has disconnected, so the check uses a connection of its own. The password was
    // changed in memory only, so finding it here proves that closing wrote it to the database.
    ConnectionParams p;
    p.socketPath = server->socketPath();
    p.database = dbName;
    ScopedConnection c(p, QStringLiteral("program_test"));
    ASSERT_TRUE(c.isOpen());
    ASSERT_TRUE(loadSettingsRows(c.db(), loaded));
    EXPECT_EQ(loaded.masterPassword, QStringLiteral("saved at exit"));
    QFile cip(appDir() + QStringLiteral("params.cip"));
    ASSERT_TRUE(cip.open(QIODevice::ReadOnly));
    const ParamsRead read = parseParamsFile(cip.readAll(), defaultConnectionValues(false));
    EXPECT_EQ(read.values.name, dbName);
    // The last user is stored as the index in text form: curUserIndex 0 becomes "0".
    EXPECT_EQ(read.values.lastUser, QStringLiteral("0"));
}

// The switches carry a wrong password, so start() stays inside the modal login dialog until
// someone answers it. The timer does that from the dialog's own event loop: first a wrong
// password, then the empty one that fits.
TEST_F(ProgramTest, TheLoginDialogDecidesWhenTheSwitchesDoNotMatch)
{
    ProgramRun run(server);
    run.app.session.commandLine = {adminSwitch(), QStringLiteral("-pwrong")};
    int wrongTries = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Null until the dialog is up, and the cast also passes over a modal window of another
        // type, so early ticks do nothing.
        auto* dialog = qobject_cast<TfmAutorize*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (wrongTries == 0) {
            // Raised before the click, so a tick that arrives while the click is still being
            // handled goes on to the right password instead of entering the wrong one again.
            ++wrongTries;
            dialog->edPassword->setText(QStringLiteral("wrong"));
            dialog->btOK->click();  // "Неверный пароль!", the dialog stays
            return;
        }
        dialog->edPassword->setText(QString());
        dialog->btOK->click();
    });
    answer.start();
    start(run);
    answer.stop();

    EXPECT_EQ(wrongTries, 1);
    EXPECT_EQ(run.app.session.curUserIndex, 0);
    EXPECT_FALSE(run.app.session.closing);
    // The password message comes first in the record: the login is decided before the offers for a
    // new database, which take places 0 and 1 when the switches match.
    ASSERT_GE(run.shown.size(), 1);
    EXPECT_EQ(run.shown[0].title, QStringLiteral("Ощибка!"));
    EXPECT_EQ(run.shown[0].text, QStringLiteral("Неверный пароль!"));
    run.program->shutdown().close_tarvisk(false, false);
}

TEST_F(ProgramTest, ACancelledLoginEndsWithoutSavingAnything)
{
    ProgramRun run(server);
    // The settings as they stand while the dialog is up (the upgrade of a new
    // database has saved them once by then); the cancel must not save again.
    QByteArray cipBefore;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TfmAutorize*>(QApplication::activeModalWidget())) {
            // Read before the cancel is clicked. After the click the file could already hold
            // whatever the ending run had written, and the comparison would prove nothing.
            QFile f(appDir() + QStringLiteral("params.cip"));
            if (f.open(QIODevice::ReadOnly))
                cipBefore = f.readAll();
            dialog->btCancel->click();
        }
    });
    answer.start();
    start(run);
    answer.stop();
    // A cancelled login sets closing, which also ends the wait in start() without the first pass
    // having to finish.
    EXPECT_TRUE(run.app.session.closing);
    EXPECT_TRUE(run.app.session.noDatabase);
    EXPECT_EQ(run.process.ended, 1);
    EXPECT_FALSE(run.app.mainWindow()->isVisible());
    // Empty would mean that the dialog never appeared or the file could not be read. Without this
    // check, two empty contents would compare equal.
    ASSERT_FALSE(cipBefore.isEmpty());
    QFile f(appDir() + QStringLiteral("params.cip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), cipBefore);
}

// Both copies live in this one process and share the data root. The first holds the instance lock,
// so the second must stop at its warning, before login and database work, and leave the file, the
// table and the lock as they were.
TEST_F(ProgramTest, ASecondCopyOnTheSameDataRootWarnsAndTouchesNothing)
{
    ProgramRun first(server);
    first.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
    start(first);
    ASSERT_FALSE(first.app.session.closing);
    ASSERT_TRUE(first.program->instanceLock().isLocked());

    QFile cip(appDir() + QStringLiteral("params.cip"));
    ASSERT_TRUE(cip.open(QIODevice::ReadOnly));
    const QByteArray cipBefore = cip.readAll();
    // Closed so that the same QFile can be opened again below; open() fails on a file that is
    // already open.
    cip.close();
    QSqlQuery mark(first.program->data().db());
    // Plants a value that the program would not write by itself. If it is still there once the
    // second copy has ended, that copy has not saved its settings over it.
    ASSERT_TRUE(mark.exec(QStringLiteral("UPDATE params SET data = 'marker' WHERE id = 364")));

    {
        auto second = std::make_unique<ProgramRun>(server);
        second->app.session.commandLine = first.app.session.commandLine;
        start(*second);
        EXPECT_EQ(second->process.ended, 1);
        EXPECT_TRUE(second->app.session.noDatabase);
        // Exactly one message means that the second copy got no further than the warning: no
        // offers and no closing question.
        ASSERT_EQ(second->shown.size(), 1);
        EXPECT_EQ(second->shown[0].text,
                  QStringLiteral("Уже запущена одна копия программы. Нажмите \"ОК\" для выхода..."));
        EXPECT_EQ(second->app.session.curUserIndex, -1);
        ASSERT_TRUE(cip.open(QIODevice::ReadOnly));
        EXPECT_EQ(cip.readAll(), cipBefore);
        cip.close();
        // The end of the second copy must not release the lock that the first one still holds.
        EXPECT_TRUE(first.program->instanceLock().isLocked());

        // The stored settings are untouched. (Both runs share this process's
        // connection names here, so the check uses a connection of its own.)
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = dbName;
        ScopedConnection c(p, QStringLiteral("program_test"));
        QSqlQuery q(c.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM params WHERE data = 'marker'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        // The first copy still closes in the normal way after the second has come and gone.
        EXPECT_TRUE(first.program->shutdown().FormCloseQuery());
        EXPECT_EQ(first.process.ended, 1);
    }
}

// Two runs on one database: the administrator's run adds three objects and a user who is given two
// of them, then that user logs in. The first run is closed and destroyed before the second starts,
// so the second works from stored data.
TEST_F(ProgramTest, AUserSeesAndSavesOnlyHisObjects)
{
    {
        ProgramRun run(server);
        run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        QSqlQuery q(run.program->data().db());
        for (int id : {5, 6, 7})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (%1, 'o%1')").arg(id)));
        Rights r = allRights();
        // The rights name 7 before 5, while the checks below expect 5 before 7: the loaded list
        // doesn't follow the order in which the rights were given. Object 6 is the one he must not
        // see.
        ASSERT_EQ(run.app.users.addUser(QStringLiteral("disp"), QStringLiteral("pw"), r, {7, 5}), UserEdit::Done);
        run.program->shutdown().close_tarvisk(false, false);
    }
    ProgramRun run(server);
    run.app.session.commandLine = {QStringLiteral("-udisp"), QStringLiteral("-ppw")};
    start(run);
    ASSERT_FALSE(run.app.session.closing);
    EXPECT_EQ(run.app.session.curUserIndex, 1);
    ASSERT_EQ(run.program->objects().size(), 2);
    EXPECT_EQ(run.program->objects().allObjects[0].obj.id_obj, 5);
    EXPECT_EQ(run.program->objects().allObjects[1].obj.id_obj, 7);
    auto* admin = run.app.window<TfmAdmin>(u"fmAdmin");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->lbObjects->topLevelItemCount(), 2);

    // Closing stores the state of his objects and of no other.
    EXPECT_TRUE(run.program->shutdown().FormCloseQuery());
    ConnectionParams p;
    p.socketPath = server->socketPath();
    p.database = dbName;
    ScopedConnection c(p, QStringLiteral("program_test"));
    QSqlQuery q(c.db());
    // The inserts above set only id_obj and name, so a filled status comes from saving. Object 6
    // showing up here would mean that closing had written beyond the user's own objects.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id_obj FROM gps_objects WHERE status IS NOT NULL AND "
                                      "LENGTH(status) > 0 ORDER BY id_obj")));
    QList<int> saved;
    while (q.next())
        saved << q.value(0).toInt();
    EXPECT_EQ(saved, (QList<int>{5, 7}));
}

// A run in English ends; the next run on the data root speaks English from
// its first log line on (the server's start, before the settings that hold
// the language are read).
TEST(ProgramOwnServer, AnEnglishRunIsFollowedByARunInEnglishFromItsFirstLine)
{
    // No fixture here: with a null server passed to ProgramRun, the program starts its own server
    // under this folder.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    ConnectionValues v = defaultConnectionValues(false);
    ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v));
    Language& language = Language::instance();
    language.start(home.path());
    // The language belongs to the whole process, and other tests compare Russian texts. Declared
    // before both runs, this object is destroyed after them.
    const RussianAtEnd russian;
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    {
        ProgramRun run(nullptr);
        run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        ASSERT_FALSE(run.logLines().isEmpty());
        EXPECT_TRUE(run.logLines().first().contains(cyrillic)) << run.logLines().first().toStdString();
        // The user switches to English in the options.
        run.app.settings.language = 1;
        language.setlanguage(1);
        run.program->shutdown().close_tarvisk(true, false);
    }
    // Puts the process back to Russian, so the English of the second run can only come from what
    // the first run left in the data root. Otherwise the check would pass on the language still in
    // memory.
    language.setlanguage(0);
    {
        ProgramRun run(nullptr);
        run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        const QStringList lines = run.logLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), "Starting the database server");
        EXPECT_TRUE(lines.join('\n').contains("Logged in: ")) << lines.join('\n').toStdString();
        EXPECT_EQ(language.currentIndex(), 1);
        run.program->shutdown().close_tarvisk(true, false);
    }
}

// A run with the private server under the data root, as ./run does it: the
// server starts with the first run, stops cleanly at the end, and the next
// run finds every table sound.
TEST(ProgramOwnServer, ClosingStopsTheServerAndTheNextRunFindsSoundTables)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    ConnectionValues v = defaultConnectionValues(false);
    ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v));
    // Used to make short-lived PrivateDbServer objects that look at the server from outside the
    // program, by its processes and by whether it answers.
    const QString dataDir = appDir() + QStringLiteral("mysql/data");

    {
        ProgramRun run(nullptr);
        run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        ASSERT_TRUE(run.program->ownsPrivateServer());
        EXPECT_FALSE(PrivateDbServer(dataDir).serverPids().isEmpty());
        QSqlQuery q(run.program->data().db());
        // Written behind the program's back, straight into the user table. The next run must count
        // it as a second user, which shows that the row survived the stop of the server.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO granted (login, password) VALUES ('kept', 'p')")));
        run.program->shutdown().close_tarvisk(true, false);
        EXPECT_EQ(run.process.ended, 1);
        // Checked while the run object still exists, so it is close_tarvisk that has stopped the
        // server, not a destructor.
        EXPECT_TRUE(PrivateDbServer(dataDir).serverPids().isEmpty());
        EXPECT_FALSE(PrivateDbServer(dataDir).isAnswering());
    }
    {
        ProgramRun run(nullptr);
        run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        // The log line about a created database must be absent: the second run has to take over
        // the existing one.
        EXPECT_FALSE(run.logLines().join('\n').contains(QStringLiteral("создана")));
        EXPECT_EQ(run.app.users.count(), 2);  // the administrator and "kept"
        QSqlQuery q(run.program->data().db());
        for (const QString& table : schemaTableNames()) {
            ASSERT_TRUE(q.exec(QStringLiteral("CHECK TABLE ") + table)) << table.toStdString();
            QString status;
            // CHECK TABLE may return several rows per table, with the message text in column 3 and
            // the verdict in the last row. The loop keeps the last one; no rows at all leave an
            // empty text, which fails the comparison.
            while (q.next())
                status = q.value(3).toString();
            EXPECT_EQ(status, QStringLiteral("OK")) << table.toStdString();
        }
        run.program->shutdown().close_tarvisk(true, false);
        EXPECT_TRUE(PrivateDbServer(dataDir).serverPids().isEmpty());
    }
    // The server's own log is read only after the second stop, so its messages about starting on
    // the existing tables are included.
    QFile err(appDir() + QStringLiteral("mysql/mariadbd.err"));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QByteArray log = err.readAll();
    EXPECT_FALSE(log.contains("crashed")) << log.toStdString();
    EXPECT_FALSE(log.contains("recover")) << log.toStdString();
}

// Plays the updater against a running program: it finds the program through the hand-over file,
// asks it to quit through the socket, and expects a full close with saving but without a question.
TEST_F(ProgramTest, TheRunningProgramHandsOverToTheUpdaterAndClosesInOrderOnQuit)
{
    ProgramRun run(server);
    run.app.session.commandLine = {adminSwitch(), QStringLiteral("-p")};
    start(run);
    ASSERT_TRUE(run.program->instanceLock().isLocked());
    HandOver h;
    ASSERT_TRUE(HandOver::read(HandOver::filePath(appDir()), &h));
    EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
    // Both sides go through absolutePath() so that a trailing slash doesn't make equal folders
    // differ.
    EXPECT_EQ(QDir(h.dataRoot).absolutePath(), QDir(appDir()).absolutePath());

    run.app.settings.masterPassword = QStringLiteral("saved on quit");
    const qsizetype shownBefore = run.shown.size();
    // -1 means no reply yet, 0 a failed request and 1 an accepted one. It is atomic because the
    // updater thread writes it while this thread polls it.
    std::atomic<int> answered{-1};
    // sendQuit waits for its reply, and the program can answer only while this thread handles
    // events, so the request has to come from another thread. Leave no fatal assertion between
    // here and join(): destroying a thread that is still joinable ends the process.
    std::thread updater([&] { answered = QuitServer::sendQuit(HandOver::quitSocketName(appDir()), 5000) ? 1 : 0; });
    QElapsedTimer clock;
    clock.start();
    // Waits for both the reply and the process end, as either may come first. The cap turns a hang
    // into a failed check.
    while ((answered < 0 || run.process.ended == 0) && clock.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    updater.join();
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(run.process.ended, 1);
    EXPECT_EQ(run.shown.size(), shownBefore);  // no question
    EXPECT_FALSE(run.program->data().isConnected());

    ConnectionParams p;
    p.socketPath = server->socketPath();
    p.database = dbName;
    Settings loaded;
    ScopedConnection c(p, QStringLiteral("program_test"));
    ASSERT_TRUE(c.isOpen());
    ASSERT_TRUE(loadSettingsRows(c.db(), loaded));
    EXPECT_EQ(loaded.masterPassword, QStringLiteral("saved on quit"));
}

}  // namespace
}  // namespace corvane
