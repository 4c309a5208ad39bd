#pragma once
// The report CSV file: cp1251, CRLF line ends, no byte-order mark, ";"
// between fields. The header part (when asked for) is one line per header
// line, quoted, followed by C-1 semicolons so it has as many fields as a
// grid line; then one line per grid row, the title row first. Every field
// is quoted by csv_quote. The file is written whole or not at all
// (QSaveFile).
#include "analysis/report_grid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane {

// Every double quote and apostrophe becomes a backquote, then the whole
// text goes between double quotes; nothing else is escaped.
QString csv_quote(const QString& text);

// The file's bytes.
QByteArray csvBytes(const QStringList& headerLines, const ReportGrid& grid, bool withHeader);

// Writes `bytes` to `path` through QSaveFile: a target that cannot be
// written leaves no file behind and gives a clear message.
bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// export_tocsv without its dialog: the file at `path`.
bool export_tocsv(const QString& path, const QStringList& headerLines, const ReportGrid& grid, bool withHeader,
                  QString* error = nullptr);

// The header of report 5's CSV file: restr779 "Период:" with the moments,
// then one empty line.
QStringList report5CsvHeader(double start, double end);

}  // namespace corvane
