/*
 * Gives positions without a control point the name of the nearest settlement. The settlements are
 * loaded once; then, table by table, the candidate positions are read into memory, looked up
 * through a SettlementGrid, and the matches handed to a ControlNamesWriter, before an UPDATE
 * closes the table. A failed read of settlements or candidates, or a break, ends the whole
 * calculation with completed left false. A failed final flush or closing UPDATE is only reported,
 * and the next table follows.
 */
#include "analysis/settlement_points.h"

#include "analysis/control_box.h"
#include "analysis/control_names_writer.h"
#include "data/sql_names.h"
#include "shell/geo_math.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace corvane {
namespace {

// Region, backslash and city share this many characters: a region of 20 leaves 43 for the city,
// and the rest is cut off.
constexpr int kNameLength = 64;

struct Settlement {
    double lon;
    double lat;
    QString name;
};

struct Candidate {
    qint64 id;
    double lon;
    double lat;
};

// The settlements by cells of one box size: a box around a point touches
// at most four cells.
class SettlementGrid {
public:
    // A cell is as wide and high as a whole box, and at least 1e-6 so that cx and cy never divide
    // by zero. The grid keeps a reference to the list and stores indices into it, so the list must
    // outlive the grid and stay unchanged.
    SettlementGrid(const std::vector<Settlement>& all, double halfLon, double halfLat)
        : all_(all), cellLon_(std::max(2 * halfLon, 1e-6)), cellLat_(std::max(2 * halfLat, 1e-6))
    {
        for (int i = 0; i < int(all_.size()); ++i)
            cells_[key(cx(all_[std::size_t(i)].lon), cy(all_[std::size_t(i)].lat))].push_back(i);
    }

    // Indices of the settlements strictly inside the box, ascending.
    void inBox(double lon, double lat, double halfLon, double halfLat, std::vector<int>& out) const
    {
        out.clear();
        const qint64 x0 = cx(lon - halfLon), x1 = cx(lon + halfLon);
        const qint64 y0 = cy(lat - halfLat), y1 = cy(lat + halfLat);
        // A box far larger than the cells would visit more cells than is worthwhile, so above 64
        // the list is scanned directly: 8 by 8 cells are still walked, 9 by 8 are not. The scan
        // runs in index order and needs no sort.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
            for (int i = 0; i < int(all_.size()); ++i)
                if (inside(all_[std::size_t(i)], lon, lat, halfLon, halfLat))
                    out.push_back(i);
            return;
        }
        for (qint64 y = y0; y <= y1; ++y)
            for (qint64 x = x0; x <= x1; ++x) {
                const auto found = cells_.find(key(x, y));
                if (found == cells_.end())
                    continue;
                for (const int i : found->second)
                    if (inside(all_[std::size_t(i)], lon, lat, halfLon, halfLat))
                        out.push_back(i);
            }
        // The cells yield indices row by row, not in list order. Sorting restores the table order
        // on which the choice between equally near settlements depends.
        std::sort(out.begin(), out.end());
    }

private:
    static bool inside(const Settlement& s, double lon, double lat, double halfLon, double halfLat)
    {
        return std::fabs(s.lon - lon) < halfLon && std::fabs(s.lat - lat) < halfLat;
    }
    qint64 cx(double lon) const { return qint64(std::floor(lon / cellLon_)); }
    qint64 cy(double lat) const { return qint64(std::floor(lat / cellLat_)); }
    // The row goes into the upper 32 bits and the column into the lower. The mask keeps a negative
    // column from spilling its sign bits into the row: -1 becomes 0xffffffff.
    static qint64 key(qint64 x, qint64 y) { return (y << 32) ^ (x & 0xffffffff); }

    const std::vector<Settlement>& all_;
    double cellLon_;
    double cellLat_;
    std::unordered_map<qint64, std::vector<int>> cells_;
};

}  // namespace

SettlementPointsOutcome calcSettlementPoints(QSqlDatabase db, const SettlementPointsJob& job,
                                             SettlementPointsSteps& steps)
{
    SettlementPointsOutcome out;
    std::vector<Settlement> settlements;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT region, city, lon, lat FROM sdir_settlements ORDER BY id"))) {
            steps.report(QStringLiteral("Контрольные точки: справочник населенных пунктов не прочитан: ")
                         + q.lastError().text());
            return out;
        }
        while (q.next())
            settlements.push_back({q.value(2).toDouble(), q.value(3).toDouble(),
                                   (q.value(0).toString() + QLatin1Char('\\') + q.value(1).toString()).left(kNameLength)});
    }
    // With per-object tables and no object ids there is no pass at all, and the outcome is
    // completed with zero candidates.
    const int passes = job.perObjectTables ? int(job.objectIds.size()) : 1;
    std::vector<int> near;
    for (int k = 0; k < passes; ++k) {
        const QString table = job.perObjectTables ? perObjectTable(job.objectIds[k]) : QStringLiteral("gps_coords");
        std::vector<Candidate> rows;
        qint64 lastId = 0;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // Rows already at '-' are read again, so a position that found nothing earlier gets
            // another try, for instance with a larger radius.
            if (!q.exec(QStringLiteral("SELECT id, lon, lat FROM ") + quoteIdentifier(table)
                        + QStringLiteral(" WHERE contr IN ('NOP','-') AND message=255 AND ABS(lon)<180 AND ABS(lat)<86"))) {
                steps.report(QStringLiteral("Контрольные точки: ") + table + QStringLiteral(": ") + q.lastError().text());
                return out;
            }
            while (q.next()) {
                rows.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble()});
                // The rows come in no set order, so the highest id is tracked here. It limits the
                // closing UPDATE, which leaves positions stored later with higher ids at 'NOP' for
                // the next run.
                lastId = std::max(lastId, rows.back().id);
            }
        }
        const int total = int(rows.size());
        out.candidates += total;
        if (total == 0)
            continue;
        // The radius is passed in metres, so 10 km becomes 10000. The grid is built with the same
        // half sizes as the searches below, which keeps each search to a few cells.
        const CaptureBox box = captureBox(rows.front().lon, rows.front().lat, 1000.0 * job.radiusKm);
        const SettlementGrid grid(settlements, box.halfLon, box.halfLat);
        ControlNamesWriter writer(db, table, job.flushAbove);
        for (int j = 0; j < total; ++j) {
            // With 250 positions the captions read 1/250, 101/250 and 201/250.
            if (j % 100 == 0) {
                QString text = QString::number(j + 1) + QLatin1Char('/') + QString::number(total);
                if (job.perObjectTables)
                    text += QStringLiteral(" (%1/%2)").arg(k + 1).arg(passes);
                steps.caption(text);
            }
            const Candidate& c = rows[std::size_t(j)];
            grid.inBox(c.lon, c.lat, box.halfLon, box.halfLat, near);
            const Settlement* chosen = nullptr;
            // The corner distance is the upper limit, and only a strictly smaller distance
            // replaces the best so far. For 800, 500 and 500 metres in table order the second
            // settlement is chosen.
            double best = box.cornerDistance;
            for (const int i : near) {
                const Settlement& s = settlements[std::size_t(i)];
                const double d = 1000.0 * length_coords(s.lon, s.lat, c.lon, c.lat);
                if (d < best) {
                    best = d;
                    chosen = &s;
                }
            }
            if (chosen) {
                writer.add(c.id, chosen->name, best);
                ++out.named;
            }
            // The count in named was raised when a name was handed to the writer, so after a drop
            // it may include names that were not stored.
            if (steps.breakRequested()) {
                writer.drop();
                out.batches += writer.batches();
                out.interrupted = true;
                return out;
            }
        }
        // The names are written before the UPDATE, so that it finds at 'NOP' just the rows without
        // a settlement. Rows a failed flush leaves at 'NOP' become '-' as well and remain
        // candidates for a later run.
        if (!writer.flush())
            steps.report(QStringLiteral("Контрольные точки: ") + table + QStringLiteral(": ") + writer.lastError());
        out.batches += writer.batches();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE ") + quoteIdentifier(table)
                  + QStringLiteral(" SET contr='-', lcontr=0 WHERE contr='NOP' AND message=255 AND id<=?"));
        q.bindValue(0, lastId);
        if (!q.exec())
            steps.report(QStringLiteral("Контрольные точки: ") + table + QStringLiteral(": ") + q.lastError().text());
    }
    out.completed = true;
    return out;
}

}  // namespace corvane
