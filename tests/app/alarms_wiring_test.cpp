// The alarm list in the whole program as its entry wires it, on a real
// database: a refresh through the monitor seam (as the tracking timer and
// the data sources call it) fills the panel and pins it, a click on the
// row acknowledges it under the logged-in user's login, and the status
// board shows the object's pending alarm.
#include "app/alarms_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "monitor/windows/alarm_panel.h"
#include "monitor/windows/tfmstatobjects.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/local_time.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class AlarmsWholeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = QStringLiteral("alm%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();

        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.balloon.setTestHook([](const BalloonMessage& m) {
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.runningCopies = [] { return 1; };
        o.endProcess = [] {};
        wired = std::make_unique<WiredProgram>(app, *form1, o);
        login = std::make_unique<test::FrameOverride>(wired->program().startup());
        login->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        while (app.session.startupPending && !app.session.closing && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
    }
    void TearDown() override
    {
        if (wired) {
            if (!wired->program().shutdown().hasRun())
                wired->program().shutdown().close_tarvisk(true, false);
            login.reset();
            wired.reset();
        }
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }
    QSqlDatabase db() { return wired->program().data().db(); }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    App app;
    test::FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<WiredProgram> wired;
    std::unique_ptr<test::FrameOverride> login;
};

TEST_F(AlarmsWholeProgram, AnArrivingAlarmIsListedPinnedAndAcknowledged)
{
    app.session.busy = false;
    app.settings.useAlarms = true;
    all_obj o;
    o.obj.id_obj = 12;
    o.obj.active = true;
    o.obj.nosat_seconds = 86400;
    o.last.message = 255;
    o.last.setMoment(localToStored(Now(), app.session.tzOffset, app.settings.seasonalTime));
    wired->program().objects().allObjects.clear();
    wired->program().objects().insert(o);

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, kvit) "
                                      "VALUES (12, CURDATE(), '01:00:00', 91, 0)")))
        << q.lastError().text().toStdString();
    const qint64 id = q.lastInsertId().toLongLong();

    app.seams.monitor.refresh_alarm();  // as the tracking timer's reload does
    AlarmPanel* panel = wired->alarms().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->lvAlarm->model()->rowCount(), 1);
    EXPECT_EQ(panel->lvAlarm->model()->index(0, 0).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(panel->lvAlarm->model()->index(0, 2).data().toString(), QStringLiteral("Нажата тревожная кнопка"));
    EXPECT_EQ(panel->lbAlarm->text(), QStringLiteral("Всего сообщений:1Неквитировано:1"));
    QWidget& pa = form1->alarmsPanel();
    EXPECT_TRUE(form1->isPanelOpen(&pa));
    EXPECT_TRUE(form1->isPanelPinned(&pa));
    EXPECT_EQ(wired->program().objects().allObjects[0].alarm_open, 1);

    // The board shows the pending alarm's background.
    TfmStatObjects* board = app.forms.fmStatObjects.data();
    ASSERT_NE(board, nullptr);
    board->refresh_stats();
    EXPECT_EQ(wired->alarms().board().cell(0).background, 1);

    panel->lvAlarm->selectRow(0);
    panel->AdvGlowButton22->click();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT kvit, namek FROM gps_coords WHERE id=%1").arg(id)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), app.users.user(app.session.curUserIndex).login);
    EXPECT_EQ(panel->lbAlarm->text(), QStringLiteral("Всего сообщений:1Неквитировано:0"));
}

}  // namespace
}  // namespace corvane
