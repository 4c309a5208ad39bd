// The tracker server inside the whole program, wired as the entry wires it
// (the main window, the map, the monitor, the objects and their queue of new
// ones), in data-source mode 3 and started by its button. 200 devices the
// objects directory lacks connect at once, so each is added to the
// directory, announced and joins the objects while the rows pour in. Prints
// the rows stored a second against bare 500-row INSERTs of the same rows on
// the same private server in the same run (the median of a sample before the
// run and two after it), for one and for ten records a
// packet, and the longest pause of the main thread meanwhile (the longest
// gap between two ticks of a 10 ms timer). bench_tracker_server measures the
// server alone.
//
//   bench_tracker_window [peers=200] [records per device=500] [records per packet: both]
#include <QApplication>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "app/wired_program.h"
#include "bench/support/bench_database.h"
#include "bench/support/bench_program.h"
#include "bench/support/goal_line.h"
#include "bench/support/main_thread_pause.h"
#include "bench/support/tracker_load.h"
#include "data/objects.h"
#include "intake/tracker_server.h"
#include "platform/appdir.h"
#include "shell/windows/tform1.h"

using namespace corvane;

namespace {

constexpr char kName[] = "bench_tracker_window";

double failed(const QString& what)
{
    bench_fail(kName, what);
    return -1;
}

struct Shape {
    int peers = 0;
    int packets = 0;
    int perPacket = 0;
    int firstDevice = 0;
};

// One shape through the program's server button. Returns the ratio, or a
// negative number after a failure.
double run_shape(WiredProgram& wired, QToolButton& btServer, QSqlDatabase& db, const Shape& shape)
{
    QString error;
    const TrackerLoad load = make_tracker_load(shape.peers, shape.packets, shape.perPacket, shape.firstDevice);
    const qint64 total = load.rows.size();
    BaselineSamples baseline;
    if (!sample_baseline(db, load, baseline, &error))
        return failed(error);

    TrackerServer& server = wired.monitor().trackerServer.server();
    Objects& objects = wired.program().objects();
    const int objectsBefore = objects.size();
    // The server's count of stored batches runs on over its starts.
    const qint64 batchesBefore = server.storedBatches();
    btServer.click();
    if (!server.isActive())
        return failed(QStringLiteral("the server button did not start the server"));

    // The devices send from their own threads; this thread runs the
    // program's event loop and times its ticks.
    std::atomic<bool> done{false};
    int failures = 0;
    double serverSeconds = 0;
    std::thread devices([&] {
        failures = drive_tracker_load(load, server.port(), &serverSeconds);
        done = true;
    });
    const MainThreadPauses sending = run_events_until([&] { return done.load(); }, std::numeric_limits<qint64>::max());
    devices.join();
    // Until the new devices have all joined the objects (60 s at most).
    const MainThreadPauses joining = run_events_until(
        [&] { return objects.size() >= objectsBefore + shape.peers; }, std::max<qint64>(0, 60000 - sending.elapsedMs));
    const qint64 joinedMs = sending.elapsedMs + joining.elapsedMs;
    const qint64 worstGap = std::max(sending.longestMs, joining.longestMs);

    const qint64 batches = server.storedBatches() - batchesBefore;
    btServer.click();
    if (server.isActive())
        return failed(QStringLiteral("the server button did not stop the server"));
    if (failures > 0)
        return failed(QStringLiteral("%1 devices did not get every answer").arg(failures));
    if (count_stored_rows(db) != total)
        return failed(QStringLiteral("the server stored %1 rows of %2").arg(count_stored_rows(db)).arg(total));
    if (objects.size() != objectsBefore + shape.peers)
        return failed(QStringLiteral("%1 of %2 new devices joined the objects")
                          .arg(objects.size() - objectsBefore)
                          .arg(shape.peers));

    const double rate = total / serverSeconds;
    empty_stored_rows(db);
    for (int i = 0; i < 2; ++i)
        if (!sample_baseline(db, load, baseline, &error))
            return failed(error);
    const double baselineRate = baseline.median();
    std::printf("rows: %lld (%d new devices x %d packets x %d records)\n", static_cast<long long>(total),
                shape.peers, shape.packets, shape.perPacket);
    std::printf("bare INSERT, 500 rows a statement:      %.0f rows/s (median of %s)\n", baselineRate,
                qPrintable(baseline.text()));
    std::printf("tracker server with the window:         %.0f rows/s (%.0f rows an INSERT)\n", rate,
                batches > 0 ? double(total) / double(batches) : 0.0);
    std::printf("ratio (%d record%s a packet, window): %.2f\n", shape.perPacket, shape.perPacket == 1 ? "" : "s",
                rate / baselineRate);
    if (shape.perPacket == 1) {
        const std::string figure = "tracker with the window, " + std::to_string(shape.peers) +
                                   " devices, 1-record packets / bare INSERTs";
        print_goal(figure.c_str(), rate / baselineRate, GoalKind::AtLeast, 0.8);
    }
    std::printf("new devices all in the objects after:   %lld ms\n", static_cast<long long>(joinedMs));
    std::printf("longest main-thread pause (10 ms timer): %lld ms\n", static_cast<long long>(worstGap));
    std::fflush(stdout);
    return rate / baselineRate;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int peers = argc > 1 ? std::atoi(argv[1]) : 200;
    const int perDevice = argc > 2 ? std::atoi(argv[2]) : 500;
    const int onlyShape = argc > 3 ? std::atoi(argv[3]) : 0;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    QSqlDatabase db = database.db();
    setAppDir(database.path(QStringLiteral("home")));

    int failures = 0;
    {
        BenchProgram bench;
        if (!bench.start(database, &error))
            return bench_fail(kName, error);
        WiredProgram& wired = bench.wired();
        // The objects as the start-up loads them (none yet: every device is new).
        wired.program().refresh_all_objects();
        // Any free port on this machine in place of the configured one.
        wired.monitor().trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
            config.address = QHostAddress::LocalHost;
            config.port = 0;
        };
        auto* btServer = bench.form1()->findChild<QToolButton*>(QStringLiteral("btServer"));
        if (!btServer)
            return bench_fail(kName, QStringLiteral("no server button"));

        int firstDevice = 1000;
        for (const int perPacket : {1, 10}) {
            if (onlyShape > 0 && perPacket != onlyShape)
                continue;
            const Shape shape{peers, perDevice / perPacket, perPacket, firstDevice};
            firstDevice += 1000;
            if (run_shape(wired, *btServer, db, shape) < 0)
                ++failures;
        }
    }
    return failures > 0 ? 1 : 0;
}
