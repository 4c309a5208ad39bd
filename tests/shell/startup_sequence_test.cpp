// The start-up sequence with every hook and seam recorded: the order of the
// first pass and the refresh pass, and the ways start-up ends early.
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/local_time.h"
#include "shell/startup_sequence.h"
#include "tests/shell/qt_print.h"
#include "tests/support/fake_startup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace CORVANE_TU {

// Runs a real StartupSequence on a real App while the steps around it are replaced by recorders.
// SetUp fills the hooks in fake.calls and points the app's seams at small recording objects; both
// append step names to the one list `calls`, so their relative order can be checked. A test first
// sets the switches and answers, then calls FormShow(true) for the first pass or FormShow(false)
// for a refresh, and afterwards reads `calls`, the shown balloons and the session state. The
// lambdas read the switches when they run, so a test may change them after SetUp.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.serviceLogin = QStringLiteral("svc");
        app.settings.servicePassword = QStringLiteral("pw");
        // Stands in for the user: an Ok balloon is answered Ok and one with other buttons Yes. The
        // message is kept in `shown` for its content, and "balloon" goes into `calls` so its place
        // among the steps can be checked.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            calls << QStringLiteral("balloon");
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        // The hooks are filled in after attaching, and some tests replace them later still, so the
        // sequence has to look them up in fake.calls at the time of each call.
        fake.attach(seq);
        test::StartupCalls& h = fake.calls;
        // The count includes this process: 1 means it runs alone, 2 means another copy is already
        // there.
        h.runningCopies = [this] { calls << "runningCopies"; return copies; };
        // The reason is written only when the lock is refused.
        h.lockDataRoot = [this](QString* why) {
            calls << "lockDataRoot";
            if (!lockFree)
                *why = QStringLiteral("held by pid 1");
            return lockFree;
        };
        record(h.resetPickers, "resetPickers");
        // One hook serves both directions, so the two get separate names; otherwise hiding early
        // and showing after the login could not be told apart.
        h.showMainWindow = [this](bool v) { calls << (v ? "show" : "hide"); };
        record(h.resetLamps, "resetLamps");
        h.setTimeZoneText = [this](const QString& t) { calls << "setTimeZoneText"; zoneText = t; };
        // A fixed zone keeps the results independent of the machine. It has no daylight time, so
        // the expected offset holds on any date of the run.
        h.timeZone = [] { return QTimeZone("Asia/Kolkata"); };
        record(h.resetViewJump, "resetViewJump");
        h.showDataSourceControls = [this](DataSource) { calls << "showDataSourceControls"; };
        h.setlanguage = [this](int l) { calls << "setlanguage"; language = l; };
        record(h.resetArchiveDate, "resetArchiveDate");
        record(h.processEvents, "processEvents");
        record(h.startTimers, "startTimers");
        record(h.resetBusyBox, "resetBusyBox");
        record(h.clearStatusBoardBusy, "clearStatusBoardBusy");
        record(h.disconnect_base, "disconnect_base");
        // The step is recorded before it throws, so `calls` shows that it was reached even when it
        // fails. upgrade_base, restoreControls and refresh_layers do the same.
        h.load_params = [this] {
            calls << "load_params";
            if (loadThrows)
                throw std::runtime_error("params unreadable");
        };
        // Not recorded, so the sequence may ask as often as it likes without changing `calls`.
        h.isConnected = [this] { return connected; };
        h.upgrade_base = [this] {
            calls << "upgrade_base";
            if (upgradeThrows)
                throw std::runtime_error("seed failed");
        };
        record(h.restructure_base, "restructure_base");
        h.openTables = [this] { calls << "openTables"; return true; };
        record(h.repair_tables, "repair_tables");
        // Table and login are joined into one text, and the stamp goes into a second list at the
        // same index.
        h.acknowledgeAlarms = [this](const QString& table, double stamp, const QString& login) {
            calls << "acknowledgeAlarms";
            acknowledged << table + QLatin1Char('|') + login;
            acknowledgedAt << stamp;
        };
        // Keeps the user index the dialog was opened with and returns the answer the test has
        // prepared.
        h.showLogin = [this](int pre) {
            calls << "showLogin";
            preselected = pre;
            return loginAnswer;
        };
        record(h.restoreMapView, "restoreMapView");
        h.restoreControls = [this] {
            calls << "restoreControls";
            if (restoreThrows)
                throw std::runtime_error("bad panel");
        };
        record(h.restoreWindow, "restoreWindow");
        record(h.restoreShifts, "restoreShifts");
        record(h.restoreAllVehicles, "restoreAllVehicles");
        record(h.restoreBookmarkBoxes, "restoreBookmarkBoxes");
        record(h.refresh_all_objects, "refresh_all_objects");
        record(h.refresh_objects, "refresh_objects");
        h.objectIds = [] { return QVector<qint32>{3, 4}; };
        record(h.refresh_bads, "refresh_bads");
        record(h.refresh_olds, "refresh_olds");
        record(h.refresh_archives, "refresh_archives");
        record(h.refresh_color_primitives, "refresh_color_primitives");
        record(h.refresh_user_color_alpha, "refresh_user_color_alpha");
        h.refresh_layers = [this] {
            calls << "refresh_layers";
            if (layersThrow)
                throw std::runtime_error("layers");
        };
        h.checking_updates = [this](int) { calls << "checking_updates"; };
        record(h.clearScheduledTaskState, "clearScheduledTaskState");
        record(h.startCalendar, "startCalendar");
        // The arguments become part of the recorded name, so a test can check them with an
        // ordinary name search: demo true and cab false give "serviceLogin demo=1 cab=0".
        h.serviceLogin = [this](bool demo, bool cab, QString* l, QString* p) {
            calls << QStringLiteral("serviceLogin demo=%1 cab=%2").arg(demo).arg(cab);
            *l = QStringLiteral("newlogin");
            *p = QStringLiteral("newpass");
            return true;
        };
        h.shutdown = [this] { calls << "shutdown"; };

        // The seams receive plain addresses of fixture members; the fixture stays their owner.
        Seams& s = app.seams;
        s.monitor.views = &monitorViews;
        s.monitor.plans = &monitorPlans;
        s.monitor.schedules = &schedules;
        s.monitor.alarms = &alarms;
        s.geo.bookmarks = &geo;
        s.map.screen = &screen;
        s.intake.halvorn = &intakeHalvorn;
        s.intake.modes = &intakeModes;
        // This is a Hook object rather than an assignable function, so the second `record`
        // overload takes it.
        record(s.shell.save_params, "save_params");
    }

    // The lambda accepts no arguments, which is why hooks that pass some are written out by hand
    // in SetUp. `name` is kept as a pointer and must outlive the hook, as a string literal does.
    template <class Fn>
    void record(Fn& hook, const char* name)
    {
        hook = [this, name] { calls << QString::fromLatin1(name); };
    }
    // Chosen over the general template for Hook objects because it is more specialized. It accepts
    // whatever arguments the hook passes and drops them.
    template <class... A>
    void record(Hook<void(A...)>& hook, const char* name)
    {
        hook.set([this, name](A...) { calls << QString::fromLatin1(name); });
    }

    // Whether `names` occur in `calls` in this order (others may lie between).
    bool inOrder(const QStringList& names) const
    {
        // `at` is where the next search begins. With calls a, b, a the names a, a are found at 0
        // and 2, while b, b fails because the second search starts behind the only b. An empty
        // list of names gives true.
        qsizetype at = 0;
        for (const QString& n : names) {
            at = calls.indexOf(n, at);
            if (at < 0)
                return false;
            // Steps past the match so that one entry cannot satisfy two names; the first-pass test
            // relies on this for its two "show" entries.
            ++at;
        }
        return true;
    }

    // Declared before `app`, so it is destroyed after it and the folder of the log file exists for
    // as long as the app does.
    QTemporaryDir dir;
    App app;
    test::FakeStartup fake;
    // Must follow `app`, which it is constructed from.
    StartupSequence seq{app};
    // Must stand before the recorders below, since each of them binds a reference to this list
    // when it is constructed.
    QStringList calls;
    // The map picture: its redraws are recorded, clearing it is not.
    struct RecordedScreen : MapScreen {
        // Takes the fixture's list by reference, so redraws land between the hook entries in the
        // order they happen. The other recorders are built the same way.
        explicit RecordedScreen(QStringList& calls) : calls_(calls) {}
        void refresh_screen() override { calls_ << QStringLiteral("refresh_screen"); }
        // Left silent, so only refresh_screen counts as a redraw in `calls`.
        void refresh_main_screen() override {}
        void clear_image() override {}
        QStringList& calls_;
    } screen{calls};
    // Alarms, the all-vehicles view, the timetable, the instruments panel
    // and the service plans are recorded.
    struct RecordedAlarms : MonitorAlarms {
        explicit RecordedAlarms(QStringList& calls) : calls_(calls) {}
        void reset_alarm() override { calls_ << QStringLiteral("reset_alarm"); }
        void refresh_alarm() override { calls_ << QStringLiteral("refresh_alarm"); }
        // This and kvit_obj leave no trace; a test cannot tell from `calls` whether they ran.
        void generate_alarm(int, int) override {}
        void kvit_obj() override {}
        QStringList& calls_;
    } alarms{calls};
    struct RecordedMonitorViews : MonitorViews {
        explicit RecordedMonitorViews(QStringList& calls) : calls_(calls) {}
        void refresh_all_gps() override { calls_ << QStringLiteral("refresh_all_gps"); }
        void refresh_speedometer() override { calls_ << QStringLiteral("refresh_speedometer"); }
        void stop_player() override {}
        QStringList& calls_;
    } monitorViews{calls};
    struct RecordedMonitorPlans : MonitorPlans {
        explicit RecordedMonitorPlans(QStringList& calls) : calls_(calls) {}
        void vplan() override { calls_ << QStringLiteral("vplan"); }
        QStringList& calls_;
    } monitorPlans{calls};
    struct RecordedSchedules : MonitorSchedules {
        explicit RecordedSchedules(QStringList& calls) : calls_(calls) {}
        void refresh_schedule() override { calls_ << QStringLiteral("refresh_schedule"); }
        QStringList& calls_;
    } schedules{calls};
    // The security-program messages and the network image are recorded.
    struct RecordedIntakeHalvorn : IntakeHalvorn {
        explicit RecordedIntakeHalvorn(QStringList& calls) : calls_(calls) {}
        void refresh_mess_halvorn() override { calls_ << QStringLiteral("refresh_mess_halvorn"); }
        void reset_status_halvorn() override {}
        void put_net(int) override { calls_ << QStringLiteral("put_net"); }
        QStringList& calls_;
    } intakeHalvorn{calls};
    // The tracking button: its clicks are recorded.
    struct RecordedModes : IntakeSourceModes {
        explicit RecordedModes(QStringList& calls) : calls_(calls) {}
        void btAutoTrackingClick(bool) override { calls_ << QStringLiteral("btAutoTrackingClick"); }
        // Reports failure without being recorded, so no remote connection is ever made here.
        bool connect_remote2() override { return false; }
        QStringList& calls_;
    } intakeModes{calls};
    // The geo objects: the point cache and the bookmark tree are recorded.
    struct RecordedGeo : GeoBookmarks {
        explicit RecordedGeo(QStringList& calls) : calls_(calls) {}
        void refresh_points() override { calls_ << QStringLiteral("refresh_points"); }
        void refresh_tvBookMarks() override { calls_ << QStringLiteral("refresh_tvBookMarks"); }
        void save_state_bookmarks() override {}
        QStringList& calls_;
    } geo{calls};
    QList<BalloonMessage> shown;
    QStringList acknowledged;  // table|login
    // Runs in step with `acknowledged`: entry i is the stamp given for table i. Clearing one
    // without the other breaks that pairing.
    QVector<double> acknowledgedAt;
    QString zoneText;
    // These defaults describe an undisturbed start: a single copy, a free lock, a connection and
    // no step that throws. A test changes just the one it is about.
    int copies = 1;
    bool lockFree = true;
    bool connected = true;
    bool loadThrows = false;
    bool upgradeThrows = false;
    bool restoreThrows = false;
    bool layersThrow = false;
    // Starts at -1, which no valid language has, so a value of 0 or more also proves that
    // setlanguage ran. `preselected` works the same way for showLogin.
    int language = -1;
    int preselected = -1;
    // In order: whether the login was accepted, whether a repair was asked for, and the index of
    // the user.
    LoginAnswer loginAnswer{true, false, 0};
};

// Lists the steps in full, but other entries may lie between them. "show" appears twice because
// the window is shown after the login and again after processEvents, and both must be there.
TEST_F(StartupTest, TheFirstPassRunsEveryStepInItsOrder)
{
    seq.FormShow(true);
    EXPECT_TRUE(inOrder({"runningCopies", "lockDataRoot", "resetPickers", "hide", "resetLamps",
                         "reset_alarm", "setTimeZoneText", "resetViewJump", "disconnect_base",
                         "load_params", "upgrade_base", "openTables", "showDataSourceControls",
                         "setlanguage", "resetArchiveDate", "showLogin", "show", "put_net",
                         "restoreMapView", "restoreControls", "processEvents", "show",
                         "startTimers", "restoreWindow", "refresh_points", "restoreShifts",
                         "restoreAllVehicles", "restoreBookmarkBoxes", "refresh_tvBookMarks",
                         "refresh_all_objects", "refresh_objects", "refresh_all_gps",
                         "refresh_speedometer", "refresh_color_primitives",
                         "refresh_user_color_alpha", "refresh_archives", "refresh_bads",
                         "refresh_mess_halvorn", "refresh_schedule", "refresh_layers",
                         "clearStatusBoardBusy", "refresh_screen", "resetBusyBox",
                         "clearScheduledTaskState", "startCalendar", "vplan"}))
        << calls.join(", ").toStdString();
    EXPECT_FALSE(calls.contains("restructure_base"));  // data source 0
    EXPECT_FALSE(calls.contains("shutdown"));
    EXPECT_FALSE(calls.contains("checking_updates"));
    // The index comes from loginAnswer, whose last value is 0.
    EXPECT_EQ(app.session.curUserIndex, 0);
    EXPECT_FALSE(app.session.busy);
    // Cleared only by a pass that gets through its final loads; a failure there leaves it set.
    EXPECT_FALSE(app.session.startupPending);
    EXPECT_FALSE(app.settings.seasonalTime);  // cleared after the settings load
    // Empty because SetUp stored a service login; without one the sequence would show a balloon.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(zoneText.contains(QStringLiteral(" (GMT+05:30) "))) << zoneText.toStdString();
    // The offset is a fraction of a day with the sign turned round, negative east of Greenwich:
    // +05:30 is 330 minutes, so -330 / 1440, about -0.229.
    EXPECT_DOUBLE_EQ(app.session.tzOffset, -330.0 / 1440.0);
}

TEST_F(StartupTest, TheRefreshPassSkipsTheFirstStartSteps)
{
    seq.FormShow(true);
    // Without this the entries of the first pass would make the checks for skipped steps fail.
    calls.clear();
    // Set between the passes, so the refresh pass must read the command line itself. Lower case
    // here and "-AT" in a later test: the case of this switch does not matter.
    app.session.commandLine = {"-at"};
    seq.FormShow(false);
    // Loading the objects afresh belongs to the first pass alone, while refresh_objects, checked
    // further down, runs in both.
    for (const char* skipped : {"runningCopies", "lockDataRoot", "resetPickers", "hide",
                                "reset_alarm", "setTimeZoneText", "load_params", "upgrade_base",
                                "openTables", "showLogin", "show", "put_net",
                                "refresh_all_objects"})
        EXPECT_FALSE(calls.contains(QString::fromLatin1(skipped))) << skipped;
    EXPECT_TRUE(inOrder({"showDataSourceControls", "setlanguage", "restoreMapView", "startTimers",
                         "refresh_objects", "refresh_layers", "vplan", "btAutoTrackingClick"}))
        << calls.join(", ").toStdString();
}

// Two independent signs of a second copy lead to the same end. Variant 0 reports two running
// copies with the lock free; variant 1 counts one copy but refuses the lock.
TEST_F(StartupTest, ASecondCopyWarnsAndEndsWithoutSaving)
{
    for (int variant = 0; variant < 2; ++variant) {
        // A fresh App for each variant, because the first one leaves `closing` set and a sequence
        // does nothing from then on.
        App other;
        other.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log2.txt")));
        QList<BalloonMessage> seen;
        other.balloon.setTestHook([&](const BalloonMessage& m) { seen << m; return 1; });
        QStringList steps;
        test::FakeStartup f;
        test::StartupCalls& h = f.calls;
        h.runningCopies = [&] { return variant == 0 ? 2 : 1; };
        h.lockDataRoot = [&](QString*) { return variant == 0; };
        h.load_params = [&] { steps << "load_params"; };
        h.shutdown = [&] { steps << "shutdown"; };
        StartupSequence second(other, f.parts());
        second.FormShow(true);
        // Only load_params and shutdown write to `steps`, so this equality also shows that the
        // settings were never loaded.
        EXPECT_EQ(steps, QStringList{"shutdown"}) << variant;
        // Stops the test here if there is no message, since the next lines index seen[0].
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].title, QStringLiteral("ВНИМАНИЕ!"));
        EXPECT_EQ(seen[0].text,
                  QStringLiteral("Уже запущена одна копия программы. Нажмите \"ОК\" для выхода..."));
        EXPECT_EQ(seen[0].kind, BalloonKind::Warning);
        EXPECT_TRUE(other.session.noDatabase);
        EXPECT_TRUE(other.session.closing);
    }
}

// Variant 0 fails while loading the parameters, variant 1 while upgrading the database. Either way
// the message comes before the repair, and the login is never reached.
TEST_F(StartupTest, AnUnusableDatabaseIsRepairedAndTheProgramEnds)
{
    for (int variant = 0; variant < 2; ++variant) {
        calls.clear();
        shown.clear();
        // The previous variant ended with `closing` set; left that way, FormShow would return at
        // once and `calls` would stay empty.
        app.session.closing = false;
        app.session.noDatabase = false;
        loadThrows = variant == 0;
        upgradeThrows = variant == 1;
        seq.FormShow(true);
        EXPECT_TRUE(inOrder({"balloon", "repair_tables", "shutdown"})) << calls.join(", ").toStdString();
        EXPECT_FALSE(calls.contains("showLogin"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].title, QStringLiteral("ВНИМАНИЕ!"));
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Невозможно подключиться к локальной базе данных MySQL.")));
        EXPECT_EQ(shown[0].kind, BalloonKind::Error);
        EXPECT_TRUE(app.session.noDatabase);
    }
}

// A missing connection is not a failure: the steps that need data are left out, but the login, the
// restored controls and the end of the pass still happen.
TEST_F(StartupTest, WithoutAConnectionStartUpGoesOnWithoutData)
{
    connected = false;
    seq.FormShow(true);
    for (const char* skipped : {"upgrade_base", "openTables", "refresh_tvBookMarks",
                                "refresh_all_objects", "refresh_bads", "refresh_schedule"})
        EXPECT_FALSE(calls.contains(QString::fromLatin1(skipped))) << skipped;
    EXPECT_TRUE(inOrder({"showLogin", "restoreControls", "refresh_layers", "vplan"}));
    EXPECT_FALSE(app.session.startupPending);
}

// The user name and password follow their switch letters directly. The letter may be in either
// case, "-U" here and "-u" in the next test.
TEST_F(StartupTest, MatchingSwitchesLogInWithoutTheDialog)
{
    app.settings.masterPassword = QStringLiteral("Pass");
    app.session.commandLine = {"-UАдминистратор", "-pPass"};
    seq.FormShow(true);
    EXPECT_FALSE(calls.contains("showLogin"));
    EXPECT_EQ(app.session.curUserIndex, 0);
    // A login by switches is remembered like this: as the user's index in text form, not as the
    // name.
    EXPECT_EQ(app.settings.lastUser, QStringLiteral("0"));
}

// The password is compared with its case, so "pass" does not match "Pass" and the dialog appears.
TEST_F(StartupTest, WrongSwitchesShowTheDialogWithLastUserPreselected)
{
    app.settings.masterPassword = QStringLiteral("Pass");
    app.settings.lastUser = QStringLiteral("xyz");
    app.session.commandLine = {"-uАдминистратор", "-ppass"};
    seq.FormShow(true);
    EXPECT_TRUE(calls.contains("showLogin"));
    // "xyz" is no number, so the preselection falls back to the first user.
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(app.session.curUserIndex, 0);
}

// Variant 0 cancels the dialog. Variant 1 is accepted but asks for a repair, which takes
// precedence over the login: no user is set and the program ends after repair_tables.
TEST_F(StartupTest, ACancelledLoginOrARepairRequestEndsWithoutSaving)
{
    for (int variant = 0; variant < 2; ++variant) {
        calls.clear();
        app.session.closing = false;
        app.session.noDatabase = false;
        // Reset to "nobody" so the check below shows that neither variant set a user.
        app.session.curUserIndex = -1;
        loginAnswer = variant == 0 ? LoginAnswer{false, false, 0} : LoginAnswer{true, true, 0};
        seq.FormShow(true);
        EXPECT_EQ(calls.contains("repair_tables"), variant == 1);
        EXPECT_EQ(calls.last(), QStringLiteral("shutdown")) << calls.join(", ").toStdString();
        EXPECT_FALSE(calls.contains("show"));
        EXPECT_FALSE(calls.contains("restoreControls"));
        EXPECT_EQ(app.session.curUserIndex, -1);
        EXPECT_TRUE(app.session.noDatabase);
    }
}

TEST_F(StartupTest, AFailureBeforeTheLoginShowsAMessageAndEndsInOrder)
{
    // Replaces the recording hook. This step comes before setlanguage in the pass, so the failure
    // arrives while the language has not been applied and the stored one is out of range, and the
    // message must still get through.
    fake.calls.showDataSourceControls = [](DataSource) { throw std::runtime_error("broken control"); };
    app.settings.language = 99;
    seq.FormShow(true);
    EXPECT_FALSE(calls.contains("showLogin"));
    // Whatever clean-up the ending does has to come before shutdown, which is the last step.
    EXPECT_EQ(calls.last(), QStringLiteral("shutdown"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("broken control")));
    EXPECT_TRUE(app.session.noDatabase);
    EXPECT_TRUE(app.session.closing);
}

TEST_F(StartupTest, AStoredLanguageBeyondTheListIsClamped)
{
    app.settings.language = 99;
    seq.FormShow(true);
    EXPECT_GE(language, 0);
    EXPECT_LT(language, 99);
    // The clamped value is written back, so the settings and the interface agree afterwards.
    EXPECT_EQ(app.settings.language, language);
    EXPECT_FALSE(calls.contains("shutdown"));
}

// restoreControls throws, which drops the steps after it up to the final loads. Those still run,
// and the pass counts as finished.
TEST_F(StartupTest, AFailureWhileRestoringIsLoggedAndTheFinalLoadsStillRun)
{
    restoreThrows = true;
    seq.FormShow(true);
    EXPECT_FALSE(calls.contains("startTimers"));  // the rest of that range is skipped
    EXPECT_TRUE(inOrder({"restoreControls", "refresh_archives", "refresh_layers", "vplan"}));
    EXPECT_FALSE(app.session.startupPending);
    bool logged = false;
    // The position of the message in the log is not fixed, so every line is searched.
    for (int i = 0; i < app.statusLog.lineCount(); ++i)
        logged = logged || app.statusLog.line(i).contains(QStringLiteral("bad panel"));
    EXPECT_TRUE(logged);
}

// Unlike a failure while restoring, this one ends the pass: vplan, the last step, is missing and
// startupPending stays true. FormShow does not let the exception out; it becomes one entry in the
// error log and the program keeps running.
TEST_F(StartupTest, AFailureInTheFinalLoadsReachesTheExceptionHandler)
{
    layersThrow = true;
    seq.FormShow(true);
    EXPECT_FALSE(calls.contains("vplan"));
    EXPECT_TRUE(app.session.startupPending);
    EXPECT_EQ(app.errorLog.entryCount(), 1);
    EXPECT_FALSE(calls.contains("shutdown"));
}

TEST_F(StartupTest, AlarmsAreAcknowledgedOnceAsTheLoggedInUser)
{
    app.settings.useAlarms = true;
    // The moment of the acknowledgement is not known exactly, so it is bracketed by readings taken
    // before and after the pass.
    const double before = Now();
    seq.FormShow(true);
    const double after = Now();
    ASSERT_EQ(acknowledged, QStringList{QStringLiteral("gps_coords|Администратор")});
    // Stamped with the stored (not the local) time of now, in the zone the
    // start-up has just read.
    EXPECT_GE(acknowledgedAt[0], localToStored(before, app.session.tzOffset, app.settings.seasonalTime));
    // Both bounds are converted after the pass because tzOffset gets its value during it.
    EXPECT_LE(acknowledgedAt[0], localToStored(after, app.session.tzOffset, app.settings.seasonalTime));
    EXPECT_TRUE(inOrder({"acknowledgeAlarms", "refresh_alarm"}));
    acknowledged.clear();
    calls.clear();
    // A refresh pass updates the alarms again but acknowledges nothing.
    seq.FormShow(false);
    EXPECT_TRUE(acknowledged.isEmpty());
    EXPECT_TRUE(calls.contains("refresh_alarm"));

    // With this source, and no personal account, two tables are acknowledged instead of
    // gps_coords, and restructure_base runs, which source 0 leaves out.
    app.settings.dataSource = 6;
    app.settings.usePersonalAccount = false;
    App other;
    other.settings = app.settings;
    other.session.curUserIndex = -1;
    // A new App gives a first pass with fresh state, while the shared parts keep recording into
    // this fixture's lists.
    StartupSequence mode6(other, seq.parts());
    mode6.FormShow(true);
    ASSERT_EQ(acknowledged.size(), 2);
    EXPECT_TRUE(acknowledged[0].startsWith(QStringLiteral("sgps_coords3|")));
    EXPECT_TRUE(acknowledged[1].startsWith(QStringLiteral("sgps_coords4|")));
    EXPECT_TRUE(calls.contains("restructure_base"));
}

// The message comes first, then the question, then the save. The stored login and password are
// those the serviceLogin hook writes through its pointers.
TEST_F(StartupTest, AMissingServiceLoginIsAskedForAndSaved)
{
    app.settings.serviceLogin.clear();
    seq.FormShow(true);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Не настроены параметры авторизации на сервисе \"Tarvisk\""));
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_TRUE(inOrder({"balloon", "serviceLogin demo=1 cab=0", "save_params", "vplan"}));
    EXPECT_EQ(app.settings.serviceLogin, QStringLiteral("newlogin"));
    EXPECT_EQ(app.settings.servicePassword, QStringLiteral("newpass"));

    // Sources that need no service login are not asked.
    for (int source : {2, 3, 5}) {
        calls.clear();
        // Emptied again for every source; the first pass has just filled it, and a stored login
        // would make the check pass for the wrong reason.
        app.settings.serviceLogin.clear();
        app.settings.dataSource = quint8(source);
        seq.FormShow(false);
        EXPECT_FALSE(calls.contains("save_params")) << source;
    }
}

// "-x" stands for a switch the sequence does not know; it must not disturb the one before it. The
// counts add up because `calls` is not cleared between the passes.
TEST_F(StartupTest, TheAutoTrackingSwitchPressesTheButtonOnEveryPass)
{
    app.session.commandLine = {"-AT", "-x"};
    seq.FormShow(true);
    EXPECT_EQ(calls.count("btAutoTrackingClick"), 1);
    seq.FormShow(false);
    EXPECT_EQ(calls.count("btAutoTrackingClick"), 2);
}

TEST_F(StartupTest, APassAskedForWhileOneRunsIsDropped)
{
    // Showing the main window again from inside the pass (as its show event
    // does) must not start a second first pass.
    int nested = 0;
    fake.calls.showMainWindow = [&](bool visible) {
        calls << (visible ? "show" : "hide");
        if (visible) {
            ++nested;
            seq.FormShow(true);
            seq.FormShow(false);
        }
    };
    seq.FormShow(true);
    // Proves that the hook really asked for passes from inside; otherwise the counts below would
    // say nothing about nesting.
    EXPECT_GT(nested, 0);
    EXPECT_EQ(calls.count("load_params"), 1);
    EXPECT_EQ(calls.count("vplan"), 1);
    // The running mark has to be taken back at the end, or each later pass would be dropped too.
    EXPECT_FALSE(seq.isRunning());
    seq.FormShow(false);  // a later pass runs
    EXPECT_EQ(calls.count("vplan"), 2);
}

// Not even the check for running copies takes place, in either kind of pass.
TEST_F(StartupTest, NothingRunsOnceClosingIsSet)
{
    app.session.closing = true;
    seq.FormShow(true);
    seq.FormShow(false);
    EXPECT_TRUE(calls.isEmpty());
}

// The offset in the text and tzOffset have opposite signs: Honolulu at -10:00 gives +600 / 1440,
// Kathmandu at +05:45 gives -345 / 1440.
TEST(TimeZoneText, ZonesGiveTheirStandardOffsetAndTzOffset)
{
    struct Case {
        const char* zone;
        const char* offset;
        double tzOffset;
    } cases[] = {
        {"Asia/Kolkata", "(GMT+05:30) ", -330.0 / 1440},
        {"Pacific/Honolulu", "(GMT-10:00) ", 600.0 / 1440},
        {"Europe/Moscow", "(GMT+03:00) ", -180.0 / 1440},
        {"Asia/Kathmandu", "(GMT+05:45) ", -345.0 / 1440},
        {"UTC", "(GMT+00:00) ", 0.0},
    };
    // A fixed January date, on which none of these zones has daylight time.
    const QDateTime at(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    for (const Case& c : cases) {
        // An impossible start value, so a call that left it untouched would fail the comparison.
        double tz = 99;
        const QString text = timeZonePanelText(QTimeZone(c.zone), at, true, &tz);
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.offset))) << c.zone << ": " << text.toStdString();
        EXPECT_GT(text.size(), qsizetype(strlen(c.offset)) + 1) << c.zone;  // a name before it
        EXPECT_DOUBLE_EQ(tz, c.tzOffset) << c.zone;
    }
}

// The zone's name is in the interface's language, not in the system's.
TEST(TimeZoneText, TheZoneIsNamedInTheInterfacesLanguage)
{
    struct Case {
        const char* zone;
        QLocale::Language language;
        const char* name;
    } cases[] = {
        {"Etc/UTC", QLocale::Russian, "Всемирное координированное время (GMT+00:00) "},
        {"Etc/UTC", QLocale::English, "Coordinated Universal Time (GMT+00:00) "},
        {"Europe/Moscow", QLocale::Russian, "Москва, стандартное время (GMT+03:00) "},
        {"Europe/Moscow", QLocale::English, "Moscow Standard Time (GMT+03:00) "},
    };
    const QDateTime at(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    for (const Case& c : cases) {
        // The offset is not wanted here, and a null pointer for it is accepted.
        const QString text = timeZonePanelText(QTimeZone(c.zone), at, true, nullptr, QLocale(c.language));
        EXPECT_EQ(text, QString::fromUtf8(c.name)) << c.zone;
    }
}

// In July Berlin is two hours ahead: 60 minutes of standard offset plus one hour of daylight time
// give -60/1440 - 1/24, that is -120/1440. The text goes on showing the standard +01:00.
TEST(TimeZoneText, DaylightTimeKeepsTheStandardOffsetTextAndLowersTzOffset)
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    double tz = 0;
    const QString summerText = timeZonePanelText(berlin, summer, true, &tz);
    EXPECT_TRUE(summerText.endsWith(QStringLiteral("(GMT+01:00) "))) << summerText.toStdString();
    EXPECT_DOUBLE_EQ(tz, -60.0 / 1440 - 1.0 / 24);
    // With the flag off the daylight hour is not counted, even in summer.
    timeZonePanelText(berlin, summer, false, &tz);
    EXPECT_DOUBLE_EQ(tz, -60.0 / 1440);
    const QString winterText = timeZonePanelText(berlin, winter, true, &tz);
    EXPECT_NE(summerText, winterText);  // daylight name against standard name
    EXPECT_DOUBLE_EQ(tz, -60.0 / 1440);
}

// A bias is the number of minutes from local time to UTC, so its sign is turned round: 210 is 3
// hours 30 west and gives "-03:30". For -30 the hour part is 0, so the sign has to come from the
// whole bias. Zero gets a plus.
TEST(TimeZoneText, OffsetTextsOfBiases)
{
    const std::pair<int, const char*> cases[] = {
        {-330, "+05:30"}, {600, "-10:00"}, {210, "-03:30"}, {-30, "+00:30"},
        {0, "+00:00"},    {-180, "+03:00"}, {-765, "+12:45"}, {300, "-05:00"},
    };
    for (const auto& [bias, text] : cases)
        EXPECT_EQ(biasOffsetText(bias), QString::fromLatin1(text)) << bias;
}

TEST(TimeZoneText, TheSystemZoneFollowsTz)
{
    // The variable belongs to the whole process, so it is put back at the end; the checks in
    // between are EXPECTs, which do not leave the test early.
    const QByteArray old = qgetenv("TZ");
    // Neither zone has daylight time, so the current date can be used.
    for (const auto& [zone, offset] : {std::pair{"Asia/Kolkata", "(GMT+05:30) "},
                                       std::pair{"Pacific/Honolulu", "(GMT-10:00) "}}) {
        qputenv("TZ", zone);
        const QString text = timeZonePanelText(QTimeZone::systemTimeZone(),
                                               QDateTime::currentDateTime(), true);
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(offset))) << zone << ": " << text.toStdString();
    }
    // A null array means TZ was not set at all, which is different from set but empty, so it is
    // removed rather than set to an empty text.
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
}

}  // namespace
}  // namespace corvane
