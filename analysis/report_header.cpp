/*
 * Builds the text lines above a report's grid and counts the signal losses they show. Each report
 * brings its own text numbers, so one routine lays out the block for both. The counts are passed
 * in as plain numbers, so they can come from the query here or from a tally made while reading
 * rows.
 */
#include "analysis/report_header.h"

#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

HeaderTextIds report3HeaderTexts()
{
    return {565, 566, 567, 568, 569, 570, 571, 572, 573, 574, 575};
}

HeaderTextIds report4HeaderTexts()
{
    // Listed in the field order of HeaderTextIds; 580 is skipped because fuelChartTitle uses it.
    return {579, 581, 582, 583, 584, 585, 586, 587, 588, 589, 590};
}

QStringList reportHeaderBlock(const HeaderTextIds& t, double start, double end, const HeaderObject& object,
                              const QStringList& tickedDrivers, const SignalLosses& losses)
{
    QStringList lines;
    // fuelChartTitle copies the first two or three lines by position, so period, object and
    // drivers must stay first, in this order.
    lines << periodLine(restr(t.period), start, end);
    lines << restr(t.object) + QString::number(object.idObj) + QStringLiteral(", \"") + object.name
            + restr(t.objectTail) + object.gosNumber;
    if (tickedDrivers.size() == 1)
        lines << restr(t.driver) + tickedDrivers.front();
    else if (tickedDrivers.size() > 1)
        lines << restr(t.drivers) + tickedDrivers.join(QStringLiteral(", "));
    lines << QString();
    lines << restr(t.gsm) + QString::number(losses.gsm) + restr(t.gsmUnit);
    lines << restr(t.sat) + QString::number(losses.sat) + restr(t.satUnit);
    lines << restr(t.power) + QString::number(losses.power) + restr(t.powerUnit);
    lines << QString();
    return lines;
}

std::optional<SignalLosses> countSignalLosses(QSqlDatabase& db, DataSource source, qint32 idObj,
                                              const PeriodBounds& bounds, QString* error)
{
    const PeriodCondition c = periodCondition(source, idObj, bounds);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Each comparison yields 1 or 0, so a row with online 0 and code 118 raises two counts. SUM
    // over no rows is NULL, which COALESCE turns into 0.
    const QString sql = QStringLiteral(
                            "SELECT COALESCE(SUM(`online`=0),0), COALESCE(SUM(`message`=118),0),"
                            " COALESCE(SUM(`message` IN (112,114)),0)")
        + c.fromWhere;
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    c.bind(q);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return SignalLosses{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

}  // namespace corvane
