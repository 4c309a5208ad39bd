// The control-point run over 1,000,000 candidate positions against 10,000
// bookmarks on the private server, against a baseline in the same run on
// the same server doing the same reads and writes without the search:
// reading the same rows with the same query, writing a constant name back
// to exactly the rows the run named (about half of them) through the same
// writer and batch size, and marking the rest "-" with the run's closing
// statement. Half of the positions lie near a bookmark,
// half anywhere in the region. Goals: the run under 10 s, and at most 2 x
// the baseline.
//
// Usage: bench_control_points [positions] [bookmarks]
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>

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
    Quiet steps;
    std::atomic_bool stop{false};
    QElapsedTimer t;
    t.start();
    const ControlPointsOutcome o = runControlPoints(db, job, steps, stop);
    const qint64 run = t.elapsed();
    if (!o.completed)
        return bench_fail(kProgram, QStringLiteral("the run did not complete"));

    // The baseline after the run, on the table as it was before it.
    const std::vector<qint64> named = namedRows(db);
    if (!exec(db, QStringLiteral("UPDATE gps_coords SET contr='NOP', lcontr=0"), &error))
        return bench_fail(kProgram, error);
    int rows = 0;
    const qint64 bare = baseline(db, named, job.flushAbove, &rows);
    std::printf("baseline, read %d rows, write a constant name to the %zu rows the run named in batches of %d, "
                "mark the rest: %lld ms\n",
                rows, named.size(), job.flushAbove + 1, static_cast<long long>(bare));
    std::printf("control-point run, %d candidates against %d bookmarks, %d named in %d batches: %lld ms\n",
                o.candidates, bookmarks, o.named, o.batches, static_cast<long long>(run));
    const double ratio = double(run) / double(std::max<qint64>(bare, 1));
    std::printf("ratio run / baseline: %.2f (goal <= 2)\n", ratio);
    if (positions == 1000000 && bookmarks == 10000)
        print_goal("control points, 1M positions x 10,000 bookmarks", double(run) / 1000.0, GoalKind::Below, 10.0,
                   "s");
    print_goal("control points / the same reads and writes", ratio, GoalKind::AtMost, 2.0);
    return 0;
}
