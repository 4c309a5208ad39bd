/*
 * Holds the tables that tie grids, charts and report templates to their text numbers, and answers
 * lookups in them by name. The tables store numbers rather than texts, and restr() is called
 * during the lookup, so a result is in the language current at that moment. Callers have to ask
 * again after a switch. Names are compared exactly, including case, by a linear search.
 */
#include "shell/language_headers.h"

#include "shell/language.h"

#include <utility>
#include <vector>

namespace corvane {
namespace {

// A header cell: a named text, or a fixed text when restr is -1.
struct Cell {
    int restr;
    // Read when restr is negative, so a cell made without a number must set it; 0 is a valid text
    // number.
    const char16_t* fixed = nullptr;
};

constexpr Cell fixedCell(const char16_t* text) { return Cell{-1, text}; }

// Columns fitted after the header is written: kAllColumns, kWindowFitting
// or the number of leading columns.
struct Grid {
    const char* name;
    std::vector<Cell> cells;
    int fitted = kAllColumns;
};

const std::vector<Grid>& grids()
{
    // Built on first use and constant afterwards. The order of the rows is the order
    // captionGrids() returns, and so the order in which the headers are refreshed. A row without a
    // third value has all its columns fitted.
    static const std::vector<Grid> table = {
        {"sgSessions", {{41}, {42}}},
        {"sgRep1", {{12}, {13}, {14}, {15}, {16}, {17}}},
        {"sgRep3", {fixedCell(u"  №  "), {18}, {19}, {20}, {21}}},
        {"sgRep4", {fixedCell(u"  №  "), {22}, {23}, {24}, {25}, {26}}},
        {"sgReport", {fixedCell(u"№"), {27}, {28}, {29}, {30}, {31}, {32}, {33}, {34}, {35}, {36}}},
        {"sgReport2", {{37}, {38}, {39}, {40}}},
        {"sgRaces", {{43}, {44}, {45}, {46}, {47}, {48}, {1532}}},
        {"fmAddObject.sgCalibr", {fixedCell(u" № "), {961}, {962}}, 3},
        {"fmAddObject.sgCalibr2", {fixedCell(u" № "), {963}, {964}}, 3},
        {"fmMessGps.tbl", {{1107}, {1108}, {1109}, {1110}}, kWindowFitting},
        {"fmPointsFuel.sgTable", {fixedCell(u" № "), {1302}, {1303}, {1304}, {1305}}, 5},
        {"fmPolygon.lvLines", {{1306}, {1307}, fixedCell(u"Description"), {1308}}, kWindowFitting},
        {"fmPolyline.lvLines", {{1309}, {1310}, fixedCell(u"Description"), {1311}}, kWindowFitting},
        {"fmSliv.sgSliv", {fixedCell(u"  №  "), {1339}, {1340}, {1341}, {1342}}, 5},
    };
    return table;
}

const std::vector<std::pair<const char*, int>>& chartBases()
{
    // The number is the first of twelve consecutive texts: fmIn4 starts at 1092 and so uses 1092
    // to 1103.
    static const std::vector<std::pair<const char*, int>> table = {
        {"fmFuelDiagram", 1029}, {"fmIn4", 1092}, {"fmSpeedDiag", 1362}};
    return table;
}

const std::vector<std::pair<const char*, int>>& reportTitles()
{
    // Just the title number differs per template; the page and creation lines are shared and added
    // in reportTemplateTexts().
    static const std::vector<std::pair<const char*, int>> table = {
        {"fmSliv.fr4", 1420}, {"fr1", 1423}, {"fr2", 1424}, {"fr3", 1425}, {"fr4", 1426},
        {"fr5", 1427},        {"fr6", 1428}, {"fr7", 1429}, {"fr8", 1430}, {"frPlan", 1431}};
    return table;
}

}  // namespace

QStringList gridHeaderTexts(const QString& grid)
{
    for (const Grid& g : grids()) {
        if (grid != QLatin1String(g.name))
            continue;
        QStringList out;
        for (const Cell& c : g.cells)
            out.append(c.restr < 0 ? QString::fromUtf16(c.fixed) : restr(c.restr));
        return out;
    }
    return {};
}

int gridFittedColumns(const QString& grid)
{
    for (const Grid& g : grids())
        if (grid == QLatin1String(g.name))
            return g.fitted;
    return kWindowFitting;
}

QStringList captionGrids()
{
    QStringList out;
    for (const Grid& g : grids())
        out.append(QLatin1String(g.name));
    return out;
}

QStringList chartTexts(const QString& window)
{
    for (const auto& [name, base] : chartBases()) {
        if (window != QLatin1String(name))
            continue;
        QStringList out;
        // The offset is the ChartText value, so the enum and the numbering of the texts must keep
        // the same order. For fmIn4, ChartSave is 8 and gives restr 1100.
        for (int i = 0; i < 12; ++i)
            out.append(restr(base + i));
        return out;
    }
    return {};
}

ReportTemplateTexts reportTemplateTexts(const QString& templ)
{
    for (const auto& [name, title] : reportTitles())
        if (templ == QLatin1String(name))
            return {restr(title), restr(1422), restr(1421)};
    return {};
}

QStringList captionReports()
{
    QStringList out;
    for (const auto& [name, title] : reportTitles())
        out.append(QLatin1String(name));
    return out;
}

}  // namespace corvane
