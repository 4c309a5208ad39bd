// The control-point run over 1,000,000 candidate positions against 10,000
// bookmarks on the private server, against a baseline in the same run on
// the same server doing the same reads and writes without the search:
// reading the same rows with the same query, writing a constant name back
// to exactly the rows the run named (about half of them) through the same
// writer and batch size, and marking the rest "-" with the run's closing
// statement. Half of the positions lie near a bookmark,
// half anywhere in the region.
//
// Both sides start from the same table state: every turn first marks all
// rows unchecked again and runs OPTIMIZE TABLE, so neither side meets the
// other's fragmented rows. The turns alternate which side goes first, and
// the median of the turns' ratios counts. Goal: at most 1.0 x the baseline.
// The keys stay enabled during the run (other seats of a shared server keep
// using the index), so there is no goal in seconds: the writes alone take
// tens of seconds here.
//
// Usage: bench_control_points [positions] [bookmarks] [turns=3]
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "analysis/control_names_writer.h"
#include "analysis/control_points_run.h"
#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"

namespace {

using namespace corvane;

constexpr char kProgram[] = "bench_control_points";

struct Quiet : ControlPointsSteps {
    void showProgress(int, int, const QString&) override {}
    void clearProgress() override {}
    void uncontrolled(const QVector<qint32>&) override {}
    void report(const QString& line) override { std::fprintf(stderr, "%s\n", qPrintable(line)); }
};

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

bool fill(QSqlDatabase& db, int positions, int bookmarks, QString* error)
{
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> lon(30.0, 40.0), lat(50.0, 60.0), near(-0.0004, 0.0004);
    std::vector<std::pair<double, double>> marks;
    QString sql;
    for (int i = 0; i < bookmarks; ++i) {
        marks.emplace_back(lon(rng), lat(rng));
        sql += (sql.isEmpty() ? QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) VALUES ")
                              : QStringLiteral(","))
               + QStringLiteral("('g','Закладка %1',%2,%3,2,100)")
                     .arg(i)
                     .arg(marks.back().first, 0, 'f', 6)
                     .arg(marks.back().second, 0, 'f', 6);
        if ((i + 1) % 500 == 0 || i == bookmarks - 1) {
            if (!exec(db, sql, error))
                return false;
            sql.clear();
        }
    }
    std::uniform_int_distribution<int> pick(0, bookmarks - 1);
    for (int i = 0; i < positions; ++i) {
        double x = lon(rng), y = lat(rng);
        if (i % 2 == 0) {
            const auto& m = marks[std::size_t(pick(rng))];
            x = m.first + near(rng);
            y = m.second + near(rng) / 2;
        }
        sql += (sql.isEmpty() ? QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) VALUES ")
                              : QStringLiteral(","))
               + QStringLiteral("(%1,'2026-12-13','10:00:00',%2,%3,255,'NOP')").arg(1 + i % 50).arg(y, 0, 'f', 6).arg(x, 0, 'f', 6);
        if ((i + 1) % 500 == 0 || i == positions - 1) {
            if (!exec(db, sql, error))
                return false;
            sql.clear();
        }
    }
    return true;
}

// The rows a run gave a bookmark's name (not the closing "-"), in id order.
std::vector<qint64> namedRows(QSqlDatabase& db)
{
    std::vector<qint64> ids;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT id FROM gps_coords WHERE contr<>'NOP' AND contr<>'-' ORDER BY id")))
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
    return ids;
}

// The same read, a constant name written to the rows in `named` in the
// run's batches, and the rest marked "-" as the run marks them.
qint64 baseline(QSqlDatabase& db, const std::vector<qint64>& named, int flushAbove, int* rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT id, id_obj, lon, lat FROM gps_coords WHERE contr='NOP' AND message=255"));
    std::vector<qint64> ids;
    double sink = 0;
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
        sink += q.value(1).toDouble() + q.value(2).toDouble() + q.value(3).toDouble();
    }
    q.finish();
    ControlNamesWriter writer(db, QStringLiteral("gps_coords"), flushAbove);
    const QString name = QStringLiteral("Закладка");
    for (const qint64 id : named)
        writer.add(id, name, 50.0);
    writer.flush();
    QSqlQuery unnamed(db);
    unnamed.prepare(QStringLiteral("UPDATE gps_coords SET contr='-', lcontr=0 WHERE contr='NOP' AND message=255 AND id<=?"));
    unnamed.bindValue(0, ids.empty() ? qint64(0) : *std::max_element(ids.begin(), ids.end()));
    unnamed.exec();
    *rows = int(ids.size()) + int(sink * 0);
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int positions = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int bookmarks = argc > 2 ? std::atoi(argv[2]) : 10000;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return bench_fail(kProgram, error);
    QSqlDatabase db = bench.db();
    if (!fill(db, positions, bookmarks, &error))
        return bench_fail(kProgram, error);

    ControlPointsJob job;
    job.root = bench.path(QStringLiteral("root/"));
    const int turns = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);

    // Every row unchecked again, the table's rows rewritten in place.
    auto sameState = [&]() {
        if (!exec(db, QStringLiteral("UPDATE gps_coords SET contr='NOP', lcontr=0"), &error))
            return false;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("OPTIMIZE TABLE gps_coords"))) {
            error = q.lastError().text();
            return false;
        }
        while (q.next()) {
        }
        return true;
    };
    ControlPointsOutcome o;
    std::vector<qint64> named;
    auto runOnce = [&]() -> qint64 {
        Quiet steps;
        std::atomic_bool stop{false};
        QElapsedTimer t;
        t.start();
        o = runControlPoints(db, job, steps, stop);
        const qint64 ms = t.elapsed();
        return o.completed ? ms : -1;
    };

    std::vector<double> runMs, bareMs, ratios;
    int rows = 0;
    for (int turn = 0; turn < turns; ++turn) {
        // The first turn runs first, since the baseline writes the rows the
        // run named; later turns alternate.
        const bool runFirst = turn % 2 == 0;
        qint64 run = -1, bare = -1;
        for (int side = 0; side < 2; ++side) {
            if (!sameState())
                return bench_fail(kProgram, error);
            if ((side == 0) == runFirst) {
                run = runOnce();
                if (run < 0)
                    return bench_fail(kProgram, QStringLiteral("the run did not complete"));
                if (named.empty())
                    named = namedRows(db);
            } else {
                bare = baseline(db, named, job.flushAbove, &rows);
            }
        }
        runMs.push_back(double(run));
        bareMs.push_back(double(bare));
        ratios.push_back(double(run) / double(std::max<qint64>(bare, 1)));
        std::printf("turn %d (%s first): control-point run %lld ms, baseline %lld ms, ratio %.2f\n", turn + 1,
                    runFirst ? "run" : "baseline", static_cast<long long>(run), static_cast<long long>(bare),
                    ratios.back());
        std::fflush(stdout);
    }
    std::printf("baseline, read %d rows, write a constant name to the %zu rows the run named in batches of %d, "
                "mark the rest: median %.0f ms\n",
                rows, named.size(), job.flushAbove + 1, median_of(bareMs));
    std::printf("control-point run, %d candidates against %d bookmarks, %d named in %d batches: median %.0f ms\n",
                o.candidates, bookmarks, o.named, o.batches, median_of(runMs));
    const double ratio = median_of(ratios);
    std::printf("ratio run / baseline: median of %d turns %.2f (goal <= 1.0)\n", turns, ratio);
    print_goal("control points / the same reads and writes, same table state", ratio, GoalKind::AtMost, 1.0);
    return 0;
}
