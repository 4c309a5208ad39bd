// Report 4 over one object-month of fuel-level messages (40,000 rows of
// codes 4 and 6 among the positions) against a bare query of the same rows
// read to the end, measured in the same run: the report's worker part
// (count query, readings query, litres of both tanks and the voltage text,
// the grid's texts) and the whole page run (worker, then the grid filled on
// the main thread). The three are run in interleaved rounds and their
// medians compared.
//
// Usage: bench_report4 [levelRows [rounds]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include "analysis/windows/report_grid_view.h"
#include <QToolButton>

#include "analysis/report4.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/reports_panel.h"
#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "bench/support/period_query.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

constexpr qint32 kObj = 7;
constexpr char kName[] = "bench_report4";

obj benchObject()
{
    obj o;
    o.id_obj = kObj;
    o.name = QStringLiteral("Бензовоз");
    o.gos_number = QStringLiteral("А001АА");
    o.minfuel1 = 0;
    o.maxfuel1 = 4096;
    o.capacity1 = 400;
    o.minfuel2 = 4096;
    o.maxfuel2 = 0;
    o.capacity2 = 200;
    o.calibration1 = {{100, 5}, {2000, 190}, {3900, 395}};
    o.two_tanks = true;
    return o;
}

// Level rows spread over March 2024, each third a position; every other
// level row a both-tanks message.
bool fill(QSqlDatabase& db, int levelRows, QString* error)
{
    const int rows = levelRows + levelRows / 2;
    const qint64 first = qint64(EncodeDate(2024, 3, 1) - 25569.0) * 86400;
    const qint64 span = 31 * 86400 - 1;
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    for (int i = 0; i < rows; ++i) {
        const qint64 sec = first + qint64(i) * span / rows;
        const qint64 day = sec / 86400, tod = sec % 86400;
        const bool position = i % 3 == 2;
        const int message = position ? 255 : (i % 2 ? 6 : 4);
        const qint64 speed = position ? 40 : message == 6 ? qint64(1000 + i % 2000) * 65536 + (500 + i % 3000) : 500 + i % 3000;
        const int satellite = message == 6 ? (0x3800 | 0xb0) : 9;
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite, "
                                 "online, contr) VALUES ");
        else
            sql += QLatin1Char(',');
        sql += QStringLiteral("(%1,'%2','%3:%4:%5',55.7,37.6,%6,%7,%8,%9,'NOP')")
                   .arg(kObj)
                   .arg(dec_date(double(day) + 25569.0))
                   .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                   .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                   .arg(tod % 60, 2, 10, QLatin1Char('0'))
                   .arg(speed)
                   .arg(message)
                   .arg(satellite)
                   .arg(i % 97 == 0 ? 0 : 1);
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

struct Host : ReportPagesHost {
    ConnectionParams params;
    QSqlDatabase main;
    ConnectionParams connection() override { return params; }
    QSqlDatabase database() override { return main; }
    DataSource dataSource() override { return DataSource::RemoteMySql; }
    TimeRule timeRule() override { return {0, false, EncodeDate(2024, 4, 1)}; }
    int coordFormat() override { return 1; }
    std::optional<obj> selectedObject() override { return benchObject(); }
    QString input3Name() override { return {}; }
    void showPlace(double, double) override {}
    void refuse(const QString&) override {}
    void reportFailed(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int levelRows = argc > 1 ? std::atoi(argv[1]) : 40000;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    QSqlDatabase db = database.db();
    if (!fill(db, levelRows, &error))
        return bench_fail(kName, QStringLiteral("fill: ") + error);

    const double start = EncodeDate(2024, 3, 1);
    const double end = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0);
    Report4Request request;
    request.object = {kObj, benchObject().name, benchObject().gos_number};
    request.period = {start, start, end, end};
    request.rule = {0, false, EncodeDate(2024, 4, 1)};
    request.tank1 = tank1Of(benchObject());
    request.tank2 = tank2Of(benchObject());

    // Rounds of the three, interleaved (bare query, worker part, page run),
    // so that a change in the machine's load falls on all of them alike; the
    // figures are their medians.
    const int kRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    Host host;
    host.params = database.params();
    host.main = db;
    ReportsPanel panel;
    panel.setPeriod(2, request.period);
    FuelLevelReportPage page(panel, host);
    QElapsedTimer t;
    std::vector<double> bareMs, reportMs, pageMs;
    qint64 sum = 0;
    int bareRows = 0;
    size_t readings = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The baseline: the same rows by a bare query, read to the end.
        t.start();
        bareRows = read_period_rows(
            db,
            QStringLiteral("SELECT `date`, `time`, `message`, `speed`, `satellite` FROM gps_coords "
                           "WHERE `id_obj`=? AND `date`>=? AND `date`<=? AND (`message`=4 OR `message`=6) "
                           "ORDER BY `date`, `time`"),
            kObj, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
            [&sum](const QSqlQuery& q) {
                sum += q.value(3).toLongLong() + q.value(0).toDate().day() + q.value(1).toTime().second();
            },
            &error);
        if (bareRows < 0)
            return bench_fail(kName, error);
        bareMs.push_back(double(t.nsecsElapsed()) / 1e6);

        // The report's worker part on the main connection.
        t.start();
        {
            const Report4 r = buildReport4(db, request);
            const ReportGrid g = report4Grid(r.readings);
            readings = r.readings.size();
            sum += g.rowCount();
        }
        reportMs.push_back(double(t.nsecsElapsed()) / 1e6);

        // The page: the worker's run and the grid filled on the main thread.
        t.start();
        page.AdvGlowButton35->click();
        if (!page.waitIdle(600000))
            return bench_fail(kName, QStringLiteral("the report did not finish"));
        pageMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const int gridRows = panel.pageOfPeriodTag(2)->grid->rowCount();

    std::printf("level rows: %d stored, %d read by the bare query, %zu readings, %d grid rows (check %lld)\n",
                levelRows, bareRows, readings, gridRows, static_cast<long long>(sum % 7));
    const double bare = median_of(bareMs);
    const double report = median_of(reportMs);
    const double pageRun = median_of(pageMs);
    std::printf("medians of %d interleaved rounds: bare query: %.1f ms; report 4 (worker part): %.1f ms; "
                "the page run: %.1f ms\n",
                kRuns, bare, report, pageRun);
    std::printf("ratio report/bare: %.2f; page/bare: %.2f (goal <= 1.5)\n", report / bare, pageRun / bare);
    print_goal("report 4 page / the bare query", pageRun / bare, GoalKind::AtMost, 1.5);
    return 0;
}
