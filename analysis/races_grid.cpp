#include "analysis/races_grid.h"

#include "analysis/grid_print.h"
#include "analysis/window_figures.h"
#include "analysis/xlsx_export.h"
#include "monitor/point_texts.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QDate>

namespace corvane {

namespace {

constexpr double kKnot = 1.852;

QString num2(double x)
{
    return NumText(okr2(2, x));
}

QString unit(const RacesView& v)
{
    return v.speedInKmh ? restr(630) : restr(629);
}

double factor(const RacesView& v)
{
    return v.speedInKmh ? kKnot : 1.0;
}

QString engineHoursText(const RaceRow& r, const RacesView& v)
{
    if (v.engineHoursByIgnition && r.moto != 0)
        return SecToLen(r.moto);
    return num2(r.hours) + restr(635);
}

// The mean in km/h.
double meanKmh(const RaceRow& r, const RacesView& v)
{
    double h = v.avgSpeedWithStops ? double(r.hours) : durationHours(r.length_r);
    if (h == 0)
        h = 1;
    return r.path / h;
}

}  // namespace

QString shortWeekday(double local)
{
    static const char* const names[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(local, y, m, d))
        return QString();
    return QString::fromUtf8(names[QDate(y, m, d).dayOfWeek() - 1]);
}

QString racesTimeText(double stored, const TimeRule& rule)
{
    const double l = displayTime(stored, rule);
    QString time = TimeToStr(l);
    while (time.size() < 8)
        time.prepend(QLatin1Char('0'));
    return DateToStr(l) + QLatin1Char(' ') + time + QLatin1Char(' ') + shortWeekday(l);
}

double racesMeanSpeed(const RaceRow& row, const RacesView& view)
{
    return meanKmh(row, view) * factor(view) / kKnot;
}

ReportGrid racesGrid(const std::vector<RaceRow>& rows, const RacesView& view)
{
    ReportGrid g;
    g.columns = 7;
    g.addRow({restr(43), restr(44), restr(45), restr(46), restr(47), restr(48), restr(1532)});
    const int n = int(rows.size());
    for (int k = 1; k <= n; ++k) {
        const RaceRow& r = rows[size_t(n - k)];
        g.addRow({QString::number(n - k + 1), racesTimeText(r.beginr, view.rule), SecToLen(r.length),
                  restr(632) + num2(r.speed * factor(view)) + QLatin1Char(' ') + unit(view),
                  num2(r.path) + restr(634), num2(r.fuel), restr(1533) + QLatin1Char(' ') + num2(r.fuel2)});
        g.addRow({QString(), racesTimeText(r.endr, view.rule), restr(631) + SecToLen(r.length_r),
                  restr(637) + num2(racesMeanSpeed(r, view)) + QLatin1Char(' ') + unit(view),
                  engineHoursText(r, view), QString(), restr(1534) + QLatin1Char(' ') + num2(r.fuel1)});
    }
    return g;
}

QStringList racesHeader(double startDate, double now, const HeaderObject& object, const QStringList& tickedDrivers,
                        const SignalLosses& losses)
{
    QStringList lines;
    lines << periodLine(restr(543), std::trunc(startDate), now);
    lines << restr(544) + QString::number(object.idObj) + QStringLiteral(", \"") + object.name + restr(545)
            + object.gosNumber;
    if (tickedDrivers.size() == 1)
        lines << restr(546) + tickedDrivers.front();
    else if (tickedDrivers.size() > 1)
        lines << restr(547) + tickedDrivers.join(QStringLiteral(", "));
    lines << QString();
    lines << restr(548) + QString::number(losses.gsm) + restr(549);
    lines << restr(550) + QString::number(losses.sat) + restr(551);
    lines << restr(552) + QString::number(losses.power) + restr(553);
    return lines;
}

ReportGrid racesCompact(const ReportGrid& shown, const std::vector<RaceRow>& rows)
{
    ReportGrid g = shown;
    const int n = int(rows.size());
    for (int k = 1; k <= n && 2 * k < g.rowCount(); ++k)
        g.rows[2 * k][0] = QString::number(rows[size_t(n - k)].smena);
    return g;
}

ReportGrid racesExpanded(const std::vector<RaceRow>& rows, const RacesView& view)
{
    ReportGrid g;
    g.columns = 13;
    QStringList titles;
    for (int t = 707; t <= 717; ++t)
        titles << restr(t);
    titles << restr(1532) + QLatin1Char('.') + restr(1533) << restr(1532) + QLatin1Char('.') + restr(1534);
    g.addRow(titles);
    // The columns say km/h: the speeds are written in km/h whatever the
    // unit of the grid.
    RacesView kmh = view;
    kmh.speedInKmh = true;
    const int n = int(rows.size());
    for (int k = 1; k <= n; ++k) {
        const RaceRow& r = rows[size_t(n - k)];
        g.addRow({QString::number(n - k + 1), QString::number(r.smena), racesTimeText(r.beginr, view.rule),
                  racesTimeText(r.endr, view.rule), SecToLen(r.length), SecToLen(r.length_r),
                  num2(r.speed * kKnot), num2(racesMeanSpeed(r, kmh)), num2(r.path), engineHoursText(r, view),
                  num2(r.fuel), num2(r.fuel2), num2(r.fuel1)});
    }
    return g;
}

SheetBlock racesSheet(const QStringList& headerLines, const ReportGrid& grid, bool compact)
{
    SheetBlock s = standardSheet(headerLines, grid);
    const int h = int(headerLines.size());
    const int c = grid.columns;
    const int rows = grid.rowCount();
    if (rows == 0)
        return s;
    // The standard fill draws every inside line; the compact layout has
    // none between the rows of one shift.
    if (compact)
        s.ExcelRangeBorders(h + 1, 1, h + rows, c, kBorderNone, kBorderNone, false, false, false, false, false, true);
    if (compact)
        for (int k = 1; 2 * k + 1 <= rows; ++k)
            s.ExcelRangeBorders(h + 2 * k, 1, h + 2 * k + 1, c, kBorderThin, kBorderThin, true, true, true, true,
                                true, false);
    s.ExcelRangeBorders(h + 1, 1, h + rows, c, kBorderMedium, kBorderThin, true, true, true, true, true, !compact);
    return s;
}

QColor racesPairColour(int row)
{
    if (row == 0)
        return QColor(192, 192, 192);
    const int k = (row + 1) / 2;
    return k % 2 == 1 ? QColor(253, 253, 184) : QColor(219, 253, 254);
}

TextReport racesPrint(const QStringList& headerLines, const ReportGrid& shown, const std::vector<RaceRow>& rows)
{
    QStringList header = headerLines;
    header << QString();
    TextReport report = gridReport(QStringLiteral("fr2"), header, racesCompact(shown, rows), 7);
    const int first = int(header.size());
    for (int i = first; i < report.lines.size(); ++i)
        report.lines[i].background = racesPairColour(i - first);
    return report;
}

}  // namespace corvane
