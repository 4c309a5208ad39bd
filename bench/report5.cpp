// Summary report 5 over 200 objects with a week of messages each (one
// position every five minutes, a fuel-counter reading every hour) against
// a bare query that fetches the same rows, measured in the same run; and
// the report over the first 100 objects against all 200 (it should grow
// linearly).
//
// The bare query and the report run in turns, `samples` of each, and the
// median of the turns' ratios is printed.
//
// Usage: bench_report5 [objects] [samples=5]
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "analysis/report5.h"
#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "data/objects.h"
#include "shell/daycount.h"
#include "shell/settings.h"

namespace {

using namespace corvane;

constexpr char kName[] = "bench_report5";
// With kDays this gives 7 * 86400 / 300 = 2,016 messages per object, or 403,200 rows for 200
// objects.
constexpr int kStepSeconds = 300;
constexpr int kDays = 7;

// Writes objects 1 to objects one after another, all with the same pattern of messages. Batches
// run on across the border between two objects, so the remainder is stored once, after both loops.
bool fill(QSqlDatabase& db, int objects, QString* error)
{
    const qint64 first = qint64(EncodeDate(2024, 3, 1) - 25569.0) * 86400;
    const int perObject = kDays * 86400 / kStepSeconds;
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    for (int o = 1; o <= objects; ++o) {
        for (int i = 0; i < perObject; ++i) {
            // Adding o shifts each object by its own number of seconds. The last step starts at
            // 23:55:00 on 7 March, so object 200 ends at 23:58:20; up to object 299 the rows stay
            // inside the week that is queried.
            const qint64 sec = first + qint64(i) * kStepSeconds + o;
            const qint64 day = sec / 86400, tod = sec % 86400;
            // The 12th message of every hour is a counter reading, which leaves 1,848 positions
            // and 168 readings per object.
            const bool counter = i % 12 == 11;
            // Of seven steps in a row, four drive at 20 to 49 and three stand still, unless a
            // counter reading falls on the step. For i = 8 the remainder is 1 and the speed 28.
            const int speed = counter ? 25 : (i % 7 < 4 ? 20 + i % 30 : 0);
            if (inBatch == 0)
                sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, "
                                     "satellite, starter, online, contr) VALUES ");
            else
                sql += QLatin1Char(',');
            sql += QStringLiteral("(%1,'%2','%3:%4:%5',%6,%7,%8,%9,9,%10,1,'NOP')")
                       .arg(o)
                       .arg(dec_date(double(day) + 25569.0))
                       .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                       .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(tod % 60, 2, 10, QLatin1Char('0'))
                       .arg(55.0 + (i % 500) * 0.0005, 0, 'f', 6)
                       .arg(37.0 + (i % 400) * 0.0005, 0, 'f', 6)
                       .arg(speed)
                       .arg(counter ? 5 : 255)
                       .arg(i % 9 == 0 ? 1 : 0);
            if (++inBatch == 500) {
                if (!q.exec(sql)) {
                    *error = q.lastError().text();
                    return false;
                }
                inBatch = 0;
            }
        }
    }
    // 403,200 rows make 806 full batches and leave 200 rows for this statement. Without it the
    // last object would lack its final messages.
    if (inBatch > 0 && !q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace

// Stores the messages, then times the bare query and the report in turns over all objects, and
// last the report over half of them. Both read through the same connection and cover the same
// seven days.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least two objects, so that the run over objects / 2 has one to work on; at least one
    // sample, so that the medians have a value.
    const int objects = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    QSqlDatabase db = database.db();
    if (!fill(db, objects, &error))
        return bench_fail(kName, QStringLiteral("fill: ") + error);

    // Object o sits at index o - 1, with the id that fill stored, so the first half of the list is
    // also the first half of the stored objects.
    std::vector<obj> list;
    for (int o = 1; o <= objects; ++o) {
        obj x;
        x.id_obj = o;
        x.name = QStringLiteral("Объект %1").arg(o);
        x.gos_number = QStringLiteral("А%1АА").arg(o, 3, 10, QLatin1Char('0'));
        x.charge_fuel = 30;
        x.idle_fuel = 2;
        x.drt_coef = 1;
        list.push_back(x);
    }
    const Settings settings;
    const TimeRule rule{0, false, EncodeDate(2024, 4, 1)};
    const double start = EncodeDate(2024, 3, 1);
    const double end = EncodeDate(2024, 3, 7) + EncodeTime(23, 59, 59, 0);
    const PeriodBounds bounds = periodBounds({start, start, end, end}, rule);
    FilterContext filter;
    filter.gpsFilterOn = settings.gpsFilterOn;
    // A fixed date after the data, as in the rule above, so the figures don't change with the day
    // of the run.
    filter.nowStored = EncodeDate(2024, 4, 1);
    Report5View view;

    // The baseline: each object's rows of the period by a bare query, read
    // to the end. Nanoseconds, or -1 after a failure.
    qint64 sum = 0;
    qint64 bareRows = 0;
    // Sends one query per object, as the report also works object by object, so the preparing and
    // the round trips count in the baseline too. bareRows starts at 0 in each call and holds the
    // rows of the last turn.
    auto bare = [&]() -> qint64 {
        QElapsedTimer t;
        bareRows = 0;
        t.start();
        for (const obj& o : list) {
            QSqlQuery q(db);
            // Lets Qt drop rows already passed instead of caching them for moving back, which
            // would make the baseline slower.
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT `date`, `time`, `lat`, `lon`, `speed`, `message`, `starter`, `online` "
                                     "FROM gps_coords WHERE `id_obj`=? AND `date`>=? AND `date`<=? "
                                     "ORDER BY `date` DESC, `time` DESC"));
            q.addBindValue(o.id_obj);
            q.addBindValue(QStringLiteral("2024-03-01"));
            q.addBindValue(QStringLiteral("2024-03-07"));
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return qint64(-1);
            }
            while (q.next()) {
                sum += q.value(4).toLongLong() + q.value(0).toDate().day() + q.value(1).toTime().second()
                    + qint64(q.value(2).toDouble());
                ++bareRows;
            }
        }
        return t.nsecsElapsed();
    };

    // Times the figures and the grid rows of the first count objects; the empty grid is made
    // before the clock starts. It adds to rows without clearing it, so the caller must pass 0. A
    // failed object ends the run with -1.
    auto report = [&](int count, qint64& rows) {
        ReportGrid grid = report5EmptyGrid(false);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            WindowFigures f;
            QString e;
            if (!computeWindow(db, report5Request(list[size_t(i)], settings, DataSource::RemoteMySql, bounds, rule,
                                                  filter),
                               f, &e)) {
                std::fprintf(stderr, "%s\n", qPrintable(e));
                return qint64(-1);
            }
            addReport5Rows(grid, list[size_t(i)], f, view);
            rows += f.positions;
        }
        sum += grid.rowCount();
        return timer.nsecsElapsed();
    };
    // The bare query and the report over every object in turns, so that
    // the load the machine carries meanwhile falls on both; the median of
    // the turns' ratios counts.
    std::vector<double> bareSamples, allSamples, ratios;
    qint64 rowsAll = 0;
    for (int turn = 0; turn < samples; ++turn) {
        const qint64 bareNs = bare();
        // Cleared in each turn because report adds to it; otherwise the printed number of
        // positions would grow with the number of samples.
        rowsAll = 0;
        const qint64 allNs = report(objects, rowsAll);
        if (bareNs < 0 || allNs < 0)
            return bench_fail(kName, QStringLiteral("a query failed"));
        bareSamples.push_back(double(bareNs) / 1e6);
        allSamples.push_back(double(allNs) / 1e6);
        // Each ratio pairs two runs made right after one another. The median of such ratios can
        // differ from the ratio of the medians: 150/100, 280/200 and 176/110 give 1.5, while the
        // medians 176 and 110 give 1.6.
        ratios.push_back(allSamples.back() / bareSamples.back());
        std::printf("turn %d: bare query %.1f ms, report 5 %.1f ms, ratio %.2f\n", turn + 1, bareSamples.back(),
                    allSamples.back(), ratios.back());
    }
    // Measured once, after the turns, and compared with the median time over all objects: 400 ms
    // for 200 objects and 200 ms for 100 give 2, which is linear growth.
    qint64 rowsHalf = 0;
    const qint64 halfNs = report(objects / 2, rowsHalf);
    if (halfNs < 0)
        return bench_fail(kName, QStringLiteral("a query failed"));

    const double bareMs = median_of(bareSamples);
    const double allMs = median_of(allSamples);
    const double halfMs = double(halfNs) / 1e6;
    std::printf("objects: %d, rows read by the bare query: %lld, positions taken by the report: %lld (check %lld)\n",
                objects, static_cast<long long>(bareRows), static_cast<long long>(rowsAll),
                static_cast<long long>(sum % 7));
    std::printf("bare query: median %.1f ms; report 5 over %d objects: median %.1f ms, over %d objects: %.1f ms\n",
                bareMs, objects, allMs, objects / 2, halfMs);
    std::printf("ratio report/bare: median of %d turns %.2f (goal <= 1.5); time %d/%d objects: %.2f (linear: 2)\n",
                samples, median_of(ratios), objects, objects / 2, allMs / halfMs);
    // The goal is judged by the median of the turns' ratios, so a single disturbed turn among five
    // can't decide it alone.
    print_goal("report 5 / the bare query", median_of(ratios), GoalKind::AtMost, 1.5);
    return 0;
}
