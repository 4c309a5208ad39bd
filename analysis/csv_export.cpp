/*
 * Builds the whole CSV text in memory, converts it to cp1251 in one step and only then opens the
 * target. export_tocsv chains csvBytes and saveFileAtomically and passes on the latter's result
 * and error text. No state is kept between calls.
 */
#include "analysis/csv_export.h"

#include "analysis/report_period.h"
#include "shell/cp1251.h"
#include "shell/language.h"

#include <QSaveFile>

#include <algorithm>

namespace corvane {

QString csv_quote(const QString& text)
{
    QString s = text;
    // With no double quote left inside, the outer pair stays unambiguous, so a semicolon in a cell
    // does not split the field.
    s.replace(QLatin1Char('"'), QLatin1Char('`'));
    s.replace(QLatin1Char('\''), QLatin1Char('`'));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QByteArray csvBytes(const QStringList& headerLines, const ReportGrid& grid, bool withHeader)
{
    const int c = grid.columns;
    QString out;
    if (withHeader) {
        // Four columns give ";;;"; the max keeps the count from going negative for a grid without
        // columns.
        const QString tail(std::max(c - 1, 0), QLatin1Char(';'));
        for (const QString& line : headerLines)
            out += csv_quote(line) + tail + QStringLiteral("\r\n");
    }
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int j = 0; j < c; ++j) {
            if (j > 0)
                out += QLatin1Char(';');
            out += csv_quote(grid.cell(r, j));
        }
        out += QStringLiteral("\r\n");
    }
    return toCp1251(out);
}

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // The order matters: commit() replaces the target only after every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool export_tocsv(const QString& path, const QStringList& headerLines, const ReportGrid& grid, bool withHeader,
                  QString* error)
{
    return saveFileAtomically(path, csvBytes(headerLines, grid, withHeader), error);
}

QStringList report5CsvHeader(double start, double end)
{
    // The empty entry is quoted too, so with three columns it is written as "";; and not as a
    // blank line.
    return {periodLine(restr(779), start, end), QString()};
}

}  // namespace corvane
