// The data-source modes: what switching automatic tracking on connects in
// each mode, the reachability test's two outcomes, switching off, the
// manual download's retry loop with its growing pause and the break, the
// incoming-messages button and the "-at" switch.
#include "intake/source_modes.h"

#include "intake/windows/source_mode_buttons.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_source_host.h"
#include "tests/support/main_window_controls.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// Joins the recorded calls with commas, so that one comparison checks both which calls were made
// and their order. An empty list gives an empty string.
std::string str(const QStringList& l)
{
    return l.join(QLatin1Char(',')).toStdString();
}

// Runs a real SourceModes against a fake port, a fake host and replaced hooks. Port, host and some
// of the signals write into the one list "calls", so a test can check the order across all three.
// The outcome flags are read at the moment of each call, which lets a test change them between two
// clicks.
class SourceModesTest : public ::testing::Test {
protected:
    // Both ways of opening the port share the one outcome flag portOpens; the recorded name tells
    // which of them was taken.
    struct FakePort : SourceComPort {
        explicit FakePort(SourceModesTest& t) : t_(t) {}
        bool connect_to_tarvisk() override
        {
            t_.calls << "connect_to_tarvisk";
            return t_.portOpens;
        }
        bool connect_to_gps() override
        {
            t_.calls << "connect_to_gps";
            return t_.portOpens;
        }
        void closeComPort() override { t_.calls << "closeComPort"; }
        SourceModesTest& t_;
    };

    // The remote database, the tracker server and the reload, recorded.
    struct FakeHost : SourceModesHost {
        explicit FakeHost(SourceModesTest& t) : t_(t) {}
        // The outcome goes back through the LinkState only, with the two flags set opposite to
        // each other. The second argument is not looked at.
        void connect_remote(LinkState& l, bool) override
        {
            t_.calls << "connect_remote";
            l.sourceConnected = t_.remoteWorks;
            l.linkFailed = !t_.remoteWorks;
        }
        void disconnect_remote() override { t_.calls << "disconnect_remote"; }
        bool trackerServerActive() override
        {
            t_.calls << "tracker?";
            return t_.serverActive;
        }
        // Recorded under the short name "rb1", which is what the expected call lists contain.
        void preselectNewData() override { t_.calls << "rb1"; }
        void reset_time() override { t_.calls << "reset_time"; }
        void reset_alarm() override { t_.calls << "reset_alarm"; }
        void refresh_all() override { t_.calls << "refresh_all"; }
        void btSelectClick() override { t_.calls << "btSelectClick"; }
        void refresh_alarm() override { t_.calls << "refresh_alarm"; }
        void refresh_scr() override { t_.calls << "refresh_scr"; }
        SourceModesTest& t_;
    };

    void SetUp() override
    {
        // Keeps every balloon for the checks and answers it with Ok at once, so no test waits for
        // a user.
        balloon.setTestHook([this](const BalloonMessage& m) {
            messages.push_back(m);
            return int(MessageBalloon::Ok);
        });
        modes.host = &host;
        modes.comPort = &port;
        SourceModesHooks& h = modes.hooks;
        h.ping = [this](const QString& host) {
            pinged << host;
            return hostAnswers;
        };
        // Returns at once and only notes the length asked for, so a series of long pauses costs no
        // time. With breakOnPause at 3 the break is requested during the third pause; at 0 it is
        // never requested from here.
        h.pause = [this](int ms) {
            pauses.push_back(ms);
            if (breakOnPause > 0 && int(pauses.size()) == breakOnPause)
                session.manualDownloadBreak = true;
        };
        // Hands out the prepared results one by one. Once they are used up every further try fails
        // with -1, so a test that prepares none gets an endless series that only the break can
        // end.
        h.load_from_server = [this] {
            retryFlags.push_back(state.downloadRetry);
            EXPECT_TRUE(state.manualDownload);
            const int r = results.empty() ? -1 : results.front();
            if (!results.empty())
                results.erase(results.begin());
            return r;
        };
        // The signal is recorded among the calls under another name, so its place in the sequence
        // can be compared too.
        QObject::connect(&modes, &SourceModes::linkRestored, [this] { calls << "stopLinkAnimation"; });
        QObject::connect(&modes, &SourceModes::trackingButtonChanged, [this](bool down) { button = down; });
        QObject::connect(&modes, &SourceModes::periodControlsEnabled, [this](bool on) { periodEnabled = on; });
        QObject::connect(&modes, &SourceModes::countdownPanelChanged, [this](const QString& t) { panel6 = t; });
        QObject::connect(&modes, &SourceModes::objectPickerEnabled, [this](bool on) { picker << on; });
        QObject::connect(&modes, &SourceModes::messagesWindowShown,
                         [this](bool shown) { calls << QStringLiteral("window %1").arg(shown); });
        QObject::connect(&modes, &SourceModes::messageLogChanged, [this](bool on) { messageLog = on; });
    }

    Settings settings;
    Session session;
    MessageBalloon balloon;
    LinkState link;
    SourceState state;
    // The flag beside each text is the append argument: true adds a line, false replaces the last
    // one.
    QList<QPair<QString, bool>> lines;
    SourceModes modes{settings, session, balloon, link, state,
                      [this](const QString& line, bool append) { lines.append({line, append}); }};

    std::vector<BalloonMessage> messages;
    QStringList calls;
    QStringList pinged;
    std::vector<int> pauses;
    std::vector<bool> retryFlags;
    std::vector<int> results;
    QList<bool> picker;
    // Starts with a text, because an empty start could not show whether the panel was cleared.
    QString panel6 = QStringLiteral("old");
    bool button = false;
    bool periodEnabled = true;
    bool messageLog = false;
    bool remoteWorks = true;
    bool portOpens = true;
    bool serverActive = true;
    bool hostAnswers = true;
    int breakOnPause = 0;
    // Port and host keep a reference to the fixture and own nothing; SetUp hands their addresses
    // to modes.
    FakePort port{*this};
    FakeHost host{*this};
};

// The seven modes fall into groups by what they call. Modes 0 and 4 open the remote database and
// close it again straight away, 1 and 6 ping the service host, 2 and 5 open the port in their own
// ways, and 3 only asks whether the tracker server runs.
TEST_F(SourceModesTest, SwitchingOnConnectsTheWayOfEachMode)
{
    struct Case {
        int mode;
        const char* calls;
        bool pings;
    } cases[] = {
        {0, "connect_remote,disconnect_remote", false},
        {1, "stopLinkAnimation", true},
        {2, "connect_to_gps", false},
        {3, "tracker?", false},
        {4, "connect_remote,disconnect_remote", false},
        {5, "connect_to_tarvisk", false},
        {6, "stopLinkAnimation", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        settings.dataSource = quint8(c.mode);
        calls.clear();
        pinged.clear();
        // A leftover panel text and a leftover countdown of 17 are planted before each click, so
        // the checks below prove that switching on resets both.
        panel6 = QStringLiteral("12");
        state.trackingCountdown = 17;
        session.autoTracking = false;
        modes.btAutoTrackingClick(true);
        EXPECT_EQ(str(calls), c.calls);
        EXPECT_EQ(pinged.size(), c.pings ? 1 : 0);
        if (c.pings)
            EXPECT_EQ(pinged.first(), settings.serviceHost);
        EXPECT_TRUE(session.autoTracking);
        // Mode 2 is connected once the receiver's test hears a sentence.
        EXPECT_EQ(link.sourceConnected, c.mode != 2);
        // The link is not reset between the cases. Mode 1 leaves it connected, so finding it
        // unconnected in mode 2 also shows that the click clears the earlier connection.
        EXPECT_TRUE(button);
        EXPECT_FALSE(periodEnabled);
        EXPECT_EQ(state.trackingCountdown, 0);
        EXPECT_TRUE(panel6.isEmpty());
    }

    // A mode beyond the list connects nothing: tracking stays off.
    settings.dataSource = 7;
    // The last case left tracking on, the button down and the period controls locked. The checks
    // after this click therefore need the signals that put button and controls back.
    session.autoTracking = false;
    modes.btAutoTrackingClick(true);
    EXPECT_FALSE(session.autoTracking);
    EXPECT_FALSE(button);
    EXPECT_TRUE(periodEnabled);
}

// Each case points at the fixture flag that makes its mode fail. Modes 2 and 5 share one, since
// both go through the port.
TEST_F(SourceModesTest, AFailedConnectionLetsTheButtonPopUp)
{
    struct Case {
        int mode;
        bool* failing;
    } cases[] = {{0, &remoteWorks}, {2, &portOpens}, {3, &serverActive}, {5, &portOpens}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Everything works again before the one flag is cleared, so a failure from the case before
        // cannot be the cause here.
        remoteWorks = portOpens = serverActive = true;
        *c.failing = false;
        settings.dataSource = quint8(c.mode);
        modes.btAutoTrackingClick(true);
        EXPECT_FALSE(session.autoTracking);
        EXPECT_FALSE(button);
        EXPECT_TRUE(periodEnabled);
    }
    // Mode 3 with the server stopped says nothing.
    EXPECT_TRUE(messages.empty());
}

// The receiver's test ends after the switch: a sentence connects the
// source; silence ends the tracking that waited for it.
TEST_F(SourceModesTest, TheReceiversTestConnectsModeTwoOrEndsTracking)
{
    // In mode 2 the click opens the port and leaves the source unconnected; receiverTested brings
    // the result later and decides.
    settings.dataSource = 2;
    modes.btAutoTrackingClick(true);
    ASSERT_TRUE(session.autoTracking);
    modes.receiverTested(true);
    EXPECT_TRUE(link.sourceConnected);
    EXPECT_TRUE(session.autoTracking);
    EXPECT_TRUE(button);

    // Tracking is still on from the first half, so this asks for it a second time. The silent test
    // must then also clear the connection made above.
    modes.btAutoTrackingClick(true);
    modes.receiverTested(false);
    EXPECT_FALSE(link.sourceConnected);
    EXPECT_FALSE(session.autoTracking);
    EXPECT_FALSE(button);
    EXPECT_TRUE(periodEnabled);
}

TEST_F(SourceModesTest, WithoutThePingModesOneAndSixConnectWithoutTraffic)
{
    // The host would answer if asked, so only the empty list of pinged hosts shows that the test
    // was left out.
    settings.pingBeforeConnect = false;
    for (int mode : {1, 6}) {
        settings.dataSource = quint8(mode);
        modes.btAutoTrackingClick(true);
        EXPECT_TRUE(session.autoTracking) << mode;
    }
    EXPECT_TRUE(pinged.isEmpty());
}

TEST_F(SourceModesTest, AFailedPingWarnsOnlyWhileTrackingIsOff)
{
    settings.dataSource = 6;
    hostAnswers = false;
    modes.btAutoTrackingClick(true);
    EXPECT_FALSE(session.autoTracking);
    EXPECT_TRUE(link.linkFailed);
    EXPECT_FALSE(button);
    // The list is not cleared later in this test, so the same count of 1 at the end of the next
    // part means that no second balloon came.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, restr(2));
    EXPECT_EQ(messages[0].text, restr(3));
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);

    // While tracking runs a failed ping is silent and tracking stays on.
    hostAnswers = true;
    modes.btAutoTrackingClick(true);
    ASSERT_TRUE(session.autoTracking);
    hostAnswers = false;
    // Puts the recorded state down by hand: if the failed ping sent the button up, the signal
    // would turn this to false.
    button = true;
    // Calls the reachability test directly, without a click, while tracking is running. Its result
    // is false, yet only the link's failure flag may change, not the tracking.
    EXPECT_FALSE(modes.connect_remote2());
    EXPECT_TRUE(session.autoTracking);
    EXPECT_TRUE(link.linkFailed);
    EXPECT_TRUE(button);
    EXPECT_EQ(messages.size(), 1u);

    hostAnswers = true;
    // The same call recovers by itself once the host answers: the failure flag is cleared and the
    // source counts as connected, with no new click.
    EXPECT_TRUE(modes.connect_remote2());
    EXPECT_FALSE(link.linkFailed);
    EXPECT_TRUE(link.sourceConnected);
}

TEST_F(SourceModesTest, SwitchingOffOverwritesTheLastLineAndClosesOnlyComPorts)
{
    for (int mode = 0; mode < kDataSourceCount; ++mode) {
        SCOPED_TRACE(mode);
        settings.dataSource = quint8(mode);
        // Tracking is set directly instead of by a click, so nothing is connected here and the
        // recorded calls are those of switching off alone.
        session.autoTracking = true;
        periodEnabled = false;
        panel6 = QStringLiteral("5");
        calls.clear();
        lines.clear();
        modes.btAutoTrackingClick(false);
        EXPECT_FALSE(session.autoTracking);
        EXPECT_TRUE(periodEnabled);
        EXPECT_TRUE(panel6.isEmpty());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].first, restr(261));
        EXPECT_FALSE(lines[0].second);  // replaces the counter line
        // Modes 2 and 5 are the two that open the port when tracking starts, so only they have one
        // to close.
        EXPECT_EQ(calls.contains("closeComPort"), mode == 2 || mode == 5);
    }
}

TEST_F(SourceModesTest, TheManualDownloadRetriesWithAGrowingPauseUntilItSucceeds)
{
    settings.useAlarms = true;
    // Seven failed tries and then one that brings 12 rows. This gives eight tries with seven
    // pauses between them, and the 12 is also what the click returns.
    results = {-1, -1, -1, -1, -1, -1, -1, 12};
    EXPECT_EQ(modes.btDownRemoteClick(), 12);
    // The pause grows by a second with each failure and stays at 5000 from the fifth on, so
    // failures 5, 6 and 7 all wait equally long.
    EXPECT_EQ(pauses, (std::vector<int>{1000, 2000, 3000, 4000, 5000, 5000, 5000}));
    // Only the first try runs without the retry flag.
    EXPECT_EQ(retryFlags, (std::vector<bool>{false, true, true, true, true, true, true, true}));
    EXPECT_EQ(str(calls), "rb1,reset_time,reset_alarm,refresh_all,btSelectClick,refresh_alarm,refresh_scr");
    EXPECT_FALSE(state.manualDownload);
    EXPECT_FALSE(state.downloadRetry);
    // The object picker is locked once and released once for the whole series, not around each
    // try.
    EXPECT_EQ(picker, (QList<bool>{false, true}));
}

TEST_F(SourceModesTest, TheBreakButtonEndsTheRetries)
{
    session.manualDownloadBreak = true;  // a stale request does not stop a new download
    // No results are prepared, so every try fails. The break arrives in the third pause, and a
    // fourth try must not follow: three tries, three pauses.
    breakOnPause = 3;
    EXPECT_EQ(modes.btDownRemoteClick(), -1);
    EXPECT_EQ(retryFlags.size(), 3u);
    EXPECT_EQ(pauses.size(), 3u);
    // After a break nothing is reloaded; only the call made for every download is left.
    EXPECT_EQ(str(calls), "rb1");
    EXPECT_FALSE(state.manualDownload);
    EXPECT_EQ(picker, (QList<bool>{false, true}));
}

TEST_F(SourceModesTest, NothingNewEndsAfterOneTryWithoutAReload)
{
    settings.autoSelectAfterDownload = false;
    // Zero is a successful download without new rows, unlike -1, so it is not tried again.
    results = {0};
    EXPECT_EQ(modes.btDownRemoteClick(), 0);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(str(calls), "rb1");

    // Three new rows with both settings off. Compared with the full sequence of the retry test,
    // reset_time, reset_alarm and refresh_alarm are missing, while btSelectClick is still called.
    results = {3};
    calls.clear();
    settings.useAlarms = false;
    modes.btDownRemoteClick();
    EXPECT_EQ(str(calls), "rb1,refresh_all,btSelectClick,refresh_scr");
}

TEST_F(SourceModesTest, AModeWithoutItsDownloadSaysSo)
{
    modes.hooks.load_from_server = nullptr;
    settings.dataSource = 1;
    // The result is 0 and not -1, since a failure would start the retries for a download that
    // cannot happen.
    EXPECT_EQ(modes.btDownRemoteClick(), 0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].first.contains(sourceKind(DataSource::Service).caption()));
    EXPECT_TRUE(lines[0].second);
}

// The break comes as soon as the first retry's pause has begun (the break
// button shown): a pause that did not end at the break would last its whole
// length, manualRetryDelayMs(1).
TEST_F(SourceModesTest, TheDefaultPauseEndsAtTheBreak)
{
    // Without the hook the pause built into SourceModes runs, in real time.
    modes.hooks.pause = nullptr;
    results = {-1, -1, -1};
    QElapsedTimer pause;
    qint64 pauseMs = -1;
    // The signal comes with true when the pause begins and with false when it ends, so the time
    // between the two is the length of the pause.
    QObject::connect(&modes, &SourceModes::breakButtonShown, [&](bool on) {
        if (!on) {
            pauseMs = pause.elapsed();
            return;
        }
        pause.start();
        // A timer of 0 ms fires only when events are handled, so the break can arrive here only if
        // the pause keeps the event loop running.
        QTimer::singleShot(0, &modes, [this] { session.manualDownloadBreak = true; });
    });
    EXPECT_EQ(modes.btDownRemoteClick(), -1);
    EXPECT_EQ(retryFlags.size(), 1u);
    // A value still at -1 means the button was never hidden, and the comparison below would then
    // pass without any pause.
    ASSERT_GE(pauseMs, 0) << "no pause";
    EXPECT_LT(pauseMs, manualRetryDelayMs(1)) << "the pause ran to its end";
}

TEST_F(SourceModesTest, ThePauseShowsTheBreakButtonWhoseClickEndsTheSeries)
{
    modes.hooks.pause = nullptr;
    results = {-1, -1, -1};
    QList<bool> shown;
    QElapsedTimer pause;
    qint64 pauseMs = -1;
    QObject::connect(&modes, &SourceModes::breakButtonShown, [&](bool on) {
        shown << on;
        if (!on) {
            pauseMs = pause.elapsed();
            return;
        }
        pause.start();
        // Unlike the test above, this one also calls breakClicked after setting the flag, as a
        // real click would.
        QTimer::singleShot(0, &modes, [this] {
            session.manualDownloadBreak = true;  // what the button's click sets
            modes.breakClicked();
        });
    });
    EXPECT_EQ(modes.btDownRemoteClick(), -1);
    // One showing and one hiding: the series ended in its first pause, and the button did not stay
    // behind.
    EXPECT_EQ(shown, (QList<bool>{true, false}));
    EXPECT_EQ(retryFlags.size(), 1u);
    EXPECT_LT(pauseMs, manualRetryDelayMs(1)) << "the pause ran to its end";
}

TEST_F(SourceModesTest, TheMessagesButtonShowsTheWindowAndFillsIt)
{
    modes.btMessGPSClick(true);
    EXPECT_TRUE(state.messagesWindowDown);
    EXPECT_TRUE(messageLog);
    modes.btMessGPSClick(false);
    EXPECT_FALSE(messageLog);
    // With the log forced on, hiding the window no longer stops it: the same click that gave false
    // above now gives true.
    settings.forceMessageLog = true;
    modes.btMessGPSClick(false);
    EXPECT_TRUE(messageLog);
    EXPECT_EQ(str(calls), "window 1,window 0,window 0");
}

TEST(SourceModeSwitch, AutoTrackingIsRequestedInAnyCase)
{
    EXPECT_TRUE(autoTrackingRequested({"-u", "x", "-at"}));
    EXPECT_TRUE(autoTrackingRequested({"-AT"}));
    EXPECT_TRUE(autoTrackingRequested({"-At"}));
    // The whole argument has to match, so a shorter one, one without the dash and one with two
    // dashes are all refused.
    EXPECT_FALSE(autoTrackingRequested({"-a", "at", "--at"}));
    EXPECT_EQ(manualRetryDelayMs(1), 1000);
    // Retry 1 waits 1000 ms; retry 40 would wait 40000 without the upper limit of 5000.
    EXPECT_EQ(manualRetryDelayMs(40), 5000);
}


TEST(SourceModeButtonsWindow, TheSwitchLocksThePeriodControlsOnlyWhenTheSourceConnects)
{
    QTemporaryDir dir;
    App app;
    // The log file lies in the temporary directory, which is removed with it when the test ends.
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    auto* form = new TForm1(app);
    app.addWindow(form);
    SourceModeButtons buttons(app, *form);
    ASSERT_NE(buttons.btMessGPS(), nullptr);
    // The button must also be found on the form by its object name, not only through the accessor.
    EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("btMessGPS")), buttons.btMessGPS());

    app.settings.dataSource = 3;
    bool active = false;
    // The host reads "active" by reference, so the test starts and stops the tracker server by
    // changing the variable.
    test::TrackerOnlyHost server([&active] { return active; });
    buttons.modes.host = &server;

    // The tracker server is not running: the button pops up, nothing else changes.
    ui(form).btAutoTracking->click();
    EXPECT_FALSE(ui(form).btAutoTracking->isChecked());
    EXPECT_FALSE(app.session.autoTracking);
    EXPECT_TRUE(ui(form).btSelect->isEnabled());

    active = true;
    // Plants an old countdown text, so that the empty panel after the click shows that it was
    // cleared.
    ui(form).status->setPanelText(StatusPanel::Countdown, QStringLiteral("7"));
    ui(form).btAutoTracking->click();
    EXPECT_TRUE(ui(form).btAutoTracking->isChecked());
    EXPECT_TRUE(app.session.autoTracking);
    EXPECT_TRUE(ui(form).status->panelText(StatusPanel::Countdown).isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{ui(form).btSelect, ui(form).btDownRemote, ui(form).btObjects,
                                                      ui(form).dtpB_date, ui(form).dtpE_time, ui(form).btMenu})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    ui(form).btAutoTracking->click();
    EXPECT_FALSE(app.session.autoTracking);
    EXPECT_TRUE(ui(form).btSelect->isEnabled());

    // The start-up's "-at" switch goes through the seam and presses the button.
    app.seams.intake.btAutoTrackingClick(true);
    EXPECT_TRUE(ui(form).btAutoTracking->isChecked());
    EXPECT_TRUE(app.session.autoTracking);
    app.seams.intake.btAutoTrackingClick(false);
    EXPECT_FALSE(ui(form).btAutoTracking->isChecked());
}

TEST(SourceModeButtonsWindow, TheMessagesButtonShowsTheWindowAndPopsUpWhenItCloses)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    auto* form = new TForm1(app);
    app.addWindow(form);
    SourceModeButtons buttons(app, *form);
    TfmMessGps window;
    buttons.setMessagesWindow(&window);
    bool logOn = false;
    QObject::connect(&buttons.modes, &SourceModes::messageLogChanged, [&](bool on) { logOn = on; });

    buttons.btMessGPS()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(logOn);
    // The window is closed from its own side, not by the button. The button, the log and the
    // stored state all have to follow, or the next click would hide a window that is already gone.
    window.close();
    EXPECT_FALSE(buttons.btMessGPS()->isChecked());
    EXPECT_FALSE(logOn);
    EXPECT_FALSE(buttons.state.messagesWindowDown);
}

}  // namespace
}  // namespace corvane
