// Building the bookmark tree (refresh_tvBookMarks) from 100,000 rows of the
// bookmarks table on the private server, against a bare query that reads the
// same rows with the same SELECT and touches every value, measured in the
// same run on the same server. Each side runs three times; the best counts.
//
// Usage: bench_bookmarks_tree [rows]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/goal_line.h"
#include "bench/support/bench_database.h"
#include "geo/bookmarks.h"

namespace {

using namespace corvane;

// Rows in 500-row INSERTs: paths of three levels (10 x 10 x 10 groups),
// every 50th row a group row, every 7th a road sign.
bool fill(QSqlDatabase& db, int rows, QString* error)
{
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    for (int i = 0; i < rows; ++i) {
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, checked) VALUES ");
        else
            sql += QLatin1Char(',');
        const QString path = QStringLiteral("Район %1|Участок %2|Объект %3").arg(i % 10).arg((i / 10) % 10).arg((i / 100) % 10);
        if (i % 50 == 0)
            sql += QStringLiteral("('%1','',255,255,255,0)").arg(path);
        else
            sql += QStringLiteral("('%1','%2',%3,%4,%5,%6)")
                       .arg(path)
                       .arg(i % 7 == 0 ? QStringLiteral("gr%1sg%2").arg(i % 8, 2, 10, QLatin1Char('0')).arg(i % 9, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("Закладка %1").arg(i))
                       .arg(37.0 + (i % 1000) * 0.001, 0, 'f', 6)
                       .arg(55.0 + (i % 777) * 0.001, 0, 'f', 6)
                       .arg(10 + i % 8)
                       .arg(i % 3 == 0 ? 1 : 0);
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

// The same SELECT as the tree's reader, every value read and dropped.
qint64 bareQuery(QSqlDatabase& db, int* count)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT id, b_group, b_name, b_lon, b_lat, b_level, IFNULL(LENGTH(photo), 0) > 0, comment, "
                          "checked, radius FROM bookmarks ORDER BY id"));
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        for (int c = 0; c < 10; ++c)
            sink += q.value(c).toString().size();
        ++n;
    }
    *count = n + int(sink & 0);
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return bench_fail("bench_bookmarks_tree", error);
    QSqlDatabase db = bench.db();
    QElapsedTimer t;
    t.start();
    if (!fill(db, rows, &error))
        return bench_fail("bench_bookmarks_tree", error);
    std::printf("%d rows stored in %.1f s\n", rows, double(t.elapsed()) / 1000.0);

    qint64 bareBest = -1;
    qint64 treeBest = -1;
    int read = 0;
    int nodes = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 bare = bareQuery(db, &read);
        bareBest = bareBest < 0 ? bare : std::min(bareBest, bare);
        Bookmarks b;
        QElapsedTimer tt;
        tt.start();
        if (!b.refresh_tvBookMarks(db, &error))
            return bench_fail("bench_bookmarks_tree", error);
        const qint64 tree = tt.elapsed();
        treeBest = treeBest < 0 ? tree : std::min(treeBest, tree);
        nodes = b.tree.size();
    }
    std::printf("bare query of the same %d rows: %lld ms\n", read, static_cast<long long>(bareBest));
    std::printf("refresh_tvBookMarks, %d nodes: %lld ms\n", nodes, static_cast<long long>(treeBest));
    const double ratio = double(treeBest) / double(std::max<qint64>(bareBest, 1));
    std::printf("ratio tree / bare query: %.2f (goal <= 2)\n", ratio);
    print_goal("bookmarks tree / the bare query", ratio, GoalKind::AtMost, 2.0);
    return 0;
}
