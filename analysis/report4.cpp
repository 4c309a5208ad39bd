#include "analysis/report4.h"

#include "analysis/fuel_messages.h"
#include "analysis/period_rows.h"
#include "intake/message_texts.h"
#include "monitor/point_texts.h"
#include "shell/language.h"
#include "shell/language_headers.h"

#include <QHash>
#include <QSqlQuery>

namespace corvane {

namespace {

constexpr char kNone[] = "---";

// fuelReading without the voltage text of a both-tanks reading.
FuelReading levelReading(int message, qint64 speed, qint64 satellite, const TankParams& tank1,
                         const TankParams& tank2)
{
    FuelReading r;
    if (message == 6) {
        const TankRaw raw = splitTanks(speed, satellite);
        r.tank1 = fuelLitres(raw.tank1, tank1);
        r.hasTank2 = raw.hasTank2;
        if (raw.hasTank2)
            r.tank2 = fuelLitres(raw.tank2, tank2);
        r.hasVoltage = true;
        r.voltage = supply_voltage(satellite);
    } else {
        r.tank1 = fuelLitres(speed, tank1);
        r.info = QLatin1String(kNone);
    }
    return r;
}

// A level row as a reading, unless a reading of the same local moment
// (to the millisecond) came just before it.
void addReading(const PeriodRow& m, const Report4Request& request, QHash<qint64, QString>& voltageTexts, bool& first,
                qint64& lastLocalMs, std::vector<FuelReading>& readings)
{
    const double local = displayTime(m.time, request.rule);
    const qint64 ms = std::llround(local * 86400000.0);
    if (!first && ms == lastLocalMs)
        return;
    first = false;
    lastLocalMs = ms;
    FuelReading r = levelReading(m.message, m.speed, m.satellite, request.tank1, request.tank2);
    if (r.hasVoltage) {
        auto it = voltageTexts.constFind(m.satellite);
        if (it == voltageTexts.constEnd())
            it = voltageTexts.insert(m.satellite, boardVoltageText(m.satellite));
        r.info = *it;
    }
    r.stored = m.time;
    r.local = local;
    readings.push_back(std::move(r));
}

}  // namespace

FuelReading fuelReading(int message, qint64 speed, qint64 satellite, const TankParams& tank1,
                        const TankParams& tank2)
{
    FuelReading r = levelReading(message, speed, satellite, tank1, tank2);
    if (r.hasVoltage)
        r.info = boardVoltageText(satellite);
    return r;
}

QStringList fuelChartTitle(const QStringList& header, bool withDrivers)
{
    QStringList title{restr(580)};
    const int lines = withDrivers ? 3 : 2;
    for (int i = 0; i < lines && i < header.size(); ++i)
        title.append(header[i]);
    return title;
}

Report4 buildReport4(QSqlDatabase& db, const Report4Request& request)
{
    Report4 out;
    const PeriodBounds bounds = periodBounds(request.period, request.rule);

    // One pass over the period: the level readings, and the signal losses
    // the header counts (GSM: `online`=0, SAT: code 118, power: codes 112
    // and 114) over every row the period's query selects, as
    // countSignalLosses counts them.
    PeriodRowQuery q;
    q.source = request.source;
    q.idObj = request.object.idObj;
    q.bounds = bounds;
    q.condition = QStringLiteral("`message`=4 OR `message`=6 OR `online`=0 OR `message` IN (112,114,118)");
    q.withPlace = false;
    q.withOnline = true;
    q.allRows = true;
    SignalLosses losses;
    // The voltage text depends on the satellite field only: made once per
    // value.
    QHash<qint64, QString> voltageTexts;
    bool first = true;
    qint64 lastLocalMs = 0;
    const bool read = readPeriodRows(
        db, q,
        [&](const PeriodRow& m) {
            losses.gsm += m.online == 0;
            losses.sat += m.message == 118;
            losses.power += m.message == 112 || m.message == 114;
            if (m.inBounds && (m.message == 4 || m.message == 6))
                addReading(m, request, voltageTexts, first, lastLocalMs, out.readings);
            return true;
        },
        &out.error);
    if (!read) {
        out.readings.clear();
        if (out.error.isEmpty())
            out.error = QStringLiteral("?");
        return out;
    }
    out.header = reportHeaderBlock(report4HeaderTexts(), startMoment(request.period), endMoment(request.period),
                                   request.object, request.tickedDrivers, losses);
    out.chartTitle = fuelChartTitle(out.header, !request.tickedDrivers.isEmpty());
    return out;
}

QStringList report4Cells(int k, const FuelReading& r)
{
    return {QString::number(k), DateToStr(r.local), TimeToStr(r.local), QString::number(r.tank1),
            r.hasTank2 ? QString::number(r.tank2) : QLatin1String(kNone), r.info};
}

ReportGrid report4Grid(const std::vector<FuelReading>& readings)
{
    ReportGrid g;
    g.columns = 6;
    g.addRow(gridHeaderTexts(QStringLiteral("sgRep4")));
    for (size_t i = 0; i < readings.size(); ++i)
        g.addRow(report4Cells(int(i) + 1, readings[i]));
    if (readings.empty())
        g.addRow({});
    return g;
}

QColor report4CellColour(int gridRow)
{
    return gridRow % 2 ? QColor(219, 253, 254) : QColor(253, 253, 184);
}

QString fuelClickText(const FuelReading& r)
{
    return DateToStr(r.local) + QLatin1Char(' ') + TimeToStr(r.local) + restr(777) + QString::number(r.tank1)
        + restr(778);
}

}  // namespace corvane
