/*
 * Turns stored level messages into list rows. The period query passes each message to rccOf, which
 * sets the tank values and the information text, and the rows are numbered once all are read.
 * Sorting and cell texts work on the finished rows and need no database.
 */
#include "analysis/fuel_messages.h"

#include "analysis/period_rows.h"
#include "data/fuel_conversion.h"
#include "intake/message_texts.h"
#include "monitor/point_texts.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <algorithm>

namespace corvane {

QString supplyText(qint64 satellite)
{
    // Only the lowest byte holds the two switches: 0xC0 picks texts 1296 and 1299, 0x00 picks 1295
    // and 1298.
    const quint8 low = quint8(satellite & 0xff);
    return restr(1294) + restr((low & 0x80) ? 1296 : 1295) + restr(1297) + restr((low & 0x40) ? 1299 : 1298)
        + restr(1300) + NumText(supply_voltage(satellite)) + restr(1301);
}

QString boardVoltageText(qint64 satellite)
{
    return restr(595) + NumText(supply_voltage(satellite)) + restr(596);
}

rcc rccOf(int message, qint64 speed, qint64 satellite)
{
    rcc r;
    if (message == 6) {
        const TankRaw raw = splitTanks(speed, satellite);
        r.tank1 = raw.tank1;
        // The list shows a negative tank 2 as "---", so -1 must stay distinct from a raw 0.
        r.tank2 = raw.hasTank2 ? raw.tank2 : -1;
        r.info = supplyText(satellite);
    } else {
        r.tank1 = qint32(speed);
        r.info = QStringLiteral("---");
    }
    return r;
}

void sortFuelRows(std::vector<rcc>& rows, FuelSortOrder order, int tank)
{
    if (order == FuelSortOrder::None)
        return;
    const auto value = [tank](const rcc& r) { return tank == 2 ? r.tank2 : r.tank1; };
    // The sort is stable: rows with equal values keep the order they came in.
    if (order == FuelSortOrder::Ascending)
        std::stable_sort(rows.begin(), rows.end(), [&](const rcc& a, const rcc& b) { return value(a) < value(b); });
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const rcc& a, const rcc& b) { return value(a) > value(b); });
}

QStringList rccCells(const rcc& row)
{
    return {QString::number(row.number), DateTimeToStr(row.time), QString::number(row.tank1),
            row.tank2 < 0 ? QStringLiteral("---") : QString::number(row.tank2), row.info};
}

std::vector<rcc> readFuelSensorMessages(QSqlDatabase& db, DataSource source, qint32 idObj, double b1, double b2,
                                        double tzOffset, QString* error)
{
    std::vector<rcc> rows;
    PeriodRowQuery q;
    q.source = source;
    q.idObj = idObj;
    q.bounds = {b1, b2};
    q.condition = QStringLiteral("`message`=4 OR `message`=6");
    q.newestFirst = true;
    const bool ok = readPeriodRows(
        db, q,
        [&](const PeriodRow& m) {
            rcc r = rccOf(m.message, m.speed, m.satellite);
            r.time = m.time - tzOffset;
            rows.push_back(std::move(r));
            return true;
        },
        error);
    // Rows gathered before a failure are dropped, so a partial list is not taken for the whole
    // period.
    if (!ok)
        return {};
    // The count is known only after reading; three rows get 3, 2, 1, the oldest being 1.
    const qint32 n = qint32(rows.size());
    for (qint32 i = 0; i < n; ++i)
        rows[size_t(i)].number = n - i;
    return rows;
}

}  // namespace corvane
