/*
 * Turns an object's stored messages into the texts of four labels. One query helper finds the
 * newest row that meets a condition and returns a single integer column. Two thin readers tell it
 * which column and which messages they need, and two setters take the integer apart by its bits.
 * The combined reader runs both reads, and neither depends on the other.
 */
#include "data/device_labels.h"

#include "data/sql_names.h"
#include "shell/language.h"

#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// The device's service messages: their height column carries the version.
const QString kServiceCodes = QStringLiteral(
    "message=0x75 or message=0x76 or message=0x70 or message=0x71 or message=0x72 or message=0x73 or "
    "message=0x5B or message=0x5A or message=0x50 or message=0x51 or message=0x59 or message=0x6A or "
    "message=0x6B or message=0x32 or message=0x3D or message=0x3F or message=0x79 or message=0x7A");

// `column` and `condition` go into the statement as they stand, so they must be SQL text fixed in
// the program.
std::optional<qint64> newest(QSqlDatabase& db, DataSource source, qint32 idObj, const QString& column,
                             const QString& condition)
{
    QSqlQuery q(db);
    QString sql;
    // An object's own table needs no id filter. The shared table does, and it sorts by two
    // columns, date before time.
    if (perObjectTables(source)) {
        sql = QStringLiteral("select ") + column + QStringLiteral(" from ") + quoteIdentifier(perObjectTable(idObj))
            + QStringLiteral(" where (") + condition + QStringLiteral(") order by mtime desc limit 1");
        if (!q.prepare(sql))
            return std::nullopt;
    } else {
        sql = QStringLiteral("select ") + column + QStringLiteral(" from gps_coords where (id_obj=?) and (")
            + condition + QStringLiteral(") order by date desc, time desc limit 1");
        if (!q.prepare(sql))
            return std::nullopt;
        q.addBindValue(idObj);
    }
    if (!q.exec() || !q.next())
        return std::nullopt;
    bool ok = false;
    const qint64 v = q.value(0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace

void setVersionLabels(DeviceLabels& labels, qint64 version)
{
    // 0x030201 gives device 3, GPS 2 and GPRS 1; bits above the lowest 24 are ignored.
    const qint64 b0 = version & 0xFF;
    const qint64 b1 = (version >> 8) & 0xFF;
    const qint64 b2 = (version >> 16) & 0xFF;
    labels.device = restr(1008) + QString::number(b2);
    labels.gps = QStringLiteral("GPS: ") + QString::number(b1);
    labels.gprs = QStringLiteral("GPRS: ") + QString::number(b0);
}

void setPowerLabel(DeviceLabels& labels, qint64 satellite)
{
    // 0x40, for example, joins the texts 1009, 1011, 1012 and 1013.
    labels.power = restr(1009) + ((satellite & 0x80) ? restr(1010) : restr(1011)) + restr(1012)
                   + ((satellite & 0x40) ? restr(1013) : restr(1014));
}

std::optional<qint64> lastDeviceVersion(QSqlDatabase& db, DataSource source, qint32 idObj)
{
    return newest(db, source, idObj, QStringLiteral("height"), kServiceCodes);
}

std::optional<qint64> lastPowerState(QSqlDatabase& db, DataSource source, qint32 idObj)
{
    return newest(db, source, idObj, QStringLiteral("satellite"), QStringLiteral("message=6"));
}

DeviceLabels readDeviceLabels(QSqlDatabase& db, DataSource source, qint32 idObj)
{
    DeviceLabels labels;
    // A read that finds nothing leaves its labels as they were, and the other read still runs.
    if (const auto v = lastDeviceVersion(db, source, idObj))
        setVersionLabels(labels, *v);
    if (const auto s = lastPowerState(db, source, idObj))
        setPowerLabel(labels, *s);
    return labels;
}

}  // namespace corvane
