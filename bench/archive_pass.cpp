// One pass of the archiving of old messages over 1,000,000 old rows (the
// snapshot, the archive written, zipped and read back, the mileage carried
// and the rows deleted) against `mariadb-dump --skip-extended-insert` of
// the same rows followed by `zip` of the dump, in the same run on the same
// server.
//
// Usage: bench_archive_pass [rows]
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
#include "data/old_data_archive.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

int fail(const QString& what)
{
    // The result becomes main's exit status, so a step that fails can be reported and ended with
    // one `return fail(...)`.
    return bench_fail("bench_archive_pass", what);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // Declared after `app`, so it is destroyed first, while the Qt application object that the SQL
    // drivers need still exists.
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return fail(error);
    QSqlDatabase db = bench.db();
    QSqlQuery q(db);
    // Old messages of 50 objects, one every 10 seconds.
    if (!q.exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
            "contr, lcontr, `system`, angle, starter, online, kvit, sim) "
            "SELECT seq % 50, FROM_UNIXTIME(1600000000 + seq * 10), DATE(FROM_UNIXTIME(1600000000 + seq * 10)), "
            "TIME(FROM_UNIXTIME(1600000000 + seq * 10)), 55.0 + seq / 1e7, 37.0 + seq / 3e7, seq % 300, seq % 120, "
            "255, 9, IF(seq % 7 = 0, 'Склад', 'NOP'), seq / 13, 0, seq % 360, 1, 1, 0, 0 FROM seq_1_to_%1")
                    .arg(rows)))
        return fail(q.lastError().text());
    // Ids 0 to 49 match the `seq % 50` of the messages, so each message belongs to an object that
    // exists.
    if (!q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) SELECT seq, 'o' FROM seq_0_to_49")))
        return fail(q.lastError().text());

    // `--no-defaults` has to stay the first argument, because the MariaDB tools accept it only
    // there; that is why this list is put in front of the others.
    const QStringList connect = {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + bench.socketPath(),
                                 QStringLiteral("--user=root")};
    const QString dump = bench.path(QStringLiteral("dump.sql"));
    QElapsedTimer t;
    t.start();
    // The baseline must run before the archive pass, which deletes the rows that the dump reads.
    if (!bench_tool(QStringLiteral("mariadb-dump"),
                    connect + QStringList{QStringLiteral("--skip-extended-insert"), bench.params().database,
                                          QStringLiteral("gps_coords")},
                    QString(), dump, &error))
        return fail(error);
    if (!bench_tool(QStringLiteral("zip"),
                    {QStringLiteral("-q"), QStringLiteral("-j"), bench.path(QStringLiteral("dump.zip")), dump},
                    QString(), QString(), &error))
        return fail(error);
    const double baseMs = double(t.elapsed());

    OldDataPlan plan;
    for (int i = 0; i < 50; ++i)
        plan.objects << i;
    // Must lie after the newest message. With 1,000,000 rows the last one is at 1600000000 +
    // 10,000,000 seconds, in January 2021; beyond about 16.7 million rows some would be newer than
    // the cutoff.
    plan.cutoff = QStringLiteral("2026-01-01");
    plan.folder = bench.path(QStringLiteral("archives/bench/"));
    plan.moment = QDateTime::currentDateTime();
    // Restarted only now, so that filling in the plan counts for neither side.
    t.restart();
    DefaultDistance distance;
    OldDataArchiver archiver(db, &distance, nullptr, nullptr);
    const OldDataResult r = archiver.run(plan);
    const double passMs = double(t.elapsed());
    if (!r.ok())
        return fail(r.errors.join(QLatin1Char(' ')));
    // A pass that left rows behind would have done less work than the dump, and its time could not
    // be compared.
    if (r.moved != rows)
        return fail(QStringLiteral("%1 rows moved of %2").arg(r.moved).arg(rows));

    std::printf("mariadb-dump --skip-extended-insert of gps_coords, then zip: %.0f ms (%.0f MB dump)\n", baseMs,
                double(QFileInfo(dump).size()) / 1e6);
    // `value(0)` yields an empty name when there is no archive, so the size prints as 0 instead of
    // the index failing.
    std::printf("archive pass (snapshot, write, zip, check, mileage, delete): %.0f ms (%.0f MB zip)\n", passMs,
                double(QFileInfo(r.archives.value(0)).size()) / 1e6);
    // Below 1 the archive pass was the faster side: 15000 ms against 20000 ms prints 0.75. The
    // ratio is only printed and does not affect the exit status.
    std::printf("ratio archive pass / (mariadb-dump + zip): %.2f\n", passMs / baseMs);
    return 0;
}
