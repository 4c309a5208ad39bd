// The administration window in the program as its entry composes it: the
// users are read and stored on workers of their own. With table granted
// held by another seat the window opens at once, says why its list is
// empty and fills once the table is freed; a change waits off the window
// with the status bar's notice and lands when the table is freed. No
// statement of the main connection waits for the table meanwhile.
#include "app/data_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/startup_wiring.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "data/users_window_store.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/lock_waits.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/write_wait_told.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class UsersWindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = QStringLiteral("users%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
        startProgram();
    }
    void TearDown() override
    {
        if (program && !program->shutdown().hasRun())
            program->shutdown().close_tarvisk(false, false);
        startupSteps.reset();
        objects.reset();
        monitor.reset();
        map.reset();
        serviceLogin.reset();
        program.reset();
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }

    void startProgram()
    {
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            asked << m.text;
            return int(MessageBalloon::Ok);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        serviceLogin = std::make_unique<test::FrameOverride>(program->startup());
        serviceLogin->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        map = wireMap(app, *form1, program->startup(), program->shutdown());
        monitor = wireMonitor(app, *form1, *map, *program);
        wireDataModule(app, *monitor, *program);
        objects = wireObjects(app, *form1, *monitor, *program);
        startupSteps = wireStartupSteps(app, *form1, *map, *monitor, *program);

        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
        ASSERT_FALSE(app.session.closing);
        admin = app.window<TfmAdmin>(u"fmAdmin");
        ASSERT_NE(admin, nullptr);
    }

    QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(program->data().db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    qint64 mainConnectionId()
    {
        const QStringList id = column(QStringLiteral("SELECT CONNECTION_ID()"));
        return id.size() == 1 ? id.first().toLongLong() : -1;
    }
    QStringList shownLogins() const
    {
        QStringList out;
        for (int i = 0; i < admin->lbLogins->count(); ++i)
            out << admin->lbLogins->item(i)->text();
        return out;
    }
    UsersWindowStore& store() { return program->usersStore(); }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    test::FakeProgramProcess process;
    App app;
    test::FakePowerOff power;
    TForm1* form1 = nullptr;
    TfmAdmin* admin = nullptr;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> serviceLogin;
    std::unique_ptr<MapWiring> map;
    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> objects;
    std::unique_ptr<StartupStepsWiring> startupSteps;
    QStringList asked;
};

// Opened while another seat holds granted, the window shows at once with
// an empty list and says why; the users come once the table is freed. The
// read waited on a connection of its own, never on the main one.
TEST_F(UsersWindowProgramTest, OpenedBehindAHeldTableTheWindowSaysWhyItIsEmptyAndFillsWhenFreed)
{
    column(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES ('Петров', '1', '')"));
    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    test::TableLock held(program->data().localParams(), QStringLiteral("LOCK TABLES granted WRITE"), 20000);
    ASSERT_TRUE(held.locked());
    test::LockWaitWatch watch(program->data().localParams());
    ASSERT_TRUE(watch.watching());

    admin->show();
    EXPECT_TRUE(held.held()) << "the window opened only once the table was freed";
    EXPECT_FALSE(shownLogins().contains(QStringLiteral("Петров")));
    auto* note = admin->findChild<QLabel*>(QStringLiteral("lbRead"));
    ASSERT_NE(note, nullptr);
    const QString busy = readFailureText(QStringLiteral("Пользователи"), QString(), true);
    ASSERT_TRUE(test::runEventsUntil([&] { return !note->isHidden() && note->text() == busy; }))
        << note->text().toStdString();
    EXPECT_TRUE(held.held());
    EXPECT_EQ(admin->lbLogins->count(), 0);
    EXPECT_TRUE(watch.otherWaitsNow(mainId) || store().listRead().isWaitingForTable());

    held.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return shownLogins().contains(QStringLiteral("Петров")); }));
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(shownLogins(), (QStringList{QStringLiteral("Администратор"), QStringLiteral("Петров")}));
    EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
    admin->hide();
}

// A user added and one changed while another seat holds granted (for
// reading, as a report or a copy of the table does): each
// click comes back at once, the status bar says the write waits on the
// table while the window turns, and the rows land once it is freed; the
// list then shows them. A login already taken is still refused.
TEST_F(UsersWindowProgramTest, ChangesBehindAHeldTableWaitWithTheNoticeAndLandWhenFreed)
{
    auto* notice = form1->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(notice, nullptr);
    column(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES ('Петров', '1', '')"));
    admin->show();
    ASSERT_TRUE(test::runEventsUntil([&] { return !store().reading() && admin->lbLogins->count() == 2; }));
    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    asked.clear();  // the start-up's questions

    struct Case {
        const char* what;
        std::function<void()> run;
        QString stored;  // the query that finds the change
    } cases[] = {
        {"added",
         [&] {
             admin->edLogin->setText(QStringLiteral("Сидоров"));
             admin->edPassword->setText(QStringLiteral("2"));
             admin->btAdd->click();
         },
         QStringLiteral("SELECT login FROM granted WHERE login='Сидоров' AND password='2'")},
        {"changed",
         [&] {
             admin->lbLogins->setCurrentRow(1);
             admin->edPassword->setText(QStringLiteral("3"));
             admin->btApply->click();
         },
         QStringLiteral("SELECT login FROM granted WHERE login='Петров' AND password='3'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A read lock: the login check reads, the row's write waits.
        test::TableLock lock(program->data().localParams(), QStringLiteral("LOCK TABLES granted READ"),
                             testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        test::LockWaitWatch watch(program->data().localParams());
        ASSERT_TRUE(watch.watching());
        ticks = 0;
        c.run();
        ASSERT_NO_FATAL_FAILURE(test::expectWriteWaitTold(notice, QStringLiteral("granted"), lock, ticks));
        EXPECT_EQ(store().pendingWrites(), 1);
        lock.release();
        ASSERT_TRUE(test::runEventsUntil([&] { return store().pendingWrites() == 0; }));
        ASSERT_TRUE(test::runEventsUntil([&] { return notice->isHidden(); }));
        EXPECT_EQ(column(c.stored).size(), 1);
        EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
    }
    EXPECT_EQ(shownLogins(), (QStringList{QStringLiteral("Администратор"), QStringLiteral("Петров"),
                                          QStringLiteral("Сидоров")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();

    // A login another row has is refused on the worker and said.
    admin->lbLogins->setCurrentRow(-1);
    admin->edLogin->setText(QStringLiteral("Петров"));
    admin->btAdd->click();
    ASSERT_TRUE(test::runEventsUntil([&] { return store().pendingWrites() == 0; }));
    EXPECT_EQ(asked, QStringList{QString::fromUtf8(Users::kLoginTakenText)});
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM granted WHERE login='Петров'")).size(), 1);
    admin->hide();
}

}  // namespace CORVANE_TU
}  // namespace corvane
