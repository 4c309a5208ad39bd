// The tracking timer: the countdown in the status log and panel 6, the
// reload through each subsystem's entry point in order, the modes that
// download and the modes that only reselect, and the conditions that hold
// the countdown.
#include "monitor/tracking_timer.h"

#include "intake/source_modes.h"
#include "tests/support/fake_source_host.h"
#include "monitor/lamp_tick.h"
#include "monitor/point_list_model.h"
#include "monitor/selection_controller.h"
#include "shell/daycount.h"
#include "shell/form_defaults.h"
#include "shell/message_balloon.h"
#include "tests/intake/tracker_server_fixture.h"

#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_lamps.h"
#include "tests/support/fake_tracking.h"
#include "tests/support/test_caps.h"

#include <QStringList>

#include <stdexcept>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;

// Joins recorded calls with commas, so one comparison checks which parts ran, in what order and
// how often, and gtest prints both sides as plain text.
std::string str(const QStringList& l)
{
    return l.join(QLatin1Char(',')).toStdString();
}

// Drives the timer with every part faked. The lambdas set in SetUp read buttonDown, boardBusy,
// checkFails and downloaded when they are called, so a test can change these after SetUp and the
// next tick sees the new value. Calls made during a reload go into `calls`, log output into
// `lines`, panel text into `panel6`; a counting tick touches only the last two.
class TrackingTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.busy = false;
        session.autoTracking = true;
        settings.autoTrackPeriod = 30;
        settings.dataSource = 1;
        fake.attach(timer);
        test::TrackingCalls& h = fake.calls;
        h.trackingButtonDown = [this] { return buttonDown; };
        h.statusBoardBusy = [this] { return boardBusy; };
        h.setCountdownPanel = [this](const QString& t) { panel6 = t; };
        // The bool is formatted as a number: "picker 0" is the picker switched off, "picker 1"
        // switched on.
        h.enableObjectPicker = [this](bool on) { calls << QStringLiteral("picker %1").arg(on); };
        h.processEvents = [this] { calls << "events"; };
        // Each log call is kept with its flag: true adds a line, false replaces the last one. The
        // list itself never replaces anything, so its size is the number of calls made.
        h.logLine = [this](const QString& line, bool append) { lines.append({line, append}); };
        h.reset_time = [this] { calls << "reset_time"; };
        h.reset_alarm = [this] { calls << "reset_alarm"; };
        h.preselectNewData = [this] { calls << "rb1"; };
        h.load_from_server = [this] {
            calls << "load_from_server";
            // The busy flag has to be up while the download runs.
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
            // Recorded before the throw, so the call shows in the list even when it fails.
            calls << "checkFirstPosition";
            if (checkFails)
                throw std::runtime_error("no such item");
        };
        h.btLookClick = [this] { calls << "btLookClick"; };
        h.clearPendingHint = [this] { calls << "clearPendingHint"; };
        h.refresh_screen = [this] {
            calls << "refresh_screen";
            // By the time of the redraw the busy flag must be down again, which fixes where in the
            // reload it is cleared.
            EXPECT_FALSE(session.busy);
        };
    }

    Settings settings;
    Session session;
    SourceState state;
    QList<QPair<QString, bool>> lines;
    test::FakeTracking fake;
    // Built from the three members declared above it. Members are initialised in declaration
    // order, so settings, session and state must stay ahead of the timer.
    TrackingTimer timer{settings, session, state};
    QStringList calls;
    QString panel6;
    bool buttonDown = true;
    bool boardBusy = false;
    bool checkFails = false;
    int downloaded = 4;
};

// With a period of 30, ticks 1 to 30 only count and return false; tick 31 reloads and returns
// true.
TEST_F(TrackingTimerTest, ThePeriodCountsDownInTheLastLineAndTheThirtyFirstTickReloads)
{
    const QString head = restr(184);
    EXPECT_EQ(head, QStringLiteral("Автотрекинг, осталось:"));
    for (int tick = 1; tick <= 30; ++tick) {
        EXPECT_FALSE(timer.tmTrackingTimer()) << tick;
        // Tick 1 shows 31 - 1 = 30 seconds left and tick 30 shows 1, so the text never reaches 0.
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
    // None of the reload's parts ran during the thirty counting ticks.
    EXPECT_TRUE(calls.isEmpty());

    EXPECT_TRUE(timer.tmTrackingTimer());
    // The counter runs upward: it holds the ticks already counted, and a reload sets it back to 0.
    EXPECT_EQ(state.trackingCountdown, 0);
    EXPECT_FALSE(session.busy);
    // The next period starts with a new line.
    lines.clear();
    timer.tmTrackingTimer();
    // Two calls again: the empty line added for the new period, then the countdown text that
    // replaces it.
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(TrackingTimerTest, ADownloadThatBringsMessagesRunsTheEntryPointsInOrder)
{
    settings.useAlarms = true;
    // A counter equal to the period of 30 makes the very next tick the reloading one, which spares
    // the test thirty counting ticks.
    state.trackingCountdown = 30;
    EXPECT_TRUE(timer.tmTrackingTimer());
    // The whole list is compared, so an extra, missing or swapped call fails. The picker is off
    // from the first step to the last, and the period and alarm times are reset before the
    // download starts.
    EXPECT_EQ(str(calls),
              "picker 0,events,reset_time,reset_alarm,rb1,load_from_server,btSelectClick,"
              "refresh_alarm,refresh_scr,checkFirstPosition,btLookClick,clearPendingHint,"
              "refresh_screen,picker 1");
}

TEST_F(TrackingTimerTest, EachModeReloadsItsOwnWay)
{
    // Modes 0, 1, 4 and 6 download; mode 1 is given 0 and -1 here, and neither leads to a new
    // selection. Modes 2, 3 and 5 download nothing: they refresh the control points and reselect,
    // although `downloaded` is 0. Mode 7 does neither and goes straight to switching the picker
    // back on.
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
        // Set again for each case, because the reload of the case before left the counter at 0.
        state.trackingCountdown = settings.autoTrackPeriod;
        ASSERT_TRUE(timer.tmTrackingTimer()) << c.mode;
        const QString all = calls.join(QLatin1Char(','));
        // The text must follow "rb1," directly, so nothing can slip in between. For mode 1 with 0
        // messages the list has to read "rb1,load_from_server,picker 1", which also rules out a
        // selection or a redraw before the picker comes back.
        EXPECT_TRUE(all.contains(QStringLiteral("rb1,") + QLatin1String(c.middle)))
            << c.mode << ": " << all.toStdString();
        // Period and alarm period move to the present whatever arrives.
        EXPECT_TRUE(calls.contains("reset_time"));
        EXPECT_TRUE(calls.contains("reset_alarm"));
        EXPECT_FALSE(session.busy);
    }
}

// The exception from checkFirstPosition stays inside the timer: the tick still returns true and
// the later steps still run.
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
    // Replaces the fixture's download after the timer was attached. This one does not record
    // itself, so "load_from_server" is absent from `calls`.
    fake.calls.load_from_server = []() -> int { throw std::runtime_error("lost"); };
    state.trackingCountdown = 30;
    // Unlike a failed check of the first position, a failed download reaches the caller. On the
    // way out the busy flag is cleared and the picker switched on; otherwise a later tick would
    // find the program busy and hold the countdown.
    EXPECT_THROW(timer.tmTrackingTimer(), std::runtime_error);
    EXPECT_FALSE(session.busy);
    EXPECT_EQ(calls.last(), QStringLiteral("picker 1"));
}

// Each condition is set alone, so each one must be enough by itself to hold the countdown.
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
        // Called again to put busy and autoTracking back. It does not touch buttonDown, boardBusy,
        // closing or the state, so those are reset by hand below; without that a condition would
        // leak into the next case and hide a broken one.
        SetUp();
        buttonDown = true;
        boardBusy = false;
        session.closing = false;
        state = SourceState();
        // 5 lies inside the period of 30, so a tick that was not held would change it without
        // starting a reload.
        state.trackingCountdown = 5;
        c.set();
        EXPECT_FALSE(timer.tmTrackingTimer()) << c.what;
        EXPECT_EQ(state.trackingCountdown, 5) << c.what;
    }
}


// The whole road in mode 3: a device sends, the tracker server stores, the
// countdown runs out, the selected object's messages reload, the new point
// is the checked first position and the car sprite stands on it.
class TrackingRoad : public test::TrackerServerTest {};

TEST_F(TrackingRoad, ADevicePacketReachesTheSelectionWithinOnePeriod)
{
    startServer();
    // The packet and the selection request share this number; with different ones the stored point
    // would not be selected.
    constexpr quint16 kDevice = 345;
    Settings settings;
    settings.dataSource = 3;
    settings.autoTrackPeriod = 2;
    Session session;
    session.busy = false;
    MessageBalloon balloon;
    LinkState link;
    SourceState state;
    SourceModes modes(settings, session, balloon, link, state);
    test::TrackerOnlyHost host([&] { return server.isActive(); });
    modes.host = &host;
    // Tracking is switched on through the mode code and not by setting the flag, so the test also
    // covers that step.
    modes.btAutoTrackingClick(true);
    ASSERT_TRUE(session.autoTracking);

    Selection selection;
    PointListModel points(selection);
    SelectionController controller(selection);
    controller.setTrackerBusyFlag(&server.busyFlag());
    struct Source : SelectionSource {
        ConnectionParams params;
        Settings* settings = nullptr;
        ConnectionParams connection() override { return params; }
        std::optional<SelectionRequest> buildRequest() override
        {
            SelectionRequest r;
            r.objectIndex = 0;
            r.idObj = kDevice;
            r.dataSource = DataSource::TrackerServer;
            // Times are counted in days: the window runs from two days ago to one day ahead, and a
            // position stamped 0.01 day (about 14 minutes) ago falls well inside it.
            r.t1 = Now() - 2;
            r.t2 = Now() + 1;
            r.filter.filter = filterPreset(*settings, 1);
            r.filter.nowStored = Now();
            // Dropping the fraction of the day count leaves the start of the day.
            r.filter.todayStart = double(qint64(Now()));
            r.nowLocal = Now();
            return std::optional<SelectionRequest>(r);
        }
    } source;
    source.params = config.database;
    // buildRequest dereferences this pointer, so it has to be set before the first selection.
    source.settings = &settings;
    controller.setSource(&source);
    // Rebuilds the point list when a selection is applied, so the rows match the new records
    // before one of them is checked.
    QObject::connect(&controller, &SelectionController::selectionApplied, [&] { points.refresh_points_gps(); });

    TrackingTimer timer(settings, session, state);
    test::FakeTracking parts;
    parts.attach(timer);
    int redraws = 0;
    parts.calls.trackingButtonDown = [&] { return session.autoTracking; };
    // Waits for the selection to finish, because the timer goes straight on to checkFirstPosition,
    // which reads the records it brings.
    parts.calls.btSelectClick = [&] {
        controller.btSelectClick();
        controller.waitIdle(20000);
    };
    // Checks the first record that is a position, skipping others; with no position in the list
    // nothing gets checked.
    parts.calls.checkFirstPosition = [&] {
        const auto& recs = selection.trackPoints.records();
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].isPosition()) {
                points.setChecked(int(i), true);
                break;
            }
        points.get_chPointsChecked();
    };
    parts.calls.refresh_screen = [&] { ++redraws; };

    LampTick lamps(settings, session, link);
    test::FakeLamps lampParts;
    lampParts.attach(lamps);
    // An empty optional stands for no known car position, so stale coordinates are not handed to
    // the lamps.
    lampParts.inputs.carPosition = [&] {
        return selection.carPosValid ? std::optional<GeoPoint>(GeoPoint{selection.carPosLon, selection.carPosLat})
                                     : std::nullopt;
    };
    lampParts.inputs.checkedPositions = [&] {
        QVector<GeoPoint> out;
        for (int i : points.checkedPointIndexes()) {
            const TrackPoint& p = selection.trackPoints.records()[size_t(i)];
            out.append({p.lon, p.lat});
        }
        return out;
    };

    // The device sends one position.
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    TrackerPacketFields fields;
    fields.device = kDevice;
    ASSERT_TRUE(peer.send(build_tracker_packet(fields, {position_record(Now() - 0.01, 7)})));
    QByteArray reply;
    // The ticks start only after the server's 9-byte reply, so the reload cannot run ahead of the
    // packet.
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);

    EXPECT_FALSE(timer.tmTrackingTimer());
    EXPECT_FALSE(timer.tmTrackingTimer());
    // The packet has arrived, yet the selection stays empty: new data enters only through the
    // reload.
    EXPECT_TRUE(selection.trackPoints.records().empty());
    EXPECT_TRUE(timer.tmTrackingTimer());  // the third tick of a 2 s period reloads

    ASSERT_EQ(selection.trackPoints.records().size(), 1u);
    const TrackPoint& p = selection.trackPoints.records()[0];
    EXPECT_TRUE(p.isPosition());
    EXPECT_EQ(points.rowCount(), 1);
    EXPECT_TRUE(points.isChecked(0));
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(session.busy);

    lamps.tmLampsTimer();
    ASSERT_TRUE(lamps.frame().car);
    // The car and the one checked mark must both stand on the point that was reloaded, which ties
    // the device's packet to what is drawn.
    EXPECT_EQ(lamps.frame().carPosition, (GeoPoint{p.lon, p.lat}));
    ASSERT_EQ(lamps.frame().checkedMarks.size(), 1);
    EXPECT_EQ(lamps.frame().checkedMarks[0], (GeoPoint{p.lon, p.lat}));
}

}  // namespace
}  // namespace corvane
