// The movement report (report 1) over one object-month: 60,000 positions
// (drives with stops and parkings between them, some at named places) and
// 40,000 other messages (level, flow counter, ignition, sensor, signal
// losses) against a bare query of the same rows read to the end, measured
// in the same run: the report's worker part (the four period queries, the
// fuel figures, the filter, stops and parkings, the ordering, the summary
// and the event table) and the whole page run (worker, then the header,
// the grid and the chart on the main thread). Goal: the page run, which the
// user waits for, / bare <= 1.5.
//
// Usage: bench_report1 [positions] [others]
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include "analysis/windows/report_grid_view.h"
#include <QToolButton>

#include "analysis/report1.h"
#include "analysis/windows/report1_page.h"
#include "analysis/windows/reports_panel.h"
#include "bench/support/goal_line.h"
#include "bench/support/bench_database.h"
#include "bench/support/period_query.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

// Used both for the stored rows and for the object in the request; if the two differed, the report
// would find no rows.
constexpr qint32 kObj = 7;
constexpr char kName[] = "bench_report1";

// The tank's range of 0 to 4096 takes in the level readings that fill writes, which lie between
// 501 and 2000.
obj benchObject()
{
    obj o;
    o.id_obj = kObj;
    o.name = QStringLiteral("Самосвал");
    o.gos_number = QStringLiteral("А001АА");
    o.minfuel1 = 0;
    o.maxfuel1 = 4096;
    o.capacity1 = 400;
    return o;
}

// Positions and other messages spread over March 2024. The vehicle drives
// for 50 positions (east at 40 knots), then stands for 10 (a parking),
// every 7th standstill at a named place.
bool fill(QSqlDatabase& db, int positions, int others, QString* error)
{
    const int rows = positions + others;
    // 25569 is the day number of 1970-01-01 in this day count, so the result is in Unix seconds: 1
    // March 2024 is day 45352, and 19783 days times 86400 give 1709251200.
    const qint64 first = qint64(EncodeDate(2024, 3, 1) - 25569.0) * 86400;
    // One second short of 31 days. As i stays below rows, the offset i * span / rows never reaches
    // it, and all rows fall in March. The product needs 64 bits: with 100,000 rows it goes past
    // 267 billion.
    const qint64 span = 31 * 86400 - 1;
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    // Each counter advances only for its own kind of row and drives that kind's pattern. With
    // 60,000 and 40,000 the proportion test below gives position, other, position, other,
    // position, and then repeats.
    int pos = 0, other = 0;
    double lon = 37.0;
    for (int i = 0; i < rows; ++i) {
        const qint64 sec = first + qint64(i) * span / rows;
        const qint64 day = sec / 86400, tod = sec % 86400;
        // Positions and others interleaved in proportion.
        const bool position = qint64(pos) * rows <= qint64(i) * positions && pos < positions;
        int message = 255;
        qint64 speed = 0;
        int starter = 0;
        QString contr = QStringLiteral("-");
        if (position) {
            // Phases 0 to 49 drive and 50 to 59 stand. Longitude grows only while driving, so a
            // standstill keeps one place; 60,000 positions hold 50,000 driving ones, which move it
            // from 37 to 137 degrees.
            const int phase = pos % 60;
            const bool moving = phase < 50;
            speed = moving ? 40 + pos % 7 : 0;
            if (moving)
                lon += 0.002;
            // Set for the last four positions of a standstill, phases 56 to 59, so the starter
            // value changes within one and the same stop.
            starter = moving ? 0 : (phase > 55 ? 1 : 0);
            // Standstills 0, 7, 14 and so on get a name. One named standstill comes in 420
            // positions, so pos / 420 numbers them and the remainder by 5 makes five names take
            // turns.
            if (!moving && (pos / 60) % 7 == 0)
                contr = QStringLiteral("Склад %1").arg((pos / 420) % 5);
            ++pos;
        } else {
            // A cycle of 40 messages: 20 with code 4, 10 with code 5, 3 with 121 or 122, 4
            // alternating between 106 and 107, and the last 3 with 118 or 112. In these rows the
            // speed column carries the message's own value.
            const int k = other % 40;
            if (k < 20) {
                message = 4;
                // The same value for a whole cycle, then one lower in the next. 40,000 others make
                // 1,000 cycles, so it goes from 2000 down to 1001 and doesn't jump back up.
                speed = 2000 - (other / 40) % 1500;
            } else if (k < 30) {
                message = 5;
                speed = 3;
            } else if (k < 33) {
                message = k == 30 ? 121 : 122;
            } else if (k < 37) {
                message = k % 2 ? 106 : 107;
                speed = 1;
            } else {
                message = k == 37 ? 118 : 112;
            }
            contr = QString();
            ++other;
        }
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite, "
                                 "online, starter, contr) VALUES ");
        else
            sql += QLatin1Char(',');
        sql += QStringLiteral("(%1,'%2','%3:%4:%5',55.7,%6,%7,%8,9,%9,%10,'%11')")
                   .arg(kObj)
                   .arg(dec_date(double(day) + 25569.0))
                   .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                   .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                   .arg(tod % 60, 2, 10, QLatin1Char('0'))
                   .arg(position ? lon : 255.0, 0, 'f', 6)
                   .arg(speed)
                   .arg(message)
                   .arg(i % 97 == 0 ? 0 : 1)
                   .arg(starter)
                   .arg(contr);
        // The test for the last row stores a short final batch here, so nothing is left after the
        // loop: 1,200 rows go in as 500, 500 and 200.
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

// Used by the worker-part runs and, through Host, by the page, so both measure the same work. The
// current time is fixed at 1 April 2024, just after the data, which keeps the result independent
// of the day the bench is run.
Report1Request benchRequest()
{
    const double start = EncodeDate(2024, 3, 1);
    const double end = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0);
    Report1Request r;
    r.object = benchObject();
    r.period = {start, start, end, end};
    r.rule = {0, false, EncodeDate(2024, 4, 1)};
    r.filter.nowStored = EncodeDate(2024, 4, 1);
    r.filter.todayStart = EncodeDate(2024, 4, 1);
    r.stops.nowLocal = EncodeDate(2024, 4, 1);
    r.reportFuelByLevel = true;
    r.options.chRunControl = false;
    r.options.chBlock = true;
    return r;
}

// Stands in for the program around the page: it hands out the connection parameters and the
// request, and keeps just the number of chart points for the printed line. params must be set
// before the button is clicked.
struct Host : Report1Host {
    ConnectionParams params;
    ConnectionParams report1Connection() override { return params; }
    std::optional<Report1Request> report1Request() override { return benchRequest(); }
    void fillSpeedChart(const SpeedChartData& c) override { chartPoints = c.points.size(); }
    void report1ShowPlace(double, double) override {}
    void report1Failed(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    qsizetype chartPoints = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin when constructed. A value
    // already set by the user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int positions = argc > 1 ? std::atoi(argv[1]) : 60000;
    const int others = argc > 2 ? std::atoi(argv[2]) : 40000;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    QSqlDatabase db = database.db();
    if (!fill(db, positions, others, &error))
        return bench_fail(kName, QStringLiteral("fill: ") + error);

    const Report1Request request = benchRequest();
    constexpr int kRuns = 5;
    // The baseline: every row of the period by a bare query, read to the end.
    QElapsedTimer t;
    qint64 bareNs = 0;
    // Collects something from the rows and grids and is printed at the end, so the values read in
    // the timed loops are really used.
    qint64 sum = 0;
    int bareRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        bareRows = read_period_rows(
            db,
            QStringLiteral("SELECT `date`, `time`, `lat`, `lon`, `speed`, `message`, `starter`, `online`, "
                           "`contr` FROM gps_coords WHERE `id_obj`=? AND `date`>=? AND `date`<=? "
                           "ORDER BY `date` DESC, `time` DESC"),
            kObj, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
            [&sum](const QSqlQuery& q) {
                sum += q.value(4).toLongLong() + q.value(0).toDate().day() + q.value(1).toTime().second()
                    + qint64(q.value(3).toDouble()) + q.value(8).toString().size();
            },
            &error);
        // A negative count marks a failed query; zero rows would pass as a valid result.
        if (bareRows < 0)
            return bench_fail(kName, error);
        bareNs += t.nsecsElapsed();
    }

    qint64 reportNs = 0;
    size_t rows = 0;
    int lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        const Report1 r = buildReport1(db, request);
        // The clock is read before the checks and before r is destroyed, so freeing the report
        // isn't counted.
        reportNs += t.nsecsElapsed();
        if (!r.ok())
            return bench_fail(kName, r.error);
        rows = r.rows.size();
        lines = int(r.lines.size());
        sum += r.grid.rowCount();
    }

    // The two halves: loading and computing.
    qint64 loadNs = 0, computeNs = 0;
    // Runs the worker part again in two steps to show where its time goes. These times are kept
    // apart from reportNs. data is created anew in each run because computeReport1 takes it over
    // by move.
    for (int run = 0; run < kRuns; ++run) {
        Report1Data data;
        t.start();
        if (!loadReport1Data(db, request, data, &error))
            return bench_fail(kName, error);
        loadNs += t.nsecsElapsed();
        t.start();
        const Report1 r = computeReport1(std::move(data), request);
        computeNs += t.nsecsElapsed();
        sum += r.grid.rowCount();
    }

    Host host;
    host.params = database.params();
    ReportsPanel panel;
    panel.setPeriod(MovementReportPage::kTag, request.period);
    MovementReportPage page(panel, host);
    qint64 pageNs = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        // The click starts the run and waitIdle holds the loop until the page is idle again, so
        // the time includes the work on both threads. Without the wait only the start would be
        // measured.
        page.btRep1->click();
        if (!page.waitIdle(600000))
            return bench_fail(kName, QStringLiteral("the report did not finish"));
        pageNs += t.nsecsElapsed();
    }
    const int gridRows = panel.pageOfPeriodTag(MovementReportPage::kTag)->grid->rowCount();

    std::printf("rows: %d positions and %d others stored, %d read by the bare query; %d report lines, %zu table "
                "rows, %d grid rows, %lld chart points (check %lld)\n",
                positions, others, bareRows, lines, rows, gridRows, static_cast<long long>(host.chartPoints),
                static_cast<long long>(sum % 7));
    // Total nanoseconds to mean milliseconds of one run: 500,000,000 ns over 5 runs are 100 ms.
    const double bareMs = double(bareNs) / kRuns / 1e6;
    const double reportMs = double(reportNs) / kRuns / 1e6;
    const double pageMs = double(pageNs) / kRuns / 1e6;
    std::printf("bare query: %.1f ms; report 1 (worker part): %.1f ms; the page run: %.1f ms\n", bareMs, reportMs,
                pageMs);
    std::printf("of which loading: %.1f ms, computing: %.1f ms\n", double(loadNs) / kRuns / 1e6,
                double(computeNs) / kRuns / 1e6);
    std::printf("ratio report/bare: %.2f; page/bare: %.2f (goal <= 1.5)\n", reportMs / bareMs, pageMs / bareMs);
    // The goal is set on the page run and not on the worker part, because the page run is what the
    // user waits for.
    print_goal("report 1 page / the bare query", pageMs / bareMs, GoalKind::AtMost, 1.5);
    return 0;
}
