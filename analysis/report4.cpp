#include "analysis/report4.h"

#include "analysis/fuel_messages.h"
#include "analysis/period_rows.h"
#include "geo/each_on_threads.h"
#include "intake/message_texts.h"
#include "monitor/point_texts.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/language_headers.h"

#include <QHash>
#include <QSqlQuery>

#include <charconv>

namespace corvane {

namespace {

// "---", one shared text for every cell that shows it.
const QString& noneText()
{
    static const QString none = QStringLiteral("---");
    return none;
}

// fuelReading without the voltage text of a both-tanks reading.
FuelReading levelReading(int message, qint64 speed, qint64 satellite, const FuelScale& tank1,
                         const FuelScale& tank2)
{
    FuelReading r;
    if (message == 6) {
        const TankRaw raw = splitTanks(speed, satellite);
        r.tank1 = tank1.litres(raw.tank1);
        r.hasTank2 = raw.hasTank2;
        if (raw.hasTank2)
            r.tank2 = tank2.litres(raw.tank2);
        r.hasVoltage = true;
        r.voltage = supply_voltage(satellite);
    } else {
        r.tank1 = tank1.litres(speed);
        r.info = noneText();
    }
    return r;
}

// What the readings of one report share: the tanks' scales, the rule of
// local time, and the voltage texts made so far (a text depends on the
// satellite field only).
struct ReadingMaker {
    const TimeRule& rule;
    FuelScale tank1;
    FuelScale tank2;
    QHash<qint64, QString> voltageTexts;
};

// A level row as a reading, unless a reading of the same local moment
// (to the millisecond) came just before it.
void addReading(const PeriodRow& m, ReadingMaker& maker, bool& first, qint64& lastLocalMs,
                std::vector<FuelReading>& readings)
{
    const double local = displayTime(m.time, maker.rule);
    const qint64 ms = std::llround(local * 86400000.0);
    if (!first && ms == lastLocalMs)
        return;
    first = false;
    lastLocalMs = ms;
    FuelReading r = levelReading(m.message, m.speed, m.satellite, maker.tank1, maker.tank2);
    if (r.hasVoltage) {
        auto it = maker.voltageTexts.constFind(m.satellite);
        if (it == maker.voltageTexts.constEnd())
            it = maker.voltageTexts.insert(m.satellite, boardVoltageText(m.satellite));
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
    FuelReading r = levelReading(message, speed, satellite, FuelScale(tank1), FuelScale(tank2));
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
    ReadingMaker maker{request.rule, FuelScale(request.tank1), FuelScale(request.tank2), {}};
    bool first = true;
    qint64 lastLocalMs = 0;
    const bool read = readPeriodRows(
        db, q,
        [&](const PeriodRow& m) {
            losses.gsm += m.online == 0;
            losses.sat += m.message == 118;
            losses.power += m.message == 112 || m.message == 114;
            if (m.inBounds && (m.message == 4 || m.message == 6))
                addReading(m, maker, first, lastLocalMs, out.readings);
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
            r.hasTank2 ? QString::number(r.tank2) : noneText(), r.info};
}

namespace {

// An integer as QString::number writes it.
QString integerText(qint64 v)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    QString text(end - digits, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char* d = digits; d != end; ++d)
        *out++ = QLatin1Char(*d);
    return text;
}

// report4Cells for the readings in order, with the texts that repeat made
// once: the date of one day for all its readings, each litres figure for
// all readings with it (the copies share the text).
class Report4Cells {
public:
    QStringList operator()(int k, const FuelReading& r)
    {
        return {integerText(k), date(r.local), TimeToStr(r.local), litres(r.tank1),
                r.hasTank2 ? litres(r.tank2) : noneText(), r.info};
    }

private:
    // DateToStr's text depends on the whole day only.
    QString date(double t)
    {
        qint64 day = 0;
        int msecs = 0;
        if (!splitDayCount(t, day, msecs))
            return DateToStr(t);
        if (!hasDay_ || day != day_) {
            day_ = day;
            hasDay_ = true;
            dateText_ = DateToStr(t);
        }
        return dateText_;
    }
    QString litres(qint32 v)
    {
        auto it = litres_.constFind(v);
        if (it == litres_.constEnd())
            it = litres_.insert(v, integerText(v));
        return *it;
    }

    qint64 day_ = 0;
    bool hasDay_ = false;
    QString dateText_;
    QHash<qint32, QString> litres_;
};

}  // namespace

ReportGrid report4Grid(const std::vector<FuelReading>& readings)
{
    ReportGrid g;
    g.columns = 6;
    g.addRow(gridHeaderTexts(QStringLiteral("sgRep4")));
    if (readings.empty()) {
        g.addRow({});
        return g;
    }
    // The rows are made in pieces of consecutive readings on a few threads,
    // each piece with its own repeated texts; every row lands in its place.
    const qsizetype n = qsizetype(readings.size());
    g.rows.resize(n + 1);
    QStringList* rows = g.rows.data() + 1;
    const int pieces = int((n + kRowsPerPiece - 1) / kRowsPerPiece);
    eachOnThreads(pieces, gridThreads(), [&](int k, int) {
        const qsizetype from = qsizetype(k) * kRowsPerPiece;
        const qsizetype to = std::min(n, from + kRowsPerPiece);
        Report4Cells cells;
        for (qsizetype i = from; i < to; ++i)
            rows[i] = cells(int(i) + 1, readings[size_t(i)]);
    });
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
