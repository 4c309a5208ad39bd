// Loading the settlements directory into its tree (the read and the build
// of btLoadClick) from 150,000 rows of sdir_settlements on the private
// server, against a bare query that reads the same rows with the same
// SELECT and touches every value, in the same run on the same server. Each
// side runs three times; the best counts.
//
// Usage: bench_settlements_tree [rows]
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/bench_database.h"
#include "geo/settlement_store.h"
#include "geo/windows/settlement_browser.h"

namespace {

using namespace corvane;

// Rows in 500-row INSERTs: 20 regions of 15 districts, every 100th row a
// group row.
bool fill(QSqlDatabase& db, int rows, QString* error)
{
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    for (int i = 0; i < rows; ++i) {
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ");
        else
            sql += QLatin1Char(',');
        const QString path = QStringLiteral("Область %1|Район %2").arg(i % 20).arg((i / 20) % 15);
        if (i % 100 == 0)
            sql += QStringLiteral("('%1','',255,255)").arg(path);
        else
            sql += QStringLiteral("('%1','Пункт %2',%3,%4)")
                       .arg(path)
                       .arg(i)
                       .arg(30.0 + (i % 1000) * 0.01, 0, 'f', 4)
                       .arg(50.0 + (i % 777) * 0.01, 0, 'f', 4);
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

qint64 bareQuery(QSqlDatabase& db, int* count)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT id, region, city, lon, lat FROM sdir_settlements ORDER BY region, city"));
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        for (int c = 0; c < 5; ++c)
            sink += q.value(c).toString().size();
        ++n;
    }
    *count = n + int(sink & 0);
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 150000;
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return bench_fail("bench_settlements_tree", error);
    QSqlDatabase db = bench.db();
    if (!fill(db, rows, &error))
        return bench_fail("bench_settlements_tree", error);

    qint64 bareBest = -1;
    qint64 treeBest = -1;
    int read = 0;
    int nodes = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 bare = bareQuery(db, &read);
        bareBest = bareBest < 0 ? bare : std::min(bareBest, bare);
        SettlementBrowser browser;
        QElapsedTimer tt;
        tt.start();
        std::vector<SettlementRow> loaded;
        if (!readSettlementRows(db, loaded, &error))
            return bench_fail("bench_settlements_tree", error);
        browser.load(loaded);
        const qint64 tree = tt.elapsed();
        treeBest = treeBest < 0 ? tree : std::min(treeBest, tree);
        nodes = browser.tree.size();
    }
    std::printf("bare query of the same %d rows: %lld ms\n", read, static_cast<long long>(bareBest));
    std::printf("directory load, %d nodes: %lld ms\n", nodes, static_cast<long long>(treeBest));
    std::printf("ratio load / bare query: %.2f\n", double(treeBest) / double(std::max<qint64>(bareBest, 1)));
    return 0;
}
