// The language over the whole program as its entry composes it: the windows,
// the Program with its start-up, every wiring, a real first pass against a
// private database. After a switch to English no window shows a Russian
// text but the data it holds; back in Russian the texts return.
#include "app/bookmarks_wiring.h"
#include "app/data_wiring.h"
#include "app/language_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/startup_wiring.h"
#include "map/zoom_control.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/startup_sequence.h"
#include "shell/users.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/app/russian_texts_shown.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

class LanguageWholeProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = QStringLiteral("lang%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        Language::instance().setlanguage(0);
        if (program && !program->shutdown().hasRun())
            program->shutdown().close_tarvisk(false, false);
        language.reset();
        startupSteps.reset();
        bookmarks.reset();
        objects.reset();
        monitor.reset();
        map.reset();
        serviceLogin.reset();
        program.reset();
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
    }

    // What the program entry does, up to the first pass of the main window.
    void startProgram()
    {
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.balloon.setTestHook([](const BalloonMessage& m) {
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        Language::instance().start();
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
        bookmarks = wireBookmarks(app, *form1, *map, *monitor, program->data());
        startupSteps = wireStartupSteps(app, *form1, *map, *monitor, *program);
        language = wireLanguage(app, monitor.get());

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

    QStringList russianLeft() const
    {
        // Every top-level widget, registered with the language or not.
        QStringList out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu*>(w) || w->parentWidget() == nullptr)
                out += test::russianTextsShown(w);
        return out;
    }

    QTemporaryDir home;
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
    std::unique_ptr<BookmarksWiring> bookmarks;
    std::unique_ptr<StartupStepsWiring> startupSteps;
    std::unique_ptr<LanguageWiring> language;
};

TEST_F(LanguageWholeProgramTest, AfterStartUpEnglishReachesEveryWindowAndRussianComesBack)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    auto* pager = form1->findChild<QTabWidget*>(QStringLiteral("MainPager"));
    ASSERT_NE(pager, nullptr);
    const QString russianTab = pager->tabText(0);
    // Every dock panel open but the last, which opens after the switch.
    const test::MainWindowControls c(form1);
    const std::vector<QWidget*> panels{c.paBookMarks, c.paLaidRoutes, c.paGlue, c.paGPS,     c.paRaces,
                                       c.paGrObjects, c.paAlarm,      c.paReports, c.paSchedule};
    for (QWidget* p : panels)
        form1->setPanelOpen(p, p != panels.back());
    QTabWidget* tabs = c.panels;
    ASSERT_EQ(tabs->count(), 8);
    const QString russianPanelTab = tabs->tabText(0);
    const QSize view(800, 600);
    ASSERT_TRUE(map->zoom.scaleTexts(view).vertical.startsWith(QString::fromUtf8("В:")));
    // The scan sees the program's captions: in Russian there are hundreds.
    EXPECT_GT(russianLeft().size(), 500);

    // As the options dialog switches: the language, then refresh_sgs.
    Language& lang = Language::instance();
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    QCoreApplication::processEvents();
    form1->setPanelOpen(panels.back(), true);
    ASSERT_EQ(tabs->count(), 9);
    const QStringList left = russianLeft();
    EXPECT_TRUE(left.isEmpty()) << left.size() << " Russian texts in English:\n"
                                << left.join(u'\n').toStdString();
    EXPECT_EQ(pager->tabText(0), "Tools");
    EXPECT_EQ(tabs->tabText(0), "Bookmarks");
    EXPECT_EQ(tabs->tabText(8), "Schedule");
    // The scale box drawn over the map, and the administrator's name, which
    // the login offers and the rights check.
    const ZoomControl::ScaleTexts scale = map->zoom.scaleTexts(view);
    EXPECT_TRUE(scale.vertical.startsWith(QStringLiteral("V:"))) << scale.vertical.toStdString();
    EXPECT_TRUE(scale.horizontal.startsWith(QStringLiteral("H:"))) << scale.horizontal.toStdString();
    EXPECT_EQ(scale.coordinates, "Coordinates:");
    EXPECT_EQ(app.users.adminLogin(), adminName());
    EXPECT_EQ(app.users.logins().value(0), adminName());
    EXPECT_FALSE(adminName().contains(QString::fromUtf8("Админ")));

    lang.setlanguage(0);
    lang.refresh_sgs();
    EXPECT_EQ(pager->tabText(0), russianTab);
    EXPECT_EQ(tabs->tabText(0), russianPanelTab);
    EXPECT_EQ(map->zoom.scaleTexts(view).coordinates, QString::fromUtf8("Координаты:"));
    EXPECT_EQ(app.users.adminLogin(), QString::fromUtf8("Администратор"));
}

// The stored language is applied by the show handler: the refresh pass that
// follows the options dialog shows every window and the sessions grid's
// header in English.
TEST_F(LanguageWholeProgramTest, TheShowHandlerAppliesTheStoredLanguage)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Language::instance().currentIndex(), 0);
    app.settings.language = 1;
    program->startup().FormShow(false);
    EXPECT_EQ(Language::instance().currentIndex(), 1);
    const QStringList left = russianLeft();
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    ASSERT_NE(ui(form1).sgSessions->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(ui(form1).sgSessions->horizontalHeaderItem(1)->text(), "Session");
    EXPECT_EQ(restr(2), "ATTENTION!");
}

}  // namespace
}  // namespace corvane
