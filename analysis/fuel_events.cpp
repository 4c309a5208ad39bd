/*
 * Finds fills and drains in a list of fuel levels, gives them places and formats them for the
 * list, the totals and the sheet. Readings are first reduced to rows of time and total level;
 * detection walks its own copy of these, repairing short spikes as it goes so that later steps
 * compare against repaired levels. Places are filled in afterwards by a separate step that needs
 * the database, using the stored time each event kept. Totals and cells rely only on the sign of
 * the amount.
 */
#include "analysis/fuel_events.h"

#include "analysis/period_rows.h"
#include "monitor/point_texts.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

// 30 minutes as 29.998 min and 15 minutes as 14.999 min.
constexpr double kGap = 0.020832;
constexpr double kStep = 0.010416;

qint32 halfway(qint32 a, qint32 b)
{
    return qint32(Round((double(a) + double(b)) / 2.0));
}

}  // namespace

std::vector<FuelLevelRow> fuelLevelRows(const std::vector<FuelReading>& readings)
{
    std::vector<FuelLevelRow> rows;
    rows.reserve(readings.size());
    for (const FuelReading& r : readings)
        rows.push_back({r.local, r.stored, r.tank1 + (r.hasTank2 ? r.tank2 : 0)});
    return rows;
}

std::vector<FuelEvent> detectFuelEvents(std::vector<FuelLevelRow> w, qint32 t, bool gapFilter)
{
    std::vector<FuelEvent> events;
    const int n = int(w.size());
    // Levels are widened to 64 bits so that differences cannot overflow.
    const auto level = [&w](int k) { return qint64(w[size_t(k)].level); };
    // Starting at 0 also rules out row 0 as the start of an event, through the `i <= lastEnd`
    // test.
    int lastEnd = 0;
    for (int i = 0; i + 4 < n; ++i) {
        const qint64 a = level(i);
        const qint64 b = level(i + 1);
        if (!(std::llabs(a - b) > t || b == 0))
            continue;
        const qint64 c = level(i + 2);
        // A return to the old level after one row, or after two rows below, is a spike and not an
        // event: the rows between are overwritten with the midpoint.
        if (std::llabs(a - c) <= t && c >= 1) {
            w[size_t(i + 1)].level = halfway(qint32(a), qint32(c));
            continue;
        }
        const qint64 d = level(i + 3);
        if (std::llabs(a - d) <= t) {
            w[size_t(i + 1)].level = w[size_t(i + 2)].level = halfway(qint32(a), qint32(d));
            continue;
        }
        // The level must still be away four rows on, and rows already covered by the previous
        // event cannot start another.
        if (std::llabs(a - level(i + 4)) <= t || i <= lastEnd)
            continue;
        bool stays = true;
        // Rows five to eight are checked only if all of them exist; near the end of the list the
        // fourth row alone decides.
        if (i + 8 < n)
            for (int j = 5; j <= 8; ++j)
                stays = stays && std::llabs(a - level(i + j)) > t;
        if (!stays)
            continue;
        if (gapFilter && std::fabs(w[size_t(i)].local - w[size_t(i + 1)].local) >= kGap)
            continue;
        // The extension, while the level keeps changing within 15 minutes;
        // it stops at the last row.
        int k = 0;
        // The event ends at row i + k + 1. With t = 5 and close times, 40 40 50 60 70 70 70 starts
        // at row 1, stops with k = 3 and gives 70 - 40 = +30.
        for (;;) {
            ++k;
            if (i + k + 1 > n - 1) {
                k = n - 2 - i;
                break;
            }
            const FuelLevelRow& A = w[size_t(i + k)];
            const FuelLevelRow& B = w[size_t(i + k + 1)];
            // At the last row C falls back to B, which makes the second difference zero.
            const FuelLevelRow& C = i + k + 2 < n ? w[size_t(i + k + 2)] : B;
            const bool changing = std::llabs(qint64(A.level) - B.level) > t || std::llabs(qint64(B.level) - C.level) > t;
            const bool close = std::fabs(A.local - B.local) <= kStep;
            if (changing && close)
                continue;
            // A and B are too far apart in time, so the event ends at A, one row earlier.
            if (!close)
                --k;
            break;
        }
        FuelEvent e;
        e.local = w[size_t(i)].local;
        e.stored = w[size_t(i)].stored;
        e.amount = qint32(level(i + k + 1) - a);
        events.push_back(e);
        // Later rows of the same change still exceed the threshold; this keeps them from being
        // reported again.
        lastEnd = i + k;
    }
    return events;
}

void placeFuelEvents(QSqlDatabase& db, DataSource source, qint32 idObj, int coordFormat,
                     std::vector<FuelEvent>& events)
{
    for (FuelEvent& e : events) {
        // The lookup uses the stored time, not the local one shown to the user.
        const std::optional<PeriodRow> p = lastPositionBefore(db, source, idObj, e.stored, true);
        if (!p) {
            e.place = QStringLiteral("---");
            continue;
        }
        e.placed = true;
        e.lon = p->lon;
        e.lat = p->lat;
        const QString contr = p->contr.trimmed();
        const QString name = withoutCamTag(p->contr);
        // The placeholders "-" and "NOP", or a name that is empty once its tag is removed, name no
        // point, so coordinates are shown instead.
        if (contr == QLatin1String("-") || contr == QLatin1String("NOP") || name.trimmed().isEmpty()) {
            const coordText c = CrdToStr(p->lon, p->lat, coordFormat);
            e.place = c.lat + QLatin1Char(' ') + c.lon;
        } else {
            e.place = name;
        }
    }
}

FuelTotals fuelTotals(const std::vector<FuelEvent>& events)
{
    FuelTotals t;
    // Drains are summed with their minus sign, and a zero amount goes to the fills.
    for (const FuelEvent& e : events)
        (e.amount >= 0 ? t.fills : t.drains) += e.amount;
    return t;
}

QStringList fuelTotalsLines(const FuelTotals& totals)
{
    return {restr(1335) + QString::number(totals.fills) + restr(1336),
            restr(1337) + QString::number(totals.drains) + restr(1338)};
}

QStringList fuelEventCells(int j, const FuelEvent& e)
{
    return {QString::number(j), DateToStr(e.local), TimeToStr(e.local),
            (e.amount >= 0 ? QStringLiteral("+") : QString()) + QString::number(e.amount), e.place};
}

SheetBlock fuelEventsSheet(const QStringList& headerLines, const ReportGrid& grid)
{
    SheetBlock block = standardSheet(headerLines, grid);
    // The amount is the fourth cell; the grid's first row is its title row.
    const int first = int(headerLines.size()) + 2;
    block.setNumberFormat(first, 4, block.rows(), 4, QString::fromLatin1(kFuelAmountFormat));
    return block;
}

}  // namespace corvane
