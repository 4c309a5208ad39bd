/*
 * Turns one object's figures over a period into text rows, and wraps the finished grid for print
 * and sheet. A request built from the object and the settings asks for the figures; the rows made
 * from them are appended to a grid whose column count must already fit the layout. The brief flag
 * has to be the same for titles, rows, print and sheet, since it decides both the column count and
 * whether rows go in pairs.
 */
#include "analysis/report5.h"

#include "analysis/races_grid.h"
#include "analysis/grid_print.h"
#include "analysis/xlsx_export.h"
#include "data/objects.h"
#include "data/selected_object.h"
#include "shell/durations.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "shell/settings.h"

#include <cmath>

namespace corvane {

namespace {

// Kilometres per hour in one knot: maxSpeed comes in knots, while path over hours comes in km/h.
constexpr double kKnot = 1.852;

QString num2(double x)
{
    return NumText(okr2(2, x));
}

QString durationPair(double d)
{
    return SecToLen(d) + QStringLiteral(" (") + SecToLen3(d) + QLatin1Char(')');
}

}  // namespace

WindowRequest report5Request(const obj& o, const Settings& settings, DataSource source, const PeriodBounds& bounds,
                             const TimeRule& rule, FilterContext filter)
{
    const SelectedObject sel = selectedFrom(o);
    WindowRequest r;
    r.source = source;
    r.idObj = o.id_obj;
    r.bounds = bounds;
    r.rule = rule;
    r.filter = filter;
    // Has to follow the copy of the context above, which would otherwise overwrite this object's
    // preset.
    r.filter.filter = refresh_filters(settings, sel.selObjFilterPreset);
    r.fuelCoef = sel.selFuelCoef;
    r.chargeFuel = sel.selChargeFuel;
    r.idleFuel = sel.selIdleFuel;
    r.tank1 = tank1Of(o);
    r.tank2 = tank2Of(o);
    r.flagsAndLevels = false;
    r.boundsFromWindow = false;
    r.normsWhenNothingCounted = true;
    return r;
}

QString report5ObjectItem(const obj& o)
{
    return QString::number(o.id_obj) + QStringLiteral(": \"") + o.name + restr(731) + o.gos_number;
}

QStringList report5Titles(bool brief)
{
    QStringList t;
    // Five consecutive texts or nine, to match the 5 and 9 columns of report5EmptyGrid; addRow
    // would silently cut or pad a mismatch.
    const int first = brief ? 764 : 755;
    const int last = brief ? 768 : 763;
    for (int n = first; n <= last; ++n)
        t << restr(n);
    return t;
}

ReportGrid report5EmptyGrid(bool brief)
{
    ReportGrid g;
    // Set before the first addRow, which cuts each row to this count: left at 0, the titles would
    // vanish.
    g.columns = brief ? 5 : 9;
    g.addRow(report5Titles(brief));
    g.addRow({});
    return g;
}

void addReport5Rows(ReportGrid& grid, const obj& o, const WindowFigures& f, const Report5View& view)
{
    const double k = view.speedInKmh ? kKnot : 1.0;
    const QString unit = view.speedInKmh ? restr(748) : restr(747);
    const double d = std::fabs(f.length);
    const double m = std::fabs(f.motion);
    const double h = durationHours(d);
    // A path of 100 km in a 4 hour period with 2 hours of motion gives 50 km/h, or 25 with stops;
    // in knots about 27 and 13.5. A zero divisor leaves the mean blank, without a unit.
    const double divisor = view.avgSpeedWithStops ? h : durationHours(m);
    // km/h, shown in the unit of the maximum.
    const QString mean = divisor == 0 ? QString()
                                      : num2(f.path / divisor * k / kKnot) + QLatin1Char(' ') + unit;
    const QString maximum = num2(f.maxSpeed * k) + QLatin1Char(' ') + unit;
    const QString path = num2(f.path) + restr(751);
    // Without any ignition time the cell falls back to the length of the whole period in hours,
    // not to the motion time.
    const bool byIgnition = view.engineHoursByIgnition && f.moto > 0;
    const QString work = num2(f.fuelWork) + restr(753);
    const QString idle = num2(f.fuelIdle) + restr(754);
    if (view.brief) {
        // Each brief column stacks two figures: period length over motion, maximum over mean
        // speed, path over engine hours, work fuel over idle fuel.
        grid.addRow({QString::number(o.id_obj), durationPair(d), maximum, path, work});
        grid.addRow({restr(750) + o.gos_number, durationPair(m), mean,
                     byIgnition ? SecToLen3(f.moto) : num2(h) + restr(752), idle});
        return;
    }
    grid.addRow({QString::number(o.id_obj) + QStringLiteral(": \"") + o.name + restr(749) + o.gos_number, SecToLen(d),
                 SecToLen(m), maximum, mean, path, byIgnition ? SecToLen(f.moto) : num2(h) + restr(752), work,
                 idle});
}

QStringList report5Header(double start, double end)
{
    return {periodLine(restr(769), start, end), QString()};
}

TextReport report5Print(double start, double end, const ReportGrid& grid, bool brief)
{
    const QStringList header = report5Header(start, end);
    TextReport report = gridReport(QStringLiteral("fr7"), header, grid);
    // Pairs are counted from the first line after the header, which gets index 0.
    if (brief)
        for (int i = int(header.size()); i < report.lines.size(); ++i)
            report.lines[i].background = racesPairColour(i - int(header.size()));
    return report;
}

SheetBlock report5Sheet(double start, double end, const ReportGrid& grid, bool brief)
{
    // The prefix is text 771, not the 769 of report5Header, so a change there does not reach the
    // sheet.
    return racesSheet({periodLine(restr(771), start, end), QString()}, grid, brief);
}

}  // namespace corvane
