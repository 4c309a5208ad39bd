// One status check of the open schedule runs (200 runs of 20 planned points
// each, a day of positions per object, one a minute) on a worker with its
// own connection, against one plain scan of the same positions with the
// same SELECT on a connection of its own, in the same run on the same
// server. Each side runs three times; the best run counts. Prints the
// ratio check / scan.
//
// Usage: bench_schedule_status [runs]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/bench_database.h"
#include "data/connection.h"
#include "monitor/schedule_status_worker.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

constexpr int kPoints = 20;
// Dates are counted in days here, so a time of day is added as minutes / 1440.0.
const double kDay = EncodeDate(2024, 3, 5);

// Both the stored positions and the planned points take their longitude from here, so an object
// really passes through its plan. Run 2, point 3 gives 37.0 + 0.02 + 0.006 = 37.026. At latitude
// 55.7 neighbouring points of a run lie about 125 m apart, more than the 100 m radius set in main.
double lonOf(int run, int point)
{
    return 37.0 + run * 0.01 + point * 0.002;
}

// Stores one position a minute for each object, 1,440 per run, in INSERTs of 500 rows to save
// round trips. On a failed statement it returns false with the server's text in *error; batches
// already sent stay in the table.
bool fill(QSqlDatabase& db, int runs, QString* error)
{
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    const int perObject = 1440;
    for (int r = 0; r < runs; ++r) {
        for (int m = 0; m < perObject; ++m) {
            if (inBatch == 0)
                sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES ");
            else
                sql += u',';
            // The object stays 36 minutes at each point. Twenty points take 720 minutes, so the
            // day holds two passes: minute 725 gives 725 / 36 = 20, and 20 % 20 is point 0 again.
            const int point = (m / 36) % kPoints;
            sql += QStringLiteral("(%1,'2024-03-05','%2:%3:00',55.7,%4,255)")
                       .arg(r + 1)
                       .arg(m / 60, 2, 10, QLatin1Char('0'))
                       .arg(m % 60, 2, 10, QLatin1Char('0'))
                       .arg(lonOf(r, point), 0, 'f', 6);
            if (++inBatch == 500) {
                if (!q.exec(sql)) {
                    *error = q.lastError().text();
                    return false;
                }
                inBatch = 0;
            }
        }
    }
    // Sends the last, partly filled batch. One run has 1,440 rows: two full batches and 440 rows
    // left for here; 200 runs divide evenly and leave none.
    if (inBatch > 0 && !q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Builds the plans that match fill: the same object ids from 1 and the same coordinates.
QVector<mas_sched> makeRuns(int runs)
{
    QVector<mas_sched> out;
    for (int r = 0; r < runs; ++r) {
        mas_sched m;
        m.id_obj = r + 1;
        m.interval1 = 300;
        m.interval2 = 900;
        for (int p = 0; p < kPoints; ++p) {
            sched s;
            s.lon = lonOf(r, p);
            s.lat = 55.7;
            // Planned five minutes into the object's first stay at the point. Point 3 is due at
            // minute 3 * 36 + 5 = 113, or 01:53, and the object is there from minute 108 to 143.
            s.planned = kDay + (p * 36 + 5) / 1440.0;
            m.points << s;
        }
        out << m;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return bench_fail("bench_schedule_status", error);
    QSqlDatabase db = bench.db();
    if (!fill(db, runs, &error))
        return bench_fail("bench_schedule_status", error);

    StatusCheckInput input;
    input.runs = makeRuns(runs);
    // The window opens at 00:05, the planned time of point 0 and the earliest of the plan.
    input.windowStart = kDay + 5 / 1440.0;
    input.connection = bench.params();
    // The midnight that ends the day, so every planned time already lies in the past.
    input.now = kDay + 1;
    input.radiusMetres = 100;

    // -1 means that no round has been timed yet.
    qint64 bestCheck = -1;
    int judged = 0;
    for (int i = 0; i < 3; ++i) {
        ScheduleStatusWorker worker(input);
        StatusCheckResult result;
        QEventLoop loop;
        // The queued connection runs the lambda in this thread, from the event loop, so result is
        // not written from another thread. A signal sent before loop.exec() begins waits in the
        // queue, whereas a direct quit() at that moment would be lost and the loop would never
        // end.
        QObject::connect(&worker, &ScheduleStatusWorker::checked, &loop, [&](const StatusCheckResult& r) {
            result = r;
            loop.quit();
        }, Qt::QueuedConnection);
        // The clock starts before the worker does and stops after wait(), so starting and ending
        // the thread count towards the check.
        QElapsedTimer t;
        t.start();
        worker.start();
        loop.exec();
        // The worker is a local of this round, so its thread must have finished before the object
        // is destroyed.
        worker.wait();
        const qint64 ms = t.elapsed();
        if (!result.error.isEmpty())
            return bench_fail("bench_schedule_status", result.error);
        judged = result.positions;
        if (bestCheck < 0 || ms < bestCheck)
            bestCheck = ms;
    }

    // The ids 1 to runs, the same that fill stored.
    QVector<qint32> objects;
    for (int r = 0; r < runs; ++r)
        objects << r + 1;
    const QString sql = statusPositionsSql(objects, false);
    qint64 bestScan = -1;
    int scanned = 0;
    for (int i = 0; i < 3; ++i) {
        ConnectionFactory factory(bench.params());
        QElapsedTimer t;
        // Opening and closing the connection are timed too, as the worker also has to get its own.
        t.start();
        {
            // The inner block ends the query and the database handle before the connection is
            // closed by name below; Qt expects no copies in use when a named connection is
            // removed.
            QSqlDatabase scan = factory.openThreadConnection(QStringLiteral("scan"), &error);
            if (!scan.isOpen())
                return bench_fail("bench_schedule_status", error);
            QSqlQuery q(scan);
            // Forward-only reading spares the client a cache of rows already passed.
            q.setForwardOnly(true);
            q.prepare(sql);
            q.bindValue(0, QStringLiteral("2024-03-03"));
            q.bindValue(1, QStringLiteral("2024-03-03"));
            q.bindValue(2, QStringLiteral("00:05:00"));
            if (!q.exec())
                return bench_fail("bench_schedule_status", q.lastError().text());
            scanned = 0;
            double sum = 0;
            while (q.next()) {
                sum += q.value(1).toDouble() + q.value(2).toDouble();
                ++scanned;
            }
            // Using sum here keeps the value reads in the loop from being work without a result.
            if (sum < 0)
                std::printf("%f\n", sum);
        }
        ConnectionFactory::closeThreadConnection(QStringLiteral("scan"));
        const qint64 ms = t.elapsed();
        if (bestScan < 0 || ms < bestScan)
            bestScan = ms;
    }
    // Times are whole milliseconds, so a scan may round to 0; the ratio is then printed as 0.00
    // instead of dividing by zero.
    std::printf("schedule status check: %d runs x %d points, %d positions judged in %lld ms; "
                "plain scan of %d positions in %lld ms; ratio check/scan %.2f\n",
                runs, kPoints, judged, static_cast<long long>(bestCheck), scanned, static_cast<long long>(bestScan),
                bestScan > 0 ? double(bestCheck) / double(bestScan) : 0.0);
    return 0;
}
