// Records stored per second by the tracker server with 200 concurrent
// devices, against a bare multi-row INSERT (500 rows per statement) of the
// same rows on the same private server in the same run (the median of a
// sample before the server's run and two after it). Two packet shapes:
// one record a packet (trackers online) and ten. Prints a ratio for each.
// bench_tracker_window measures the same with the whole program around it.
//
//   bench_tracker_server [peers=200] [records per device=500] [records per packet: both]
#include <QCoreApplication>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "bench/support/tracker_load.h"
#include "intake/tracker_server.h"

using namespace corvane;

namespace {

double failed(const QString& what)
{
    bench_fail("bench_tracker_server", what);
    return -1;
}

// One shape: `packets` packets of `perPacket` records from each of `peers`
// devices. Returns the ratio, or a negative number after a failure.
double run_shape(const ConnectionParams& params, QSqlDatabase& db, int peers, int packets, int perPacket)
{
    QString error;
    const TrackerLoad load = make_tracker_load(peers, packets, perPacket, 100);
    const qint64 total = load.rows.size();
    BaselineSamples baseline;
    if (!sample_baseline(db, load, baseline, &error))
        return failed(error);

    TrackerServer server;
    TrackerServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.database = params;
    if (!server.start(config, &error))
        return failed(QStringLiteral("server: ") + error);
    // The server's complaints, straight from its thread.
    QObject::connect(
        &server, &TrackerServer::statusLine, &server,
        [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }, Qt::DirectConnection);
    double serverSeconds = 0;
    const int failures = drive_tracker_load(load, server.port(), &serverSeconds);
    const qint64 batches = server.storedBatches();
    server.stop();
    if (failures > 0)
        return failed(QStringLiteral("%1 devices did not get every answer").arg(failures));
    if (count_stored_rows(db) != total)
        return failed(QStringLiteral("the server stored %1 rows of %2").arg(count_stored_rows(db)).arg(total));

    const double serverRate = total / serverSeconds;
    empty_stored_rows(db);
    for (int i = 0; i < 2; ++i)
        if (!sample_baseline(db, load, baseline, &error))
            return failed(error);
    const double baselineRate = baseline.median();
    // For comparison: bare statements of the size the server made, with the
    // rows in the order they came.
    const double batchRows = batches > 0 ? double(total) / double(batches) : 1.0;
    const double arrivalRate = arrival_order_rows_per_second(db, load, std::max(1, qRound(batchRows)), &error);
    if (arrivalRate < 0)
        return failed(error);
    std::printf("rows: %lld (%d devices x %d packets x %d records)\n", static_cast<long long>(total), peers, packets,
                perPacket);
    std::printf("bare INSERT, 500 rows a statement: %.0f rows/s (median of %s)\n", baselineRate,
                qPrintable(baseline.text()));
    std::printf("tracker server, %d devices:        %.0f rows/s (%.0f rows an INSERT)\n", peers, serverRate,
                batches > 0 ? double(total) / double(batches) : 0.0);
    std::printf("ratio (%d record%s a packet): %.2f\n", perPacket, perPacket == 1 ? "" : "s",
                serverRate / baselineRate);
    if (perPacket == 1)
        print_goal("tracker server, 1-record packets / bare INSERTs", serverRate / baselineRate, GoalKind::AtLeast,
                   0.8);
    else if (perPacket == 10)
        print_goal("tracker server, 10-record packets / bare INSERTs", serverRate / baselineRate, GoalKind::AtLeast,
                   1.2);
    std::printf("  for comparison, bare INSERT of %.0f rows a statement in arrival order: %.0f rows/s "
                "(server / that: %.2f)\n",
                batchRows, arrivalRate, serverRate / arrivalRate);
    std::fflush(stdout);
    return serverRate / baselineRate;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int peers = argc > 1 ? std::atoi(argv[1]) : 200;
    const int perDevice = argc > 2 ? std::atoi(argv[2]) : 500;
    const int onlyShape = argc > 3 ? std::atoi(argv[3]) : 0;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail("bench_tracker_server", error);
    QSqlDatabase db = database.db();

    int failures = 0;
    for (const int perPacket : {1, 10}) {
        if (onlyShape > 0 && perPacket != onlyShape)
            continue;
        if (run_shape(database.params(), db, peers, perDevice / perPacket, perPacket) < 0)
            ++failures;
    }
    return failures > 0 ? 1 : 0;
}
