/*
 * Builds the sensor report by reading the period's rows through the SensorEvents state machine,
 * which leaves a flat list of on and off events in turn. Everything after finish() relies on that
 * pairing: an even index is an on event and the next one its off event. Places are looked up for
 * the on events only, and the grid and total walk the list in steps of two.
 */
#include "analysis/report3.h"

#include "analysis/period_rows.h"
#include "data/sql_names.h"
#include "monitor/point_texts.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/language_headers.h"
#include "shell/numtext.h"

#include <QSqlQuery>

#include <cmath>

namespace corvane {

bool isSensorOn(int code)
{
    return code == 106 || code == 234;
}

bool isSensorOff(int code)
{
    return code == 107 || code == 235;
}

bool SensorEvents::add(double local, double stored, int code)
{
    // Local time is in days; whole milliseconds make two rows of one moment compare equal despite
    // rounding in the doubles.
    const qint64 ms = std::llround(local * 86400000.0);
    if (lastLocalMs_ && *lastLocalMs_ == ms)
        return false;
    // Set before the code is judged, so even a row that appends nothing uses up its moment, and a
    // later row of the same millisecond is ignored.
    lastLocalMs_ = ms;
    const bool open = !events_.empty() && isSensorOn(events_.back().code);
    int appended = 0;
    // Code 122 is stored as 107, so the list holds nothing but on and off codes. A repeated on
    // event appends nothing, and the interval keeps its first start.
    if (open && code == 122)
        appended = 107;
    else if (isSensorOn(code) && !open)
        appended = code;
    else if (isSensorOff(code) && open)
        appended = code;
    if (!appended)
        return false;
    SensorEvent e;
    e.local = local;
    e.stored = stored;
    e.code = appended;
    events_.push_back(e);
    return true;
}

void SensorEvents::finish()
{
    // The list starts with an on event and alternates, so removing a trailing on event leaves
    // complete pairs.
    if (!events_.empty() && isSensorOn(events_.back().code))
        events_.pop_back();
    if (events_.size() == 1)
        events_.clear();
}

std::optional<qint64> sensorNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = parseInt(text, &ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QStringList refresh_devices(QSqlDatabase& db, DataSource source, qint32 idObj)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString codes = QStringLiteral("`message` IN (234,235,106,107)");
    if (perObjectTables(source)) {
        // A table name cannot be a bound value, so it is quoted into the text. This branch needs
        // no id_obj condition because the table is chosen by object.
        q.prepare(QStringLiteral("SELECT DISTINCT `speed` AS device FROM ") + quoteIdentifier(perObjectTable(idObj))
                  + QStringLiteral(" WHERE ") + codes);
    } else {
        q.prepare(QStringLiteral("SELECT DISTINCT `speed` AS device FROM gps_coords WHERE `id_obj`=? AND ") + codes);
        q.addBindValue(idObj);
    }
    QStringList out;
    if (!q.exec())
        return out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QString sensorLine(qint64 sensor, const QString& input3Name)
{
    if (sensor == 3 && !input3Name.isEmpty())
        return input3Name;
    return restr(576) + QString::number(sensor);
}

Report3 buildReport3(QSqlDatabase& db, const Report3Request& request)
{
    Report3 out;
    const PeriodBounds bounds = periodBounds(request.period, request.rule);
    const std::optional<SignalLosses> losses =
        countSignalLosses(db, request.source, request.object.idObj, bounds, &out.error);
    if (!losses) {
        // ok() looks only at the error text, so a failure without a message still needs some text
        // to be seen as one.
        if (out.error.isEmpty())
            out.error = QStringLiteral("?");
        return out;
    }
    out.header = reportHeaderBlock(report3HeaderTexts(), startMoment(request.period), endMoment(request.period),
                                   request.object, request.tickedDrivers, *losses);
    out.header.append(sensorLine(request.sensor, request.input3Name));

    PeriodRowQuery q;
    q.source = request.source;
    q.idObj = request.object.idObj;
    q.bounds = bounds;
    // Code 122 is read whatever its `speed`, since it ends the interval of any sensor; the single
    // placeholder takes the sensor number.
    q.condition = QStringLiteral("(`message` IN (234,106,235,107) AND `speed`=?) OR `message`=122");
    q.values = {request.sensor};
    SensorEvents events;
    const bool read = readPeriodRows(db, q, [&](const PeriodRow& m) {
        events.add(displayTime(m.time, request.rule), m.time, m.message);
        return true;
    });
    if (!read) {
        out.header.append(QString());
        return out;
    }
    events.finish();
    // The places of the on events (the only ones shown).
    for (size_t i = 0; i + 1 < events.events().size(); i += 2) {
        SensorEvent& e = events.events()[i];
        // The search goes by stored time, not local time. When nothing is found the event keeps
        // its 255 coordinates, which sensorPlace turns into dashes.
        if (const std::optional<PeriodRow> p =
                lastPositionBefore(db, request.source, request.object.idObj, e.stored, false)) {
            const QString name = p->contr.trimmed();
            // "-" and "NOP" stand for no name, which makes sensorPlace fall back to the
            // coordinates. Trimming serves the comparison only; a real name is kept as read.
            e.name = (name == QLatin1String("-") || name == QLatin1String("NOP")) ? QString() : p->contr;
            e.lon = p->lon;
            e.lat = p->lat;
        }
    }
    out.events = std::move(events.events());
    // Computed from out.events because the list has just been moved out of the state machine.
    if (const std::optional<QString> total = sensorTotalLine(out.events))
        out.header.append(*total);
    out.header.append(QString());
    return out;
}

QString sensorPlace(const SensorEvent& on, int coordFormat)
{
    // A name that is empty once the tag is removed also falls through to the coordinates.
    const QString name = withoutCamTag(on.name);
    if (!name.isEmpty())
        return name;
    // No position was stored before the sensor came on: 255 is the
    // "unknown" mark, not a place, so say there is none, as the other
    // reports do.
    if (on.lon == 255 && on.lat == 255)
        return QStringLiteral("---");
    const coordText c = CrdToStr(on.lon, on.lat, coordFormat);
    return c.lat + QLatin1Char(' ') + c.lon;
}

QStringList report3Cells(int k, const SensorEvent& on, const SensorEvent& off, int coordFormat)
{
    return {QString::number(k), DateTimeToStr(on.local), DateTimeToStr(off.local), SecToLen(off.local - on.local),
            sensorPlace(on, coordFormat)};
}

ReportGrid report3Grid(const std::vector<SensorEvent>& events, int coordFormat)
{
    ReportGrid g;
    g.columns = 5;
    g.addRow(gridHeaderTexts(QStringLiteral("sgRep3")));
    // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would give on an empty list,
    // and skips an unpaired last event. Events 4 and 5 become interval 3.
    for (size_t i = 0; i + 1 < events.size(); i += 2)
        g.addRow(report3Cells(int(i / 2) + 1, events[i], events[i + 1], coordFormat));
    if (events.size() < 2)
        g.addRow({});
    return g;
}

std::optional<QString> sensorTotalLine(const std::vector<SensorEvent>& events)
{
    if (events.size() < 2)
        return std::nullopt;
    // The sum is in days, as are the single durations in report3Cells: intervals of 10 and 20
    // minutes add up to 30 minutes, about 0.0208.
    double sum = 0;
    for (size_t i = 0; i + 1 < events.size(); i += 2)
        sum += events[i + 1].local - events[i].local;
    return restr(1433) + SecToLen(sum);
}

}  // namespace corvane
