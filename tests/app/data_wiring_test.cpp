// The remote service database in the running program: the automatic-tracking
// button in data-source modes 0 and 4 connects through the data module; a
// remote database that cannot be reached gives the message, releases the
// button and leaves tracking off, and a successful connection stops the
// link animation of the map. The waiting window of the SQL runner animates
// the main window's globe pictures.
#include "app/creation_table.h"
#include "app/data_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "app/startup.h"
#include "data/data_module.h"
#include "data/sql_runner.h"
#include "data/windows/tfmready.h"
#include "monitor/windows/lamp_pictures.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/main_window_controls.h"

#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// A loopback port on which nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port, and closing the probe leaves that number without a
    // listener, so a connection attempt there is refused. If the probe cannot listen, port 1 is
    // used instead.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Wires the parts by hand in the order they depend on each other: the windows, the program, the
// map, then the monitor, which takes both. The data module is wired last, with the monitor and the
// program.
class DataWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        app.statusLog.setLogFilePath(home.filePath(QStringLiteral("log.txt")));
        // Records the message and answers Ok, which lets tests count messages without anyone to
        // press a button.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            balloons << m;
            return int(MessageBalloon::Ok);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        ProgramOptions o;
        // The options hold plain pointers to fixture members, so both fakes have to outlive the
        // program; TearDown() resets it while they still exist.
        o.powerOff = &power;
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        map = std::make_unique<MapWiring>(app, *form1, home.path() + QLatin1Char('/'));
        monitor = wireMonitor(app, *form1, *map, *program);
        wireDataModule(app, *monitor, *program);
        app.session.busy = false;

        Settings& s = app.settings;
        s.dataSource = 0;
        s.pingBeforeConnect = false;
        s.remoteDbHost = QStringLiteral("127.0.0.1");
        s.remoteDbUser = QStringLiteral("gps_user_root");
        s.remoteDbPassword = QStringLiteral("bwlq");
        s.remoteDbName = QStringLiteral("gps_data");
    }

    void TearDown() override
    {
        // Taken down in the reverse of the building order, since the monitor was built from the
        // map and the program. Doing it here, not in the destructors, also keeps balloons alive
        // for the message hook: declared last, it would be destroyed first.
        monitor.reset();
        map.reset();
        program.reset();
    }

    QTemporaryDir home;
    test::FakeProgramProcess process;
    App app;
    test::FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<Program> program;
    std::unique_ptr<MapWiring> map;
    std::unique_ptr<MonitorWiring> monitor;
    QList<BalloonMessage> balloons;
};

TEST_F(DataWiringTest, UnreachableRemoteDatabaseReleasesTrackingWithTheMessage)
{
    struct Case {
        const char* name;
        quint8 mode;
        QString port;
    };
    const QList<Case> cases = {
        {"mode 0, nothing listens", 0, QString::number(closedPort())},
        {"mode 4, nothing listens", 4, QString::number(closedPort())},
        {"mode 0, port not a number", 0, QStringLiteral("33o6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloons.clear();
        app.settings.dataSource = c.mode;
        app.settings.remoteDbPort = c.port;
        // Cleared for each case, or a failure left by the one before would satisfy the check
        // below.
        monitor->sources.link.linkFailed = false;

        // A click checks the button only if it is checkable. Without this, isChecked() would be
        // false from the start and the release check below would prove nothing.
        ui(form1).btAutoTracking->setCheckable(true);
        ui(form1).btAutoTracking->click();

        EXPECT_TRUE(monitor->sources.link.linkFailed);
        EXPECT_FALSE(monitor->sources.link.sourceConnected);
        EXPECT_FALSE(app.session.autoTracking);
        EXPECT_FALSE(ui(form1).btAutoTracking->isChecked());
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].title, QStringLiteral("ВНИМАНИЕ!"));
        EXPECT_EQ(balloons[0].text,
                  QStringLiteral("Невозможно подключиться к удаленной базе данных. Проверьте настройки "
                                 "подключения к базе!"));
        EXPECT_FALSE(program->data().remoteDb().isOpen());
    }
}

TEST_F(DataWiringTest, AConnectionStopsTheLinkAnimationAndAnUnansweredPingTriesNone)
{
    // The link-failure lamp blinks; the connection puts it out at once.
    LampState& lamp = monitor->lamps.lamps.state();
    lamp.linkAnimOn = true;
    lamp.linkBlinkCount = 7;
    // Emitting the signal by hand stands for a successful connection, so no database server is
    // needed.
    emit program->data().remoteConnected();
    EXPECT_FALSE(lamp.linkAnimOn);
    EXPECT_EQ(lamp.linkBlinkCount, 0);
    int stops = 0;
    QObject counter;
    // Connected after the emit above, so stops counts only connections that follow it and must
    // stay 0. The context object counter ends this connection when the test returns.
    QObject::connect(&program->data(), &DataModule::remoteConnected, &counter, [&stops] { ++stops; });

    // With the ping asked for and no answer, no connection is tried.
    QStringList pinged;
    program->data().hooks().ping = [&pinged](const QString& host) {
        pinged << host;
        return false;
    };
    app.settings.pingBeforeConnect = true;
    app.settings.remoteDbHost = QStringLiteral("remote.example");
    app.settings.remoteDbPort = QStringLiteral("3306");
    ui(form1).btAutoTracking->setCheckable(true);
    ui(form1).btAutoTracking->click();
    EXPECT_EQ(pinged, QStringList{QStringLiteral("remote.example")});
    EXPECT_TRUE(monitor->sources.link.linkFailed);
    EXPECT_FALSE(ui(form1).btAutoTracking->isChecked());
    EXPECT_EQ(balloons.size(), 1);
    EXPECT_EQ(stops, 0);
}

TEST_F(DataWiringTest, WaitingWindowTurnsTheGlobePicturesWhileAStatementRuns)
{
    auto* ready = app.window<TfmReady>(u"fmReady");
    ASSERT_NE(ready, nullptr);
    auto* picture = ready->findChild<QLabel*>(QStringLiteral("imGlobus"));
    auto* timer = ready->findChild<QTimer*>(QStringLiteral("tmGlobus"));
    ASSERT_TRUE(picture && timer);
    // Both pictures are converted to one format so that the comparison is of pixels, not of how
    // each image is stored.
    const auto shown = [picture] { return picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    const auto globe = [](int i) { return LampPictures::instance().globe(i).convertToFormat(QImage::Format_ARGB32); };

    ready->showWait();
    // Two null images compare equal, so without this check missing pictures could pass the next
    // line.
    ASSERT_FALSE(globe(0).isNull());
    EXPECT_EQ(shown(), globe(0)) << "the waiting window shows no picture";
    QList<int> seen;
    for (int tick = 0; tick < 7; ++tick) {
        // Fires the timeout by hand, so the steps need no waiting.
        QMetaObject::invokeMethod(timer, "timeout");
        const QImage now = shown();
        // Stays -1 when the window shows none of the six pictures, which then fails the sequence
        // check.
        int which = -1;
        for (int i = 0; i < 6; ++i)
            if (now == globe(i))
                which = i;
        seen << which;
    }
    // Picture 0 is up before the first tick, so seven ticks give 1 to 5, wrap to 0 and reach 1
    // again.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_NE(globe(0), globe(1));
    ready->hideWait();
}

}  // namespace
}  // namespace corvane
