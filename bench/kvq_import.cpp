// Importing a map file of 2,000 primitives with 50,000 vertices into the
// tables of a private server (read, checked, then groups, primitives and
// multi-row vertex inserts, and ANALYZE), against a bare multi-row INSERT of
// the same primitive and vertex rows on the same server in the same run.
// Goal: the import at most 2 x the bare INSERT.
#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "geo/kvq_file.h"
#include "geo/kvq_import.h"
#include "shell/numtext.h"

using namespace corvane;

namespace {

// Times reading and importing a generated map file against writing the same map straight into the
// tables, and prints the ratio of the two. One map is built in memory and saved to disk once; in
// each round the bare insert takes it from memory, while the import takes it from the file. Both
// timed parts begin on emptied tables, and the clearing stays outside the clock. The fastest of
// three rounds counts for either side, and a failed step ends the run with an error.
constexpr int kPrimitives = 2000;
constexpr int kVertices = 50000;

// Spreads the primitives evenly over four groups: 4 x 500 primitives with 25 vertices each make
// the 50,000. Both divisions drop a remainder, so kPrimitives must stay divisible by four and
// kVertices by kPrimitives, or the vertex check in main fails.
KvqMap makeMap()
{
    // The fixed seed draws the same coordinates on every run, which keeps runs comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(0, 1);
    KvqMap map;
    for (int g = 0; g < 4; ++g) {
        KvqGroup group;
        group.name = QStringLiteral("Группа %1").arg(g);
        for (int i = 0; i < kPrimitives / 4; ++i) {
            Primitive p;
            p.object_type = quint8(2 + (i % 2));
            p.comment = QStringLiteral("Объект %1").arg(i);
            p.m1 = 12;
            p.m2 = 17;
            p.contour_width = 8;
            p.font_size = 48;
            p.paint_hatch = quint8(i % 53);
            for (int v = 0; v < kVertices / kPrimitives; ++v)
                p.vertices.push_back({37.4 + uni(rng) * 0.4, 55.6 + uni(rng) * 0.2});
            group.primitives.push_back(std::move(p));
        }
        map.groups.push_back(std::move(group));
    }
    return map;
}

// Stops at the first DELETE that fails, so false can leave some of the tables already emptied.
bool clearTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM sobj_groups")) && q.exec(QStringLiteral("DELETE FROM primitives")) &&
           q.exec(QStringLiteral("DELETE FROM sobj_coords"));
}

// The same rows through plain multi-row INSERTs of 500 rows, values as text.
bool bareInsert(QSqlDatabase db, const KvqMap& map)
{
    QSqlQuery q(db);
    // Ids are counted here because vertex rows need theirs before the primitive is sent: 500
    // vertices fill up after 20 primitives, while primitives wait for 500 of their own.
    qint64 id = 1;
    QStringList prims;
    QStringList coords;
    // An empty list counts as success, since INSERT without rows would be a syntax error. The list
    // is cleared even after a failed statement.
    const auto flush = [&](QStringList& rows, const QString& head) {
        if (rows.isEmpty())
            return true;
        const bool ok = q.exec(head + rows.join(QStringLiteral(", ")));
        rows.clear();
        return ok;
    };
    // Chained arg calls fill the lowest placeholder left, so their order must follow the column
    // list; the first primitive ends in 8, 0, 0, 12, 17, 2, 48, 0, 1.
    for (const KvqGroup& g : map.groups)
        for (const Primitive& p : g.primitives) {
            // Numbers only; the comment is one fixed text of the same length.
            prims << QStringLiteral("(%1, 'Объект 0000', 1, 2, 3, 0, 4, 5, 6, 0, %2, 0, %3, %4, %5, %6, %7, 0, 1)")
                         .arg(id)
                         .arg(p.contour_width)
                         .arg(p.paint_hatch)
                         .arg(p.m1)
                         .arg(p.m2)
                         .arg(p.object_type)
                         .arg(p.font_size);
            for (const LonLatPoint& v : p.vertices) {
                coords << QStringLiteral("(%1, %2, %3)").arg(id).arg(NumText(v.lon), NumText(v.lat));
                if (coords.size() == 500 &&
                    !flush(coords, QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES ")))
                    return false;
            }
            if (prims.size() == 500 &&
                !flush(prims, QStringLiteral("INSERT INTO primitives (id, comment, ccolr, ccolg, ccolb, ccola, pcolr, "
                                             "pcolg, pcolb, pcola, contour_width, contour_dash, paint_hatch, m1, m2, "
                                             "object_type, font_size, code, id_group) VALUES ")))
                return false;
            ++id;
        }
    // Sends what is left below a full batch. With the present counts, 100 vertex batches and 4
    // primitive batches have already gone out, and both lists are empty here.
    return flush(coords, QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES ")) &&
           flush(prims, QStringLiteral("INSERT INTO primitives (id, comment, ccolr, ccolg, ccolb, ccola, pcolr, pcolg, "
                                       "pcolb, pcola, contour_width, contour_dash, paint_hatch, m1, m2, object_type, "
                                       "font_size, code, id_group) VALUES "));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchDatabase bench;
    QString error;
    if (!bench.start(&error))
        return bench_fail("bench_kvq_import", error);
    const KvqMap map = makeMap();
    const QString path = bench.path(QStringLiteral("bench.kvq"));
    if (!writeKvqFile(path, map, &error))
        return bench_fail("bench_kvq_import", error);

    // Start values far above any real time in ms, so the first round replaces them.
    double bestBare = 1e18, bestOurs = 1e18;
    for (int round = 0; round < 3; ++round) {
        if (!clearTables(bench.db()))
            return bench_fail("bench_kvq_import", QStringLiteral("tables not cleared"));
        QElapsedTimer t;
        t.start();
        if (!bareInsert(bench.db(), map))
            return bench_fail("bench_kvq_import", QStringLiteral("bare insert failed"));
        bestBare = std::min(bestBare, double(t.nsecsElapsed()) / 1e6);

        if (!clearTables(bench.db()))
            return bench_fail("bench_kvq_import", QStringLiteral("tables not cleared"));
        // The clock starts before the file is read, so reading and checking it count towards the
        // import.
        t.restart();
        KvqMap read;
        if (!readKvqFile(path, read, &error))
            return bench_fail("bench_kvq_import", error);
        const ImportReport r = importKvq(bench.db(), read, ImportModes{});
        // The vertex count is compared too, so that an import that dropped rows can't pass for a
        // fast one.
        if (!r.ok || r.vertices != kVertices)
            return bench_fail("bench_kvq_import", r.error);
        bestOurs = std::min(bestOurs, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("map file of %d primitives, %d vertices\n", kPrimitives, kVertices);
    std::printf("ImportCards / bare multi-row INSERT: %.1f ms / %.1f ms = %.2f\n", bestOurs, bestBare,
                bestOurs / bestBare);
    corvane::print_goal("map file import / the bare multi-row INSERT", bestOurs / bestBare, corvane::GoalKind::AtMost,
                        2.0);
    return 0;
}
