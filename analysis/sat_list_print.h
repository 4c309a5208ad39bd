#pragma once
// The SAT-data list ("chPoints") as a document: printed through the preview
// as report "fr8" with every line coloured by the kind of its message, or
// exported as one column of a sheet.
//
// The print: the period line (restr773) and an empty line, then each item
// with every "[cam]" removed (any letter case), trimmed and padded to the
// longest such text + 1, in the colours of its message code. The sheet: the
// period line (restr775), an empty row, then the items as they are.
#include "analysis/text_report.h"
#include "monitor/gps_point.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>

namespace corvane {

// Background and text colour of a printed line by its record.
std::pair<QColor, QColor> satLineColours(const TrackPoint& p);

// The print. `points[i]` is the record of `items[i]` (a missing record
// prints in the colours of an unknown code). `start` and `end` are the
// local moments of the selection pickers.
TextReport satListReport(double start, double end, const QStringList& items, const TrackPoints& points);

// The sheet's lines.
QStringList satListSheetLines(double start, double end, const QStringList& items);

}  // namespace corvane
