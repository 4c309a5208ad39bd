// The copy and the restore of a database with 1,000,000 message rows
// against the server's own tools in the same run on the same server: the
// copy (every table into one SQL file, one INSERT per row) against
// `mariadb-dump --skip-extended-insert` of the database, and the restore
// (the file checked, loaded into a scratch database, the tables exchanged)
// against the `mariadb` client loading that dump. The zipping of the copy is
// timed on its own.
//
// Each side runs `samples` times in turns with its baseline, and the
// median of the turns' ratios is printed.
//
// Usage: bench_db_backup [rows] [copy|all] [samples=3]
//   copy: the copy and its baseline only (no zip, no restore)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <sys/resource.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "data/db_backup.h"
#include "data/db_restore.h"
#include "data/zip_single.h"

namespace {

// The copy may take at most this share of the time mariadb-dump takes.
constexpr double kCopyGoal = 0.7;

using namespace corvane;

int fail(const QString& what)
{
    return bench_fail("bench_db_backup", what);
}

// CPU time of this program so far (every thread), in ms.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const bool copyOnly = argc > 2 && QByteArray(argv[2]) == "copy";
    const int samples = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return fail(error);
    QSqlDatabase db = bench.db();
    QSqlQuery q(db);
    QElapsedTimer t;
    t.start();
    // Messages of 50 objects, one every 10 seconds, with the text and float
    // columns a message carries.
    if (!q.exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
            "contr, lcontr, `system`, angle, starter, online, kvit, sim) "
            "SELECT seq % 50, FROM_UNIXTIME(1700000000 + seq * 10), DATE(FROM_UNIXTIME(1700000000 + seq * 10)), "
            "TIME(FROM_UNIXTIME(1700000000 + seq * 10)), 55.0 + seq / 1e7, 37.0 + seq / 3e7, seq % 300, seq % 120, "
            "255, 9, IF(seq % 7 = 0, 'Склад', 'NOP'), seq / 13, 0, seq % 360, 1, 1, 0, 0 FROM seq_1_to_%1")
                    .arg(rows)))
        return fail(q.lastError().text());
    std::printf("%d rows stored in %.1f s\n", rows, double(t.elapsed()) / 1000.0);

    const QStringList connect = {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + bench.socketPath(),
                                 QStringLiteral("--user=root")};
    const QString dump = bench.path(QStringLiteral("dump.sql"));
    const QString copy = bench.path(QStringLiteral("copy.sql"));
    // The copy and mariadb-dump in turns, so that the load the machine
    // carries meanwhile falls on both; the median of the ratios of each
    // turn counts.
    std::vector<double> dumpMs, copyMs, copyRatios;
    double copyCpuMs = 0;
    qint64 copiedRows = 0;
    for (int i = 0; i < samples; ++i) {
        t.restart();
        if (!bench_tool(QStringLiteral("mariadb-dump"),
                        connect + QStringList{QStringLiteral("--skip-extended-insert"), bench.params().database},
                        QString(), dump, &error))
            return fail(error);
        dumpMs.push_back(double(t.elapsed()));
        t.restart();
        const double cpuBefore = cpuMs();
        const BackupResult made = backupDatabase(db, copy, false);
        copyMs.push_back(double(t.elapsed()));
        copyCpuMs = cpuMs() - cpuBefore;
        if (!made.ok)
            return fail(made.error);
        copiedRows = made.rows;
        copyRatios.push_back(copyMs.back() / dumpMs.back());
        std::printf("turn %d: mariadb-dump %.0f ms, copy %.0f ms (%.0f ms CPU here), ratio %.2f\n", i + 1,
                    dumpMs.back(), copyMs.back(), copyCpuMs, copyRatios.back());
    }

    // A copy the user stops early: how long until it has ended (the earlier
    // file is kept).
    t.restart();
    qint64 stopAskedMs = -1;
    BackupProgress stopEarly;
    stopEarly.rows = [&](qint64 done, qint64) {
        if (done < 20000)
            return true;
        stopAskedMs = t.elapsed();
        return false;
    };
    const BackupResult stopped = backupDatabase(db, copy, false, stopEarly);
    const double stopMs = double(t.elapsed() - stopAskedMs);
    if (stopped.ok || stopAskedMs < 0)
        return fail(QStringLiteral("the stopped copy did not stop"));
    std::printf("a copy stopped after 20000 rows ended %.0f ms after the stop\n", stopMs);
    std::printf("mariadb-dump --skip-extended-insert: median %.0f ms (%.0f MB)\n", median_of(dumpMs),
                double(QFileInfo(dump).size()) / 1e6);
    std::printf("copy into one SQL file: median %.0f ms (%lld rows, %.0f MB)\n", median_of(copyMs),
                static_cast<long long>(copiedRows), double(QFileInfo(copy).size()) / 1e6);
    const double copyRatio = median_of(copyRatios);
    std::printf("ratio copy / mariadb-dump: median of %d turns %.2f (goal <= %g)\n", samples, copyRatio,
                kCopyGoal);
    if (copyOnly) {
        print_goal("database copy / mariadb-dump", copyRatio, GoalKind::AtMost, kCopyGoal);
        return 0;
    }
    t.restart();
    if (!zipSingleFile(copy, zipPathFor(copy), {}, &error))
        return fail(error);
    const double zipMs = double(t.elapsed());
    std::printf("zipping the copy: %.0f ms\n", zipMs);

    // The mariadb client loading the dump and the restore in turns.
    std::vector<double> loadMs, restoreMs, restoreRatios;
    for (int i = 0; i < samples; ++i) {
        t.restart();
        if (!bench_tool(QStringLiteral("mariadb"), connect + QStringList{bench.params().database}, dump, QString(),
                        &error))
            return fail(error);
        loadMs.push_back(double(t.elapsed()));
        t.restart();
        const RestoreResult restored = restoreDatabase(db, bench.params().database, copy);
        restoreMs.push_back(double(t.elapsed()));
        if (!restored.ok)
            return fail(restored.error + QLatin1Char(' ') + restored.details.join(QLatin1Char(' ')));
        restoreRatios.push_back(restoreMs.back() / loadMs.back());
        std::printf("turn %d: mariadb client loading the dump %.0f ms, restore %.0f ms, ratio %.2f\n", i + 1,
                    loadMs.back(), restoreMs.back(), restoreRatios.back());
    }
    const double restoreRatio = median_of(restoreRatios);
    std::printf("mariadb client loading the dump: median %.0f ms\n", median_of(loadMs));
    std::printf("restore from the SQL file: median %.0f ms\n", median_of(restoreMs));
    std::printf("ratio restore / mariadb client: median of %d turns %.2f (goal <= 2)\n", samples, restoreRatio);
    print_goal("database copy / mariadb-dump", copyRatio, GoalKind::AtMost, kCopyGoal);
    print_goal("database restore / mariadb client loading the dump", restoreRatio, GoalKind::AtMost, 2.0);
    return 0;
}
