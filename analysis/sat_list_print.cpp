/*
 * Turns the SAT-data list into a coloured print report or into plain sheet lines. The print pairs
 * each item's text with the record at the same index: the text is cleaned and padded, and
 * satLineColours picks the colours from the record's message code. The sheet takes the items
 * untouched. Nothing is kept between calls.
 */
#include "analysis/sat_list_print.h"

#include "analysis/report_period.h"
#include "monitor/point_texts.h"
#include "shell/language.h"

#include <algorithm>

namespace corvane {

std::pair<QColor, QColor> satLineColours(const TrackPoint& p)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    switch (p.message) {
    case 4: case 5:
        return {QColor(189, 97, 13), white};
    case 80: case 89: case 91: case 112: case 114: case 117: case 118: case 178: case 189:
        return {QColor(255, 0, 0), white};
    case 81: case 90: case 113: case 115: case 191:
        return {QColor(0, 255, 0), black};
    case 121:
        return {QColor(255, 0, 240), white};
    case 122:
        return {QColor(158, 13, 189), white};
    case 234:
        return {QColor(89, 135, 214), white};
    case 235:
        return {QColor(8, 61, 151), white};
    case kCodeStop:
        return {QColor(255, 92, 0), black};
    case kCodeParking:
        return {QColor(87, 184, 232), black};
    case kCodePosition:
        // The one case that looks beyond the code: a position with its named flag set gets a
        // yellow background, any other a white one.
        return {p.named ? QColor(255, 255, 0) : white, black};
    default:
        return {QColor(192, 192, 192), black};
    }
}

TextReport satListReport(double start, double end, const QStringList& items, const TrackPoints& points)
{
    TextReport report;
    report.templ = QStringLiteral("fr8");
    report.addLine(periodLine(restr(773), start, end));
    report.addLine(QString());
    QStringList cleaned;
    cleaned.reserve(items.size());
    int width = 0;
    for (const QString& item : items) {
        cleaned.append(withoutCamTag(item).trimmed());
        width = std::max(width, int(cleaned.back().size()));
    }
    // Two passes are needed because the padding depends on the longest cleaned text: texts of 5
    // and 9 characters both come out 10 wide.
    width += 1;
    TrackPoint unknown;
    for (int i = 0; i < cleaned.size(); ++i) {
        // The list may be longer than the records; the surplus items fall back to the default
        // record instead of reading past the end.
        const TrackPoint& p = i < points.size() ? points[i] : unknown;
        const auto [background, text] = satLineColours(p);
        report.addLine(cleaned[i].leftJustified(width, QLatin1Char(' ')), background, text);
    }
    return report;
}

QStringList satListSheetLines(double start, double end, const QStringList& items)
{
    QStringList lines{periodLine(restr(775), start, end), QString()};
    lines += items;
    return lines;
}

}  // namespace corvane
