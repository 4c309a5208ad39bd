#include "analysis/report4.h"

#include "analysis/fuel_messages.h"
#include "analysis/period_rows.h"
#include "intake/message_texts.h"
#include "monitor/point_texts.h"
#include "shell/language.h"
#include "shell/language_headers.h"

#include <QSqlQuery>

namespace corvane {

namespace {

constexpr char kNone[] = "---";

}  // namespace

FuelReading fuelReading(int message, qint64 speed, qint64 satellite, const TankParams& tank1,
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
        r.info = boardVoltageText(satellite);
    } else {
        r.tank1 = fuelLitres(speed, tank1);
        r.info = QLatin1String(kNone);
    }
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
    const std::optional<SignalLosses> losses =
        countSignalLosses(db, request.source, request.object.idObj, bounds, &out.error);
    if (!losses) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("?");
        return out;
    }
    out.header = reportHeaderBlock(report4HeaderTexts(), startMoment(request.period), endMoment(request.period),
                                   request.object, request.tickedDrivers, *losses);
    out.chartTitle = fuelChartTitle(out.header, !request.tickedDrivers.isEmpty());

    PeriodRowQuery q;
    q.source = request.source;
    q.idObj = request.object.idObj;
    q.bounds = bounds;
    q.condition = QStringLiteral("`message`=4 OR `message`=6");
    bool first = true;
    qint64 lastLocalMs = 0;
    // A failing readings query leaves the report without readings.
    readPeriodRows(db, q, [&](const PeriodRow& m) {
        const double local = displayTime(m.time, request.rule);
        const qint64 ms = std::llround(local * 86400000.0);
        if (!first && ms == lastLocalMs)
            return true;
        first = false;
        lastLocalMs = ms;
        FuelReading r = fuelReading(m.message, m.speed, m.satellite, request.tank1, request.tank2);
        r.stored = m.time;
        r.local = local;
        out.readings.push_back(std::move(r));
        return true;
    });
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
