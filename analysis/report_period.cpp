/*
 * Works on moments held as day counts, the whole part being the day and the fraction the time of
 * day. Separately picked dates and times are joined into local moments, converted to stored time,
 * and turned into an SQL condition with its values for either table layout. Stored times go back
 * through the same rule for display. Menu choices edit the picked values beforehand, changing only
 * the date or only the time of a picker.
 */
#include "analysis/report_period.h"

#include "data/sql_names.h"
#include "monitor/message_selection.h"
#include "monitor/point_texts.h"
#include "shell/local_time.h"

#include <cmath>

namespace corvane {

namespace {

// Floor rather than truncation keeps the time of day from going negative: -1.25 is day -2 with
// fraction 0.75.
double wholeDays(double t)
{
    return std::floor(t);
}

double timeOfDay(double t)
{
    return t - std::floor(t);
}

qint64 ms(double t)
{
    return std::llround(t * 86400000.0);
}

}  // namespace

// Drops the time part of the date and the day part of the time: 45000.6 and 3.25 give 45000.25.
double periodMoment(double date, double time)
{
    return wholeDays(date) + timeOfDay(time);
}

double startMoment(const ReportPeriod& p)
{
    return periodMoment(p.date1, p.time1);
}

double endMoment(const ReportPeriod& p)
{
    return periodMoment(p.date2, p.time2);
}

double storedBound(double local, const TimeRule& rule)
{
    return localToStored(local, rule.tzOffset, rule.seasonalTime, rule.now);
}

double displayTime(double stored, const TimeRule& rule)
{
    return storedToLocal(stored, rule.tzOffset, rule.seasonalTime, rule.now);
}

bool PeriodBounds::contains(double stored) const
{
    // Compared in whole milliseconds, both edges included, so that tiny differences between
    // doubles do not drop a message lying on an edge.
    const qint64 t = ms(stored);
    return ms(b1) <= t && t <= ms(b2);
}

PeriodBounds periodBounds(const ReportPeriod& p, const TimeRule& rule)
{
    return {storedBound(startMoment(p), rule), storedBound(endMoment(p), rule)};
}

QString momentText(double t)
{
    return DateTimeToStr(t);
}

QString periodLine(const QString& prefix, double start, double end)
{
    return prefix + momentText(start) + QStringLiteral(" - ") + momentText(end);
}

// Binding is positional: values must keep the order of the question marks in fromWhere, and
// placeholders earlier in the statement must be bound first.
void PeriodCondition::bind(QSqlQuery& query) const
{
    for (const QVariant& v : values)
        query.addBindValue(v);
}

PeriodCondition periodCondition(DataSource source, qint32 idObj, const PeriodBounds& bounds)
{
    // Whole seconds inside the period: the lower edge rounds up, the upper
    // edge down.
    const qint64 s1 = lowerEdgeSeconds(bounds.b1);
    const qint64 s2 = upperEdgeSeconds(bounds.b2);
    PeriodCondition c;
    if (perObjectTables(source)) {
        // The object is chosen by the table name, which cannot be a bound value and is therefore
        // quoted into the text.
        c.fromWhere = QStringLiteral(" FROM ") + quoteIdentifier(perObjectTable(idObj))
            + QStringLiteral(" WHERE (`mtime`>=?) AND (`mtime`<=?)");
        c.values = {secondsDateText(s1) + QLatin1Char(' ') + secondsTimeText(s1),
                    secondsDateText(s2) + QLatin1Char(' ') + secondsTimeText(s2)};
        return c;
    }
    const QString d1 = secondsDateText(s1);
    const QString d2 = secondsDateText(s2);
    // The times trim only the edge days. From day 1 22:00 to day 3 06:00, day 2 at 03:00 passes,
    // being neither edge, while day 1 at 21:00 fails. Both dates are bound twice.
    c.fromWhere = QStringLiteral(
        " FROM gps_coords WHERE (`id_obj`=?) AND (`date`>=?) AND (`date`<=?)"
        " AND ((`date`>?) OR (`time`>=?)) AND ((`date`<?) OR (`time`<=?))");
    c.values = {idObj, d1, d2, d1, secondsTimeText(s1), d2, secondsTimeText(s2)};
    return c;
}

bool applyPeriodItem(PeriodItem item, int tag, const PeriodSources& from, ReportPeriod& page,
                     double& shiftDate)
{
    // Tag 1 changes only the shift date and accepts just two items; false means nothing was
    // changed.
    if (tag == 1) {
        switch (item) {
        case PeriodItem::itt1:
            shiftDate = wholeDays(from.now) + timeOfDay(shiftDate);
            return true;
        case PeriodItem::itt2:
            shiftDate = wholeDays(from.selBeginDate) + timeOfDay(shiftDate);
            return true;
        default:
            return false;
        }
    }
    if (tag < 2 || tag > 5)
        return false;
    const auto setTime = [](double& picker, double fraction) { picker = wholeDays(picker) + fraction; };
    const auto setDate = [](double& picker, double date) { picker = wholeDays(date) + timeOfDay(picker); };
    // The item alone picks the field, as tags 2 to 5 are not told apart here. Note that it3 and
    // it_3 differ: the first sets time2 to the end of day, the second sets time1 from the selected
    // begin time.
    switch (item) {
    case PeriodItem::it1: setTime(page.time1, 0); break;
    case PeriodItem::it2: setTime(page.time1, timeOfDay(from.now)); break;
    case PeriodItem::it_3: setTime(page.time1, timeOfDay(from.selBeginTime)); break;
    case PeriodItem::it3: setTime(page.time2, kEndOfDay); break;
    case PeriodItem::it4: setTime(page.time2, timeOfDay(from.now)); break;
    case PeriodItem::it_5: setTime(page.time2, timeOfDay(from.selEndTime)); break;
    case PeriodItem::itt1: setDate(page.date1, from.now); break;
    case PeriodItem::itt2: setDate(page.date1, from.selBeginDate); break;
    case PeriodItem::itt3: setDate(page.date2, from.now); break;
    case PeriodItem::itt4: setDate(page.date2, from.selEndDate); break;
    }
    return true;
}

ReportPeriod todayPeriod(double now)
{
    // Runs from midnight to the present moment: 45000.5 gives 45000, 0, 45000, 0.5.
    const double today = wholeDays(now);
    return {today, 0, today, timeOfDay(now)};
}

}  // namespace corvane
