// The whole program as its entry wires it on a networked server that hangs
// (SIGSTOP) while automatic tracking runs: the window keeps answering (the
// longest pause of a 10 ms timer on the main thread stays short), the
// outage is shown all through, and after the server comes back the seat
// goes on without a restart.
#include "app/map_wiring_monitor.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "data/windows/objects_tree.h"
#include "shell/params_file.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QToolButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace corvane {
namespace CORVANE_TU {

// The server stays hung longer than every limit a wait of the program could
// end on: the link watch's probe (kDefaultHangSeconds), the connect time-out
// (10 s) and the send time-out (writeTimeoutSeconds, 30 s). A window that
// waited on the network anywhere in the tracking path would stop for the
// whole time.
constexpr int kHangMs = 40000;
// The longest the main thread may go without turning its event loop. A wait
// on the hung server lasts at least the probe's hang time (5 s); a window
// that only waits for the CPU stays far below this bound even when the whole
// sanitized suite shares the machine (548 ms was seen there, well under
// 200 ms alone). The longest pause of the hang is printed.
constexpr int kLongestPauseMs = 2000;
static_assert(kLongestPauseMs < kDefaultHangSeconds * 1000);

class HungServerProgram : public test::NetworkedProgramSuite {
protected:
    HungServerProgram() : NetworkedProgramSuite("hung") {}

    // Runs the event loop for `ms` (or until `done`), and measures the
    // longest time between two ticks of a 10 ms timer meanwhile.
    static bool runFor(int ms, const std::function<bool()>& done = {}, qint64* longestPause = nullptr)
    {
        QElapsedTimer since;
        since.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longest = std::max(longest, since.restart());
        });
        tick.start(10);
        QElapsedTimer t;
        t.start();
        bool reached = false;
        while (t.elapsed() < ms && !(reached = done && done()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, since.elapsed());
        if (longestPause)
            *longestPause = longest;
        return reached;
    }

    static void exec(QSqlDatabase db, const QString& sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
};

TEST_F(HungServerProgram, TrackingGoesOnAndTheWindowAnswersWhileTheServerHangsAndAfter)
{
    test::WiredRun run(nullptr);
    ASSERT_TRUE(run.started());
    App& app = run.app;
    Program& program = run.wired->program();
    Objects& objects = program.objects();
    ASSERT_TRUE(program.data().isConnected());
    ASSERT_EQ(program.data().db().userName(), server->user());

    // A device of the shared directory with recent messages, so that every
    // pass selects its track.
    exec(run.db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (301, 'Seat truck', 1)"));
    QString rows;
    for (int i = 0; i < 50; ++i)
        rows += QStringLiteral("%1(301, UTC_DATE(), SEC_TO_TIME(GREATEST(0, TIME_TO_SEC(UTC_TIME()) - %2)), 55.75, "
                               "37.6, 255)")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i * 30);
    exec(run.db(), QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message) VALUES ") + rows);
    exec(run.db(), QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                                  "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)"));

    // Automatic tracking in the mode whose messages arrive by themselves
    // (the tracker server's), with alarms and control points, a pass a
    // second or two.
    app.session.busy = false;
    app.settings.dataSource = quint8(DataSource::TrackerServer);
    app.settings.autoTrackPeriod = 1;
    app.settings.useAlarms = true;
    app.settings.ctrlByBookmarks = true;
    MonitorWiring& monitor = run.wired->monitor();
    monitor.trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.settleMs = 300;
    };
    test::ui(run.form1).btServer->click();
    ASSERT_TRUE(monitor.trackerServer.server().isActive());
    app.seams.intake.btAutoTrackingClick(true);
    ASSERT_TRUE(app.session.autoTracking);
    ASSERT_TRUE(runFor(testCapMs(kHangCapMs), [&] { return objects.size() == 1; })) << "the pass did not pick the device up";
    auto* tree = qobject_cast<ObjectsTree*>(test::ui(run.form1).cbObjects);
    ASSERT_NE(tree, nullptr);
    int selections = 0;
    QObject::connect(&monitor.monitor.controller, &SelectionController::selectionFinished, &monitor.monitor,
                     [&selections] { ++selections; });
    ASSERT_TRUE(tree->selection_object(0));
    // Passes select the chosen object's track on the selection's worker.
    ASSERT_TRUE(runFor(testCapMs(kHangCapMs), [&] { return selections >= 2; })) << "the track was not selected";
    qint64 pause = 0;
    runFor(3000, {}, &pause);
    EXPECT_LT(pause, testCapMs(kLongestPauseMs)) << "before the hang";

    // The server hangs while tracking goes on.
    ASSERT_TRUE(server->freeze());
    const QString notice = QStringLiteral("Нет связи с базой данных");
    const auto shown = [&] { return test::ui(run.form1).status->panelText(StatusPanel::Activity); };
    bool noticeSeen = false;
    QElapsedTimer hang;
    hang.start();
    qint64 longest = 0;
    while (hang.elapsed() < kHangMs) {
        runFor(1000, {}, &pause);
        longest = std::max(longest, pause);
        noticeSeen = noticeSeen || shown().startsWith(notice);
        if (noticeSeen) {
            EXPECT_TRUE(shown().startsWith(notice)) << "the outage went from the status bar after "
                                                     << hang.elapsed() << " ms: " << shown().toStdString();
        }
    }
    std::printf("longest pause of the window during the hang: %lld ms\n", static_cast<long long>(longest));
    EXPECT_LT(longest, testCapMs(kLongestPauseMs)) << "the window stopped answering during the hang";
    EXPECT_TRUE(noticeSeen) << "the hang was never shown";
    ASSERT_TRUE(server->thaw());

    // Back without a restart: the outage goes from the status bar, and a
    // device another seat adds now joins through the tracking pass.
    EXPECT_TRUE(runFor(testCapMs(kHangCapMs), [&] { return !shown().startsWith(notice); })) << shown().toStdString();
    EXPECT_TRUE(runFor(testCapMs(kHangCapMs), [&] {
        QSqlQuery q(run.db());
        return q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (302, 'New truck', 1)"));
    })) << "the main connection did not come back";
    const int selectionsBefore = selections;
    EXPECT_TRUE(runFor(testCapMs(kHangCapMs), [&] { return objects.size() == 2 && selections > selectionsBefore + 1; }, &pause))
        << "the passes did not go on: objects " << objects.size() << ", selections " << selections - selectionsBefore;
    EXPECT_LT(pause, testCapMs(kLongestPauseMs)) << "after the hang";
    app.seams.intake.btAutoTrackingClick(false);
    test::ui(run.form1).btServer->click();
}

}  // namespace
}  // namespace corvane
