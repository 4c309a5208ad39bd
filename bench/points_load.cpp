// Loading 1,000,000 messages of one object from the private server into
// point records (load_selection_points: the query, the rows turned into
// records, the duplicate drop, the sensor-off completion) against the bare
// `mariadb` client fetching the same rows with the same SELECT to
// /dev/null, measured in the same run on the same server. The filled table
// is flushed and written to disk first, so that neither side runs against
// the write-back of the fill; then the two sides take turns, three runs
// each, and the best run of each counts.
//
// Usage: bench_points_load [rows]
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "data/connection.h"
#include "monitor/points_loader.h"
#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

int fail(const QString& what)
{
    return bench_fail("bench_points_load", what);
}

constexpr qint32 kObj = 7;

// Fills gps_coords with `rows` messages of object kObj, one every 10
// seconds back from 1 March 2024, through 500-row INSERT statements.
bool fill(QSqlDatabase& db, int rows, QString* error)
{
    const double start = EncodeDate(2024, 3, 1);
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    const QString places[] = {QStringLiteral("\"NOP\""), QStringLiteral("\"-\""), QStringLiteral("\"Склад\""),
                              QStringLiteral("\"Парк\"")};
    for (int i = 0; i < rows; ++i) {
        const qint64 sec = qint64(start * 86400) - qint64(i) * 10;
        const qint64 day = sec / 86400, tod = sec % 86400;
        const int message = (i % 50 == 7) ? 106 + (i / 50) % 2 : 255;
        if (inBatch == 0)
            sql = QStringLiteral(
                "INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, satellite, contr, "
                "lcontr, `system`, angle, starter, online, sim) VALUES ");
        else
            sql += QLatin1Char(',');
        sql += QStringLiteral("(%1,\"%2\",\"%3:%4:%5\",%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,0)")
                   .arg(kObj)
                   .arg(dec_date(double(day)))
                   .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                   .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                   .arg(tod % 60, 2, 10, QLatin1Char('0'))
                   .arg(55.7 + (i % 1000) * 0.0001, 0, 'f', 6)
                   .arg(37.5 + (i % 777) * 0.0001, 0, 'f', 6)
                   .arg(150 + i % 20)
                   .arg(i % 60)
                   .arg(message)
                   .arg(5 + i % 8)
                   .arg(places[i % 4])
                   .arg(i % 300)
                   .arg(i % 3)
                   .arg(i % 360)
                   .arg((i / 100) % 2)
                   .arg(i % 7 == 0 ? 0 : 1);
        if (++inBatch == 500 || i == rows - 1) {
            if (!q.exec(sql)) {
                *error = q.lastError().text();
                return false;
            }
            inBatch = 0;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return fail(error);
    QSqlDatabase db = database.db();

    QElapsedTimer t;
    t.start();
    if (!fill(db, rows, &error))
        return fail(QStringLiteral("fill: ") + error);
    std::printf("%d rows stored in %.1f s\n", rows, double(t.elapsed()) / 1000.0);

    MessageQuery q;
    q.idObj = kObj;
    q.t1 = EncodeDate(2023, 1, 1);
    q.t2 = EncodeDate(2024, 3, 2);
    q.kind = MessageKind::All;
    const QString sql = selectionSql(q);

    {
        QSqlQuery flush(db);
        if (!flush.exec(QStringLiteral("FLUSH TABLES")))
            return fail(QStringLiteral("flush: ") + flush.lastError().text());
    }
    ::sync();

    // The bare client: the same SELECT, its output thrown away.
    const auto clientRun = [&](double* ms) {
        QProcess client;
        client.setStandardOutputFile(QProcess::nullDevice());
        client.setStandardErrorFile(QProcess::nullDevice());
        t.restart();
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + database.socketPath(),
                      QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4"),
                      QStringLiteral("bench"), QStringLiteral("-e"), sql});
        if (!client.waitForFinished(600000) || client.exitCode() != 0)
            return false;
        *ms = double(t.nsecsElapsed()) / 1e6;
        return true;
    };
    double clientBest = 1e99;
    double loadBest = 1e99;
    int loaded = 0;
    for (int run = 0; run < 3; ++run) {
        double clientMs = 0;
        if (!clientRun(&clientMs))
            return fail(QStringLiteral("mariadb client failed"));
        clientBest = std::min(clientBest, clientMs);
        t.restart();
        const LoadResult r = load_selection_points(db, q, 2 * qint64(rows));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!r.error.isEmpty() || r.refused)
            return fail(QStringLiteral("load: ") + r.error);
        loaded = r.points.size();
        loadBest = std::min(loadBest, ms);
        std::printf("run %d: client %.0f ms, load %.0f ms\n", run + 1, clientMs, ms);
    }

    std::printf("bare mariadb client, same SELECT to /dev/null: %.0f ms\n", clientBest);
    std::printf("load_selection_points into %d records: %.0f ms\n", loaded, loadBest);
    std::printf("ratio load / client: %.2f (goal <= 1.0)\n", loadBest / clientBest);
    print_goal("loading 1M messages / mariadb client to /dev/null", loadBest / clientBest, GoalKind::AtMost, 1.0);
    return 0;
}
