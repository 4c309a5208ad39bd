// The tracking timer: the countdown in the status log and panel 6, the
// reload through each subsystem's entry point in order, the modes that
// download and the modes that only reselect, and the conditions that hold
// the countdown.
#include "monitor/tracking_timer.h"

#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QStringList>

#include <stdexcept>

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::string str(const QStringList& l)
{
    return l.join(QLatin1Char(',')).toStdString();
}

class TrackingTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.busy = false;
        session.autoTracking = true;
        settings.autoTrackPeriod = 30;
        settings.dataSource = 1;
        TrackingHooks& h = timer.hooks;
        h.trackingButtonDown = [this] { return buttonDown; };
        h.statusBoardBusy = [this] { return boardBusy; };
        h.setCountdownPanel = [this](const QString& t) { panel6 = t; };
        h.enableObjectPicker = [this](bool on) { calls << QStringLiteral("picker %1").arg(on); };
        h.processEvents = [this] { calls << "events"; };
        h.reset_time = [this] { calls << "reset_time"; };
        h.reset_alarm = [this] { calls << "reset_alarm"; };
        h.preselectNewData = [this] { calls << "rb1"; };
        h.load_from_server = [this] {
            calls << "load_from_server";
            EXPECT_TRUE(session.busy);
            return downloaded;
        };
        h.refresh_control_points = [this](bool restart) {
            calls << QStringLiteral("refresh_control_points %1").arg(restart);
        };
        h.btSelectClick = [this] { calls << "btSelectClick"; };
        h.refresh_alarm = [this] { calls << "refresh_alarm"; };
        h.refresh_scr = [this] { calls << "refresh_scr"; };
        h.checkFirstPosition = [this] {
            calls << "checkFirstPosition";
            if (checkFails)
                throw std::runtime_error("no such item");
        };
        h.btLookClick = [this] { calls << "btLookClick"; };
        h.clearPendingHint = [this] { calls << "clearPendingHint"; };
        h.refresh_screen = [this] {
            calls << "refresh_screen";
            EXPECT_FALSE(session.busy);
        };
    }

    Settings settings;
    Session session;
    SourceState state;
    QList<QPair<QString, bool>> lines;
    TrackingTimer timer{settings, session, state,
                        [this](const QString& line, bool append) { lines.append({line, append}); }};
    QStringList calls;
    QString panel6;
    bool buttonDown = true;
    bool boardBusy = false;
    bool checkFails = false;
    int downloaded = 4;
};

TEST_F(TrackingTimerTest, ThePeriodCountsDownInTheLastLineAndTheThirtyFirstTickReloads)
{
    const QString head = restr(184);
    EXPECT_EQ(head, QStringLiteral("Автотрекинг, осталось:"));
    for (int tick = 1; tick <= 30; ++tick) {
        EXPECT_FALSE(timer.tmTrackingTimer()) << tick;
        const QString expected = head + QString::number(31 - tick) + QStringLiteral("секунд");
        EXPECT_EQ(lines.last().first, expected) << tick;
        EXPECT_FALSE(lines.last().second) << tick;
        EXPECT_EQ(panel6, expected);
    }
    // One empty line was added on the first tick; every tick replaced it.
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[0], qMakePair(QString(), true));
    EXPECT_EQ(lines[1].first, QStringLiteral("Автотрекинг, осталось:30секунд"));
    EXPECT_EQ(lines[30].first, QStringLiteral("Автотрекинг, осталось:1секунд"));
    EXPECT_TRUE(calls.isEmpty());

    EXPECT_TRUE(timer.tmTrackingTimer());
    EXPECT_EQ(state.trackingCountdown, 0);
    EXPECT_FALSE(session.busy);
    // The next period starts with a new line.
    lines.clear();
    timer.tmTrackingTimer();
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(TrackingTimerTest, ADownloadThatBringsMessagesRunsTheEntryPointsInOrder)
{
    settings.useAlarms = true;
    state.trackingCountdown = 30;
    EXPECT_TRUE(timer.tmTrackingTimer());
    EXPECT_EQ(str(calls),
              "picker 0,events,reset_time,reset_alarm,rb1,load_from_server,btSelectClick,"
              "refresh_alarm,refresh_scr,checkFirstPosition,btLookClick,clearPendingHint,"
              "refresh_screen,picker 1");
}

TEST_F(TrackingTimerTest, EachModeReloadsItsOwnWay)
{
    struct Case {
        int mode;
        int downloaded;
        const char* middle;  // what runs after rb1
    } cases[] = {
        {0, 4, "load_from_server,btSelectClick"},
        {1, 0, "load_from_server,picker 1"},
        {1, -1, "load_from_server,picker 1"},
        {2, 0, "refresh_control_points 1,btSelectClick"},
        {3, 0, "refresh_control_points 1,btSelectClick"},
        {4, 2, "load_from_server,btSelectClick"},
        {5, 0, "refresh_control_points 1,btSelectClick"},
        {6, 9, "load_from_server,btSelectClick"},
        {7, 9, "picker 1"},
    };
    for (const Case& c : cases) {
        settings.dataSource = quint8(c.mode);
        downloaded = c.downloaded;
        calls.clear();
        state.trackingCountdown = settings.autoTrackPeriod;
        ASSERT_TRUE(timer.tmTrackingTimer()) << c.mode;
        const QString all = calls.join(QLatin1Char(','));
        EXPECT_TRUE(all.contains(QStringLiteral("rb1,") + QLatin1String(c.middle)))
            << c.mode << ": " << all.toStdString();
        // Period and alarm period move to the present whatever arrives.
        EXPECT_TRUE(calls.contains("reset_time"));
        EXPECT_TRUE(calls.contains("reset_alarm"));
        EXPECT_FALSE(session.busy);
    }
}

TEST_F(TrackingTimerTest, AFailureCheckingTheFirstPositionStillCentresAndRedraws)
{
    checkFails = true;
    state.trackingCountdown = 30;
    EXPECT_TRUE(timer.tmTrackingTimer());
    EXPECT_TRUE(calls.contains("btLookClick"));
    EXPECT_TRUE(calls.contains("refresh_screen"));
}

TEST_F(TrackingTimerTest, AFailingDownloadDoesNotLeaveTheProgramBusy)
{
    timer.hooks.load_from_server = []() -> int { throw std::runtime_error("lost"); };
    state.trackingCountdown = 30;
    EXPECT_THROW(timer.tmTrackingTimer(), std::runtime_error);
    EXPECT_FALSE(session.busy);
    EXPECT_EQ(calls.last(), QStringLiteral("picker 1"));
}

TEST_F(TrackingTimerTest, TheCountdownPausesWhileSomethingElseRuns)
{
    struct Case {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"button up", [this] { buttonDown = false; }},
        {"closing", [this] { session.closing = true; }},
        {"tracking off", [this] { session.autoTracking = false; }},
        {"manual download", [this] { state.manualDownload = true; }},
        {"busy", [this] { session.busy = true; }},
        {"status board", [this] { boardBusy = true; }},
    };
    for (const Case& c : cases) {
        SetUp();
        buttonDown = true;
        boardBusy = false;
        session.closing = false;
        state = SourceState();
        state.trackingCountdown = 5;
        c.set();
        EXPECT_FALSE(timer.tmTrackingTimer()) << c.what;
        EXPECT_EQ(state.trackingCountdown, 5) << c.what;
    }
}

}  // namespace
}  // namespace corvane
