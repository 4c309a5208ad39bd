// Restoring an archive of old messages of one object (made by the
// archiving pass) into a gps_coords that holds other messages already,
// against the `mariadb` client loading the archive's SQL file into an
// empty copy of the table, in the same run on the same server.
//
// The table is filled as the tracker fills it, never loaded into an empty
// table in bulk, so the server keeps no key statistics for it: the state
// in which the restore's check for rows held already once read the rows
// held before again for every archived row.
//
// Usage: bench_archive_restore [archive rows] [other rows]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/bench_database.h"
#include "bench/support/default_distance.h"
#include "bench/support/goal_line.h"
#include "data/archive_restore.h"
#include "data/old_data_archive.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

int fail(const QString& what)
{
    return bench_fail("bench_archive_restore", what);
}

// `rows` messages from `first` on, one every 10 seconds: object 1's from
// 2020-09-13 (the old ones the archive takes), or those of objects 2..51
// in turn from 2026-02-02 (newer ones that stay) when `obj` is 0.
QString fillStatement(qint64 first, qint64 rows, int obj)
{
    const QString object = obj > 0 ? QString::number(obj) : QStringLiteral("2 + seq % 50");
    const QString start = obj > 0 ? QStringLiteral("1600000000") : QStringLiteral("1770000000");
    return QStringLiteral(
               "INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
               "contr, lcontr, `system`, angle, starter, online, kvit, sim) "
               "SELECT %1, FROM_UNIXTIME(%4 + seq * 10), DATE(FROM_UNIXTIME(%4 + seq * 10)), "
               "TIME(FROM_UNIXTIME(%4 + seq * 10)), 55.0 + seq / 1e7, 37.0 + seq / 3e7, seq % 300, "
               "seq % 120, IF(seq % 11 = 0, 2, 255), 9, IF(seq % 7 = 0, 'Склад', 'NOP'), seq / 13, 0, seq % 360, 1, "
               "1, 0, 0 FROM seq_%2_to_%3")
        .arg(object)
        .arg(first)
        .arg(first + rows - 1)
        .arg(start);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const qint64 others = argc > 2 ? std::atoll(argv[2]) : 1000000;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return fail(error);
    QSqlDatabase db = bench.db();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) SELECT seq, 'o' FROM seq_1_to_51")))
        return fail(q.lastError().text());
    // One row first: the table is never empty when the rest arrive, so the
    // server never builds its keys in bulk (and never counts them).
    if (!q.exec(fillStatement(1, 1, 0)) || !q.exec(fillStatement(2, others - 1, 0))
        || !q.exec(fillStatement(1, rows, 1)))
        return fail(q.lastError().text());

    // The archive: object 1's messages, moved out by the archiving pass.
    OldDataPlan plan;
    plan.objects << 1;
    plan.cutoff = QStringLiteral("2026-01-01");
    plan.folder = bench.path(QStringLiteral("archives/bench/"));
    plan.moment = QDateTime::currentDateTime();
    DefaultDistance distance;
    OldDataArchiver archiver(db, &distance, nullptr, nullptr);
    const OldDataResult made = archiver.run(plan);
    if (!made.ok() || made.archives.size() != 1)
        return fail(QStringLiteral("archive not made: ") + made.errors.join(QLatin1Char(' ')));
    if (made.moved != rows)
        return fail(QStringLiteral("%1 rows archived of %2").arg(made.moved).arg(rows));
    const QString zip = made.archives[0];

    // The baseline: the archive's SQL file through the client into an empty
    // copy of the table (the same keys).
    const QString sql = bench.path(QStringLiteral("archive.sql"));
    if (!bench_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip}, QString(), sql, &error))
        return fail(error);
    if (!q.exec(QStringLiteral("CREATE DATABASE copy")) || !q.exec(QStringLiteral("CREATE TABLE copy.gps_coords LIKE gps_coords")))
        return fail(q.lastError().text());
    QElapsedTimer t;
    t.start();
    if (!bench_tool(QStringLiteral("mariadb"),
                    {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + bench.socketPath(),
                     QStringLiteral("--user=root"), QStringLiteral("--default-character-set=cp1251"),
                     QStringLiteral("copy")},
                    sql, QString(), &error))
        return fail(error);
    const double baseMs = double(t.elapsed());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM copy.gps_coords")) || !q.next() || q.value(0).toLongLong() != rows)
        return fail(QStringLiteral("the client loaded %1 rows of %2").arg(q.value(0).toLongLong()).arg(rows));

    t.restart();
    const ArchiveRestoreResult r = restoreArchive(db, zip);
    const double restoreMs = double(t.elapsed());
    if (!r.ok)
        return fail(QStringLiteral("restore: ") + r.error);
    if (r.stored != rows || r.failed != 0)
        return fail(QStringLiteral("restore stored %1 rows of %2 (%3 failed, %4 present)")
                        .arg(r.stored)
                        .arg(rows)
                        .arg(r.failed)
                        .arg(r.present));

    std::printf("archive of %lld messages (%.0f MB zip, %.0f MB SQL); the table held %lld other messages\n",
                static_cast<long long>(rows), double(QFileInfo(zip).size()) / 1e6, double(QFileInfo(sql).size()) / 1e6,
                static_cast<long long>(others));
    std::printf("mariadb client loading the SQL file into an empty copy: %.0f ms (%.0f rows/s)\n", baseMs,
                double(rows) * 1000.0 / baseMs);
    std::printf("archive restore (check, copy, duplicate check, store): %.0f ms (%.0f rows/s)\n", restoreMs,
                double(rows) * 1000.0 / restoreMs);
    const double ratio = restoreMs / baseMs;
    std::printf("ratio archive restore / mariadb client: %.2f\n", ratio);
    print_goal("archive restore / mariadb client", ratio, GoalKind::AtMost, 2.0);
    return 0;
}
