// The objects directory in the program as its entry composes it: the
// objects button opens it; an object added there reaches the database, the
// loaded objects and the objects tree; renumbering and deleting it there
// change all three, on a real first pass against a private database.
#include "analysis/windows/tfmpointsfuel.h"
#include "app/data_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/startup_wiring.h"
#include "data/data_module.h"
#include "data/main_link.h"
#include "data/object_store.h"
#include "data/objects.h"
#include "data/objects_reloader.h"
#include "data/sql_names.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/objects_tree.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "data/device_settings.h"
#include "intake/windows/tfmuniprog.h"
#include "platform/appdir.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/directory_store_wait.h"
#include "tests/support/fake_startup.h"
#include "tests/support/lock_waits.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace corvane {
namespace CORVANE_TU {

class ObjectsDirectoryProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = QStringLiteral("objdir%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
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
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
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
    }

    // The program started with one group and in it object 3, "Старый",
    // loaded and in the objects tree.
    void startWithObjectThree()
    {
        startProgram();
        ASSERT_FALSE(HasFatalFailure());
        exec(QStringLiteral("INSERT INTO sgroups_objects (name) VALUES ('Основная')"));
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, gos_number) VALUES (3, 1, 'Старый', 'С1')"));
        program->refresh_all_objects();
        objects->refresh_objects();
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(program->data().db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // The server's id of the main connection (the one the main thread uses).
    qint64 mainConnectionId()
    {
        const QStringList id = column(QStringLiteral("SELECT CONNECTION_ID()"));
        return id.size() == 1 ? id.first().toLongLong() : -1;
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

    // The directory's store and the objects reloads that follow its changes
    // have answered (a reload's answer may ask the store again).
    bool allAnswered(ObjectDirectoryStore& store)
    {
        ObjectsReloader& reloader = program->objectsReloader();
        for (;;) {
            if (!test::settled(store))
                return false;
            if (!reloader.busy())
                return true;
            if (!waitForSignal(&reloader, &ObjectsReloader::ended, [&reloader] { return !reloader.busy(); }, testCapMs(kHangCapMs)))
                return false;
        }
    }

    // Runs `act` once `dialog` is the modal window (its own loop runs).
    static void whenModal(QDialog* dialog, std::function<void()> act)
    {
        auto* poll = new QTimer(dialog);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, act] {
            if (QApplication::activeModalWidget() != dialog)
                return;
            poll->stop();
            poll->deleteLater();
            act();
        });
        poll->start();
    }

    // Clicks the objects button; `inside` runs while the directory is shown.
    void withDirectory(const std::function<void(TfmSprObj&)>& inside)
    {
        TfmSprObj* directory = app.forms.fmSprObj.data();
        ASSERT_NE(directory, nullptr);
        bool ran = false;
        whenModal(directory, [&] {
            ran = true;
            EXPECT_TRUE(directory->isVisible());
            inside(*directory);
            // What the directory asked of its store has been answered.
            EXPECT_TRUE(allAnswered(directory->store()));
            directory->TeButton1->click();
        });
        auto* button = form1->findChild<QToolButton*>(QStringLiteral("btObjects"));
        ASSERT_NE(button, nullptr);
        button->setEnabled(true);
        button->click();
        // A change answered after the window closed reloads the objects too.
        EXPECT_TRUE(allAnswered(directory->store()));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(directory->isVisible());
    }

    // Runs `fill` on the properties dialog once it is shown by `open`.
    void withProperties(const std::function<void()>& open, const std::function<void(TfmAddObject&)>& fill)
    {
        TfmAddObject* p = app.forms.fmAddObject.data();
        ASSERT_NE(p, nullptr);
        whenModal(p, [&] {
            // The groups are read when the dialog is prepared.
            EXPECT_TRUE(test::settled(p->store()));
            fill(*p);
        });
        open();
    }

    QStringList treeTexts()
    {
        QStringList out;
        QStandardItemModel* m = objects->tree()->treeModel();
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                if (i.data(ObjectsTree::kPositionRole).toInt() >= 0)
                    out << i.data().toString();
                walk(i);
            }
        };
        walk(QModelIndex());
        return out;
    }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    test::FakeProgramProcess process;
    App app;
    test::FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> serviceLogin;
    std::unique_ptr<MapWiring> map;
    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> objects;
    std::unique_ptr<StartupStepsWiring> startupSteps;
    QStringList asked;
};

TEST_F(ObjectsDirectoryProgramTest, AddRenumberAndDeleteThroughTheObjectsButton)
{
    startWithObjectThree();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(program->objects().size(), 1);

    // Adding.
    withDirectory([&](TfmSprObj& d) {
        EXPECT_EQ(d.model().rowCount(), 1);
        withProperties([&] { d.TeButton26->click(); },
                       [&](TfmAddObject& p) {
                           EXPECT_TRUE(p.isVisible());
                           p.cbGroups->setCurrentIndex(0);
                           p.edid_obj->setText(QStringLiteral("12"));
                           p.edName->setText(QStringLiteral("Новый"));
                           p.edGos_Number->setText(QStringLiteral("Н12"));
                           p.TeButton1->click();
                       });
        EXPECT_TRUE(allAnswered(d.store()));
        EXPECT_EQ(d.model().rowCount(), 2);
    });
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=12")), QStringList{QStringLiteral("Новый")});
    EXPECT_EQ(program->objects().size(), 2);
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("12: Новый"))) << treeTexts().join(u',').toStdString();

    // Renumbering 12 to 15, with a message of 12.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message) VALUES (12, '2024-05-01', '10:00:00', 255)"));
    withDirectory([&](TfmSprObj& d) {
        d.selectRow(d.model().rowOf(12));
        withProperties([&] { d.TeButton201->click(); },
                       [&](TfmAddObject& p) {
                           EXPECT_EQ(p.edName->text(), QStringLiteral("Новый"));
                           p.edid_obj->setText(QStringLiteral("15"));
                           p.TeButton1->click();
                       });
    });
    EXPECT_EQ(column(QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id_obj")),
              (QStringList{QStringLiteral("3"), QStringLiteral("15")}));
    EXPECT_EQ(column(QStringLiteral("SELECT id_obj FROM gps_coords")), QStringList{QStringLiteral("15")});
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("15: Новый")));

    // Deleting the ticked object after Yes.
    withDirectory([&](TfmSprObj& d) {
        d.model().setData(d.model().index(d.model().rowOf(15), 0), Qt::Checked, Qt::CheckStateRole);
        d.TeButton181->click();
    });
    EXPECT_EQ(column(QStringLiteral("SELECT id_obj FROM gps_objects")), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(column(QStringLiteral("SELECT id_obj FROM gps_coords")).isEmpty());
    EXPECT_EQ(program->objects().size(), 1);
    EXPECT_EQ(treeTexts(), QStringList{QStringLiteral("3: Старый")});
    EXPECT_TRUE(asked.contains(QString::fromUtf8(TfmSprObj::kDeleteQuestion).arg(1))) << asked.join(u'\n').toStdString();
}

// Closed while a deletion runs: its answer still reaches the loaded
// objects and the objects tree of the main window.
TEST_F(ObjectsDirectoryProgramTest, ADeletionAnsweredAfterTheDirectoryClosedStillReachesTheTree)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    exec(QStringLiteral("INSERT INTO sgroups_objects (name) VALUES ('Основная')"));
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, gos_number) "
                        "VALUES (3, 1, 'Старый', 'С1'), (4, 1, 'Лишний', 'Л1')"));
    program->refresh_all_objects();
    objects->refresh_objects();
    ASSERT_EQ(program->objects().size(), 2);
    withDirectory([&](TfmSprObj& d) {
        d.model().setData(d.model().index(d.model().rowOf(4), 0), Qt::Checked, Qt::CheckStateRole);
        d.TeButton181->click();
        ASSERT_TRUE(d.store().busy());
        d.TeButton1->click();  // closed before the answer
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(column(QStringLiteral("SELECT id_obj FROM gps_objects")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(program->objects().size(), 1);
    EXPECT_EQ(treeTexts(), QStringList{QStringLiteral("3: Старый")});
}

// Which windows Qt holds blocked by a modal one (it tells each window as
// the state changes, also as it is shown).
class BlockedWindows : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            blocked.insert(o);
        else if (e->type() == QEvent::WindowUnblocked)
            blocked.remove(o);
        return false;
    }
    QSet<QObject*> blocked;
};

// The fuel-sensor messages opened from the properties dialog, which runs
// modally over the directory, stay beside it and take input; they go when
// the dialog closes.
TEST_F(ObjectsDirectoryProgramTest, TheFuelMessagesOpenedFromThePropertiesDialogAreUsableBesideIt)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    TfmPointsFuel* list = app.forms.fmPointsFuel.data();
    ASSERT_NE(list, nullptr);
    BlockedWindows watch;
    qApp->installEventFilter(&watch);
    bool checked = false;
    withDirectory([&](TfmSprObj& d) {
        withProperties([&] { d.TeButton26->click(); },
                       [&](TfmAddObject& p) {
                           ASSERT_EQ(QApplication::activeModalWidget(), &p);
                           p.btPoints->click();
                           EXPECT_TRUE(list->isVisible());
                           EXPECT_TRUE(list->isEnabled());
                           ASSERT_NE(list->windowHandle(), nullptr);
                           EXPECT_FALSE(watch.blocked.contains(list->windowHandle()))
                               << "the list opened behind the modal dialog, blocked";
                           EXPECT_FALSE(watch.blocked.contains(p.windowHandle()));
                           checked = true;
                           p.TeButton2->click();
                       });
    });
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ObjectsDirectoryProgramTest, ANumberInUseKeepsTheAddDialogOpenAndEnterAppliesTheCorrection)
{
    startWithObjectThree();
    ASSERT_FALSE(HasFatalFailure());

    bool stayedOpen = false;
    withDirectory([&](TfmSprObj& d) {
        withProperties([&] { d.TeButton26->click(); },
                       [&](TfmAddObject& p) {
                           p.cbGroups->setCurrentIndex(0);
                           p.edid_obj->setText(QStringLiteral("3"));
                           p.edName->setText(QStringLiteral("Новый"));
                           p.edGos_Number->setText(QStringLiteral("Н12"));
                           p.edDigIn3->setText(QStringLiteral("Дверь"));
                           p.TeButton1->click();
                           EXPECT_TRUE(test::settled(d.store()));  // the number check
                           QCoreApplication::processEvents();
                           stayedOpen = p.isVisible();
                           EXPECT_TRUE(TfmAddObject::isMarked(p.edid_obj));
                           EXPECT_EQ(p.edName->text(), QStringLiteral("Новый"));
                           EXPECT_EQ(p.edDigIn3->text(), QStringLiteral("Дверь"));
                           EXPECT_EQ(p.cbGroups->currentIndex(), 0);
                           if (!stayedOpen)
                               return;
                           p.edid_obj->setText(QStringLiteral("13"));
                           p.edid_obj->setFocus();
                           QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                           QApplication::sendEvent(p.edid_obj, &press);
                           QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                           QApplication::sendEvent(p.edid_obj, &release);
                       });
    });
    EXPECT_TRUE(stayedOpen) << "the dialog closed on a number in use";
    EXPECT_EQ(asked.count(QString::fromUtf8(ObjectStore::kNumberTakenText)), 1) << asked.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=3")), QStringList{QStringLiteral("Старый")});
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=13")), QStringList{QStringLiteral("Новый")});
    EXPECT_EQ(program->objects().size(), 2);
    const int at = program->objects().ind_from_id_obj(13);
    ASSERT_TRUE(program->objects().valid(at));
    EXPECT_EQ(program->objects().allObjects[size_t(at)].obj.input_names[2], QStringLiteral("Дверь"));
}

TEST_F(ObjectsDirectoryProgramTest, ADirectoryTableHeldByAnotherSeatKeepsTheDialogOpenWithTheMessageAndStoresNothing)
{
    startWithObjectThree();
    ASSERT_FALSE(HasFatalFailure());

    bool stayedOpen = false;
    qint64 answeredMs = -1;
    bool answeredWhileHeld = false;
    withDirectory([&](TfmSprObj& d) {
        withProperties([&] { d.TeButton26->click(); },
                       [&](TfmAddObject& p) {
                           p.cbGroups->setCurrentIndex(0);
                           p.edid_obj->setText(QStringLiteral("12"));
                           p.edName->setText(QStringLiteral("Новый"));
                           p.edGos_Number->setText(QStringLiteral("Н12"));
                           {
                               // Another seat (or a maintenance job) holds the table.
                               test::TableLock held(program->data().localParams(),
                                                    QStringLiteral("LOCK TABLES gps_objects WRITE"));
                               ASSERT_TRUE(held.locked());
                               QElapsedTimer t;
                               t.start();
                               p.TeButton1->click();
                               EXPECT_TRUE(test::settled(d.store()));  // the number check
                               answeredMs = t.elapsed();
                               answeredWhileHeld = held.held();
                               QCoreApplication::processEvents();
                               stayedOpen = p.isVisible();
                               EXPECT_EQ(p.edName->text(), QStringLiteral("Новый"));
                           }
                           // Once the table is free the same Apply stores the object.
                           if (stayedOpen)
                               p.TeButton1->click();
                       });
    });
    EXPECT_TRUE(stayedOpen) << "the dialog closed while the table was held";
    EXPECT_GE(answeredMs, 0);
    // It gave up at the lock bound, not when the table was let go.
    EXPECT_TRUE(answeredWhileHeld);
    EXPECT_EQ(asked.count(lockedTableText()), 1) << asked.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=12")), QStringList{QStringLiteral("Новый")});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM gps_objects")), QStringList{QStringLiteral("2")});
}

// Before the properties dialog opens for an edit, the objects' states are
// written: on the state writer's worker, so a gps_objects held by another
// seat neither holds the dialog back nor loses the states, which land once
// the table is freed.
TEST_F(ObjectsDirectoryProgramTest, EditingBehindAHeldObjectsTableOpensTheDialogAtOnceAndTheStatesLandWhenFreed)
{
    startWithObjectThree();
    ASSERT_FALSE(HasFatalFailure());
    const QString statusSql = QStringLiteral("SELECT HEX(status) FROM gps_objects WHERE id_obj=3");
    const QStringList before = column(statusSql);
    program->objects().allObjects[0].last.lat = 55.75;

    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    bool opened = false;
    bool openedWhileTheWriteWaited = false;
    bool mainWaited = true;
    withDirectory([&](TfmSprObj& d) {
        d.selectRow(d.model().rowOf(3));
        EXPECT_TRUE(test::settled(d.store()));
        test::TableLock held(program->data().localParams(), QStringLiteral("LOCK TABLES gps_objects WRITE"), 20000);
        ASSERT_TRUE(held.locked());
        test::LockWaitWatch watch(program->data().localParams());
        ASSERT_TRUE(watch.watching());
        withProperties([&] { d.TeButton201->click(); },
                       [&](TfmAddObject& p) {
                           opened = true;
                           // The dialog is open while the states' write waits
                           // for the table on a connection of its own (a wait
                           // on the main one would have held the dialog back).
                           EXPECT_TRUE(test::runEventsUntil([&] { return watch.otherWaitsNow(mainId) || !held.held(); }));
                           openedWhileTheWriteWaited = watch.otherWaitsNow(mainId) && held.held();
                           EXPECT_EQ(p.edName->text(), QStringLiteral("Старый"));
                           p.TeButton2->click();
                       });
        mainWaited = watch.sawWaiting(mainId);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(openedWhileTheWriteWaited) << "the dialog opened only once the table was freed, or no write waited for it";
    EXPECT_FALSE(mainWaited) << "the main connection waited for the held table";
    EXPECT_TRUE(test::runEventsUntil([&] { return column(statusSql) != before; }))
        << "the states were not written after the table was freed";
}

// The objects are read again after a change on a worker of their own: with
// gps_objects held by another seat the window goes on, and the new list
// comes once the table is freed (on the main connection the read gave up
// after the lock bound and kept the old list).
TEST_F(ObjectsDirectoryProgramTest, AReloadBehindAHeldObjectsTableLeavesTheWindowFreeAndLandsWhenFreed)
{
    startWithObjectThree();
    ASSERT_FALSE(HasFatalFailure());
    // Added by another seat: the reload brings it.
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, gos_number) VALUES (9, 1, 'Чужой', 'Ч9')"));
    ObjectsReloader& reloader = program->objectsReloader();
    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    bool heldWhileReloading = false;
    int ranWhileTheReadWaited = 0;
    bool mainWaited = true;
    withDirectory([&](TfmSprObj& d) {
        d.selectRow(d.model().rowOf(3));
        EXPECT_TRUE(test::settled(d.store()));
        test::TableLock held(program->data().localParams(), QStringLiteral("LOCK TABLES gps_objects WRITE"), 20000);
        ASSERT_TRUE(held.locked());
        test::LockWaitWatch watch(program->data().localParams());
        ASSERT_TRUE(watch.watching());
        // The change itself gives up after the lock bound; its answer asks
        // for the reload all the same.
        d.chSync->click();
        EXPECT_TRUE(test::settled(d.store()));
        heldWhileReloading = reloader.busy();
        // The window's events run while the read waits for the table on the
        // reloader's connection. The window lasts twice the main
        // connection's lock bound: a read there would have given up.
        test::PostedEvents events;
        const QDeadlineTimer window(2 * kMainLockWaitSeconds * 1000);
        while (!window.hasExpired()) {
            const int ran = events.ranThenPost();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (events.ran > ran && reloader.busy() && held.held() && watch.otherWaitsNow(mainId))
                ++ranWhileTheReadWaited;
        }
        mainWaited = watch.sawWaiting(mainId);
        EXPECT_TRUE(reloader.busy());
        EXPECT_EQ(program->objects().size(), 1);
        held.release();
        EXPECT_TRUE(allAnswered(d.store()));
        EXPECT_EQ(d.model().rowCount(), 2);
    });
    EXPECT_TRUE(heldWhileReloading);
    EXPECT_GT(ranWhileTheReadWaited, 0) << "no event ran while the read waited for the table";
    // No statement of the main thread waited for the table meanwhile.
    EXPECT_FALSE(mainWaited) << "the main connection waited for the held table";
    EXPECT_EQ(program->objects().size(), 2);
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("3: Старый"), QStringLiteral("9: Чужой")}));
}

TEST_F(ObjectsDirectoryProgramTest, TheProgrammerButtonOpensTheWindowOnTheSelectedObjectFoundById)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    exec(QStringLiteral("INSERT INTO sgroups_objects (name) VALUES ('Основная')"));
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, type) VALUES (3, 1, 'Первый', 1)"));
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, type) VALUES (9, 1, 'Прибор', 1)"));
    program->refresh_all_objects();
    objects->refresh_objects();
    TfmUniprog* programmer = app.forms.fmUniprog.data();
    ASSERT_NE(programmer, nullptr);
    const QString file = home.filePath(QStringLiteral("device.blb"));
    bool shown = false;
    withDirectory([&](TfmSprObj& d) {
        d.selectRow(d.model().rowOf(9));
        whenModal(programmer, [&] {
            shown = true;
            EXPECT_EQ(programmer->objectId(), 9);
            EXPECT_EQ(programmer->fresh.edits.value(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("9"));
            programmer->fresh.edits.value(QStringLiteral("AdvEdit11"))->setText(QStringLiteral("1234"));
            programmer->askFileName = [&](bool) { return file; };
            programmer->AdvGlowButton2Click();
            // The file follows once the store has answered.
            EXPECT_TRUE(test::runEventsUntil([&] { return !programmer->waiting(); }));
            programmer->askFileName = nullptr;
            programmer->TeButton2->click();
        });
        d.btProg->setEnabled(true);
        d.btProg->click();
    });
    EXPECT_TRUE(shown);
    // The settings went to the row of object 9 and to the file; object 3 is untouched.
    QSqlQuery q(program->data().db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id_obj, hard FROM gps_objects ORDER BY id_obj")));
    QMap<int, QByteArray> hard;
    while (q.next())
        hard[q.value(0).toInt()] = q.value(1).toByteArray();
    EXPECT_EQ(hard.value(3), create_hard_file(defaultHard(3)));  // as the load stored it
    hrd stored;
    ASSERT_EQ(load_hard_blb(hard.value(9), stored), 9);
    EXPECT_EQ(stored.block[8] | (stored.block[9] << 8), 1234);
    hrd inFile;
    EXPECT_EQ(load_hard_file(file, inFile), 9);
    EXPECT_EQ(inFile, stored);
}

}  // namespace
}  // namespace corvane
