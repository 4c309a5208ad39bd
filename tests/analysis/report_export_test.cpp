// The report exports: the CSV file's exact bytes, and the .xlsx file read
// back cell by cell by python3-openpyxl (sheet, header lines, grid, the
// number/text typing, borders), with the failures that leave no half file.
#include "analysis/csv_export.h"
#include "analysis/xlsx_export.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The column count comes from the first row alone, so a longer or shorter row later in the list
// does not change it, and an empty list gives a grid of 0 columns. The first row given is the
// title row, as in the report grids.
ReportGrid grid(const QList<QStringList>& rows)
{
    ReportGrid g;
    g.columns = rows.isEmpty() ? 0 : int(rows.front().size());
    for (const QStringList& r : rows)
        g.addRow(r);
    return g;
}

TEST(ReportCsv, QuotingReplacesBothQuotesByBackquotes)
{
    // Both kinds of inner quote turn into a backquote before the outer quotes go on, so a cell can
    // never close its own field early. The semicolon stays as it is, since inside the quotes it no
    // longer separates.
    EXPECT_EQ(csv_quote(QStringLiteral("a\"b'c;d")), QStringLiteral("\"a`b`c;d\""));
    EXPECT_EQ(csv_quote(QString()), QStringLiteral("\"\""));
    // A line break is kept inside the quotes, so one grid row may span two lines of the file.
    EXPECT_EQ(csv_quote(QStringLiteral("x\ny")), QStringLiteral("\"x\ny\""));
}

TEST(ReportCsv, GoldenBytesOfATwoByTwoGridWithOneHeaderLine)
{
    const ReportGrid g = grid({{QStringLiteral("Дата"), QStringLiteral("Место")},
                               {QStringLiteral("he said \"go\""), QStringLiteral("it's; here")}});
    // A header line fills the first field and is padded to the grid's width with columns - 1
    // semicolons, here one for two columns.
    const QByteArray expected = toCp1251(QStringLiteral("\"Период:05-03-2024\";\r\n"
                                                        "\"Дата\";\"Место\"\r\n"
                                                        "\"he said `go`\";\"it`s; here\"\r\n"));
    // The expected bytes come from toCp1251 themselves, so the check on byte 1 pins the encoding
    // separately: byte 0 is the quote, and byte 1 is the letter П, which is 0xCF in cp1251 but
    // would begin with 0xD0 in UTF-8.
    EXPECT_EQ(csvBytes({QStringLiteral("Период:05-03-2024")}, g, true), expected);
    // No byte-order mark, cp1251 bytes.
    EXPECT_EQ(quint8(expected[1]), 0xCF);
}

TEST(ReportCsv, HeaderPartOnlyWhenAskedAndWhenThereAreLines)
{
    const ReportGrid g = grid({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
    EXPECT_EQ(csvBytes({}, g, true), QByteArray("\"a\";\"b\";\"c\"\r\n"));
    // With the flag false the header line is dropped even though one is passed.
    EXPECT_EQ(csvBytes({QStringLiteral("h")}, g, false), QByteArray("\"a\";\"b\";\"c\"\r\n"));
    // Three columns give two padding semicolons, and an empty header line is still written, as a
    // quoted empty field with the same padding.
    EXPECT_EQ(csvBytes({QStringLiteral("h"), QString()}, g, true),
              QByteArray("\"h\";;\r\n\"\";;\r\n\"a\";\"b\";\"c\"\r\n"));
    // One column: the header lines carry no semicolon.
    const ReportGrid one = grid({{QStringLiteral("x")}, {QString()}});
    // A null cell is written as two quotes, not as an empty line, so the row survives.
    EXPECT_EQ(csvBytes({QStringLiteral("h")}, one, true), QByteArray("\"h\"\r\n\"x\"\r\n\"\"\r\n"));
}

TEST(ReportCsv, ReportFiveHeaderIsThePeriodAndOneEmptyLine)
{
    const double start = EncodeDate(2024, 3, 5);
    // A day count holds the day in its whole part and the time in its fraction, so 12:30 adds
    // about 0.5208. The start has no fraction and prints as a bare date, while the end prints its
    // time too.
    const double end = EncodeDate(2024, 3, 6) + EncodeTime(12, 30, 0, 0);
    const ReportGrid g = grid({{QStringLiteral("a"), QStringLiteral("b")}});
    EXPECT_EQ(csvBytes(report5CsvHeader(start, end), g, true),
              toCp1251(QStringLiteral("\"Период:05-03-2024 - 06-03-2024 12:30:00\";\r\n\"\";\r\n\"a\";\"b\"\r\n")));
}

TEST(ReportCsv, AnUnwritableTargetSaysSoAndLeavesNoFile)
{
    QTemporaryDir dir;
    // Neither parent folder exists, so opening the target has to fail; the message must name the
    // path that could not be written.
    const QString path = dir.filePath(QStringLiteral("missing/folder/r.csv"));
    QString error;
    EXPECT_FALSE(export_tocsv(path, {}, grid({{QStringLiteral("a")}}), true, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A text counts as a number only if it is already in the plain form a number would be written back
// in. 12.50 would return as 12.5 and 007 as 7, and the 19-digit integer has more digits than a
// double can hold, so these stay text and lose nothing.
TEST(ReportXlsx, TypingRule)
{
    for (const char* number : {"12.5", "0", "-3", "0.25", "1.05", "100", "123456789012345"})
        EXPECT_TRUE(isNumberText(QString::fromLatin1(number))) << number;
    for (const char* text : {"12.50", "007", "05-03-2024", "1e5", "1E-6", "+1", "-0", "1.", ".5", " 1", "1,5", "",
                             "12:00", "1234567890123456789", "0.1000000000000000055511151231257827"})
        EXPECT_FALSE(isNumberText(QString::fromLatin1(text))) << text;
}

TEST(ReportXlsx, BordersFollowExcelsRangeSemantics)
{
    SheetBlock b(3, 3);
    // The corners are given as row, column, and the two styles are the outline's and the inside
    // lines'. In a 3 by 3 range cell (1, 1) therefore gets medium on the left and top and thin on
    // the right and bottom.
    b.ExcelRangeBorders(1, 1, 3, 3, kBorderMedium, kBorderThin, true, true, true, true, true, true);
    EXPECT_EQ(b.cell(1, 1).left, kBorderMedium);
    EXPECT_EQ(b.cell(1, 1).top, kBorderMedium);
    EXPECT_EQ(b.cell(1, 1).right, kBorderThin);
    EXPECT_EQ(b.cell(1, 1).bottom, kBorderThin);
    EXPECT_EQ(b.cell(2, 2).left, kBorderThin);
    EXPECT_EQ(b.cell(3, 3).right, kBorderMedium);
    EXPECT_EQ(b.cell(3, 3).bottom, kBorderMedium);
    // A later call overwrites only the sides it sets: here the top edge
    // of row 2..3 and nothing inside.
    b.ExcelRangeBorders(2, 1, 3, 3, 1, 4, false, false, false, true, false, false);
    EXPECT_EQ(b.cell(2, 2).top, 1);
    // The line between rows 1 and 2 is stored twice, as the bottom of one cell and the top of the
    // other. Setting the top of row 2 leaves the bottom of row 1 as it was.
    EXPECT_EQ(b.cell(1, 2).bottom, kBorderThin);
    EXPECT_EQ(b.cell(2, 2).left, kBorderThin);
    EXPECT_EQ(b.cell(3, 2).bottom, kBorderMedium);
}

// The workbook as openpyxl reads it: sheet names and every cell of the
// first sheet with its value, type and borders.
QJsonObject readBack(const QString& path)
{
    // Cells with neither value nor style are skipped, so a key's absence means a bare cell, while
    // an empty cell with borders is still listed with a null value.
    static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        cells[c.coordinate] = {
            "value": c.value, "type": c.data_type,
            "left": b.left.style, "right": b.right.style, "top": b.top.style, "bottom": b.bottom.style,
        }
print(json.dumps({"sheets": wb.sheetnames, "cells": cells,
                  "widthA": ws.column_dimensions["A"].width}))
)PY";
    // The distribution's interpreter, where python3-openpyxl is installed.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    QProcess py;
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // waitForFinished is also false when the interpreter cannot start, so that case lands here
    // too. The failure is recorded without stopping the test, because a gtest ASSERT cannot be
    // used in a function that returns a value; the caller gets an empty object.
    if (!py.waitForFinished(testCapMs(kHangCapMs)) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl: " << py.readAllStandardError().toStdString();
        return {};
    }
    // json.dumps escapes non-ASCII letters by default, so the Cyrillic texts come through whatever
    // the locale of the child process.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// A side without a border and a cell that is not listed both give an empty string.
QString border(const QJsonObject& cells, const char* at, const char* side)
{
    return cells.value(QLatin1String(at)).toObject().value(QLatin1String(side)).toString();
}

TEST(ReportXlsxInterop, StandardFillReadByOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    const ReportGrid g = grid({{QStringLiteral("№"), QStringLiteral("Значение"), QStringLiteral("Дата")},
                               {QStringLiteral("1"), QStringLiteral("12.5"), QStringLiteral("05-03-2024")},
                               {QStringLiteral("007"), QStringLiteral("12.50"), QString()}});
    // The two header lines take sheet rows 1 and 2, so the grid's title row is row 3 and its data
    // rows are 4 and 5.
    const QStringList header{QStringLiteral("Период:05-03-2024 - 06-03-2024"), QString()};
    QString error;
    ASSERT_TRUE(writeXlsx(path, standardSheet(header, g), &error)) << error.toStdString();
    const QJsonObject book = readBack(path);
    // Stops here if the read failed, since the checks for absent cells below would pass on an
    // empty object.
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("Отчёт")});
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const auto value = [&](const char* at) { return cells.value(QLatin1String(at)).toObject().value(QStringLiteral("value")); };
    const auto type = [&](const char* at) { return cells.value(QLatin1String(at)).toObject().value(QStringLiteral("type")).toString(); };
    EXPECT_EQ(value("A1").toString(), header[0]);
    EXPECT_FALSE(cells.contains(QStringLiteral("A2")));
    EXPECT_FALSE(cells.contains(QStringLiteral("B1")));
    EXPECT_EQ(value("A3").toString(), QStringLiteral("№"));
    // openpyxl gives the type as "n" for a number and "s" for a string.
    EXPECT_EQ(type("A4"), QStringLiteral("n"));
    EXPECT_EQ(value("A4").toDouble(), 1.0);
    EXPECT_EQ(type("B4"), QStringLiteral("n"));
    EXPECT_EQ(value("B4").toDouble(), 12.5);
    EXPECT_EQ(type("C4"), QStringLiteral("s"));
    EXPECT_EQ(value("C4").toString(), QStringLiteral("05-03-2024"));
    EXPECT_EQ(type("A5"), QStringLiteral("s"));
    EXPECT_EQ(value("A5").toString(), QStringLiteral("007"));
    EXPECT_EQ(value("B5").toString(), QStringLiteral("12.50"));
    // The empty bordered cell is there with its borders.
    ASSERT_TRUE(cells.contains(QStringLiteral("C5")));
    // A missing key would give an undefined value, for which isNull is false, so this passes only
    // for a cell that is really listed as empty.
    EXPECT_TRUE(value("C5").isNull());
    // Medium outline, thin inside, over the grid rows only.
    EXPECT_EQ(border(cells, "A3", "top"), QStringLiteral("medium"));
    EXPECT_EQ(border(cells, "A3", "left"), QStringLiteral("medium"));
    EXPECT_EQ(border(cells, "A3", "right"), QStringLiteral("thin"));
    EXPECT_EQ(border(cells, "B4", "top"), QStringLiteral("thin"));
    EXPECT_EQ(border(cells, "B4", "bottom"), QStringLiteral("thin"));
    EXPECT_EQ(border(cells, "C5", "right"), QStringLiteral("medium"));
    EXPECT_EQ(border(cells, "C5", "bottom"), QStringLiteral("medium"));
    EXPECT_EQ(border(cells, "A1", "bottom"), QString());
    // Column A fits its longest text, the header line included.
    EXPECT_GE(book.value(QStringLiteral("widthA")).toDouble(), double(header[0].size()));
}

TEST(ReportXlsxInterop, TitleRowAloneIsBorderedAllRound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    // With a single row the title is both the top and the bottom of the outline, so only the line
    // between A2 and B2 is thin.
    const ReportGrid g = grid({{QStringLiteral("a"), QStringLiteral("b")}});
    ASSERT_TRUE(writeXlsx(path, standardSheet({QStringLiteral("h")}, g)));
    const QJsonObject cells = readBack(path).value(QStringLiteral("cells")).toObject();
    for (const char* side : {"top", "bottom", "left"})
        EXPECT_EQ(border(cells, "A2", side), QStringLiteral("medium")) << side;
    EXPECT_EQ(border(cells, "A2", "right"), QStringLiteral("thin"));
    EXPECT_EQ(border(cells, "B2", "right"), QStringLiteral("medium"));
    EXPECT_EQ(border(cells, "A1", "bottom"), QString());
}

TEST(ReportXlsxInterop, EmptyGridStillWritesItsHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.xlsx"));
    ReportGrid empty;
    // There are columns but no rows, not even a title, so no cell may get a border: A1 must be the
    // only one listed.
    empty.columns = 3;
    ASSERT_TRUE(writeXlsx(path, standardSheet({QStringLiteral("Период:")}, empty)));
    const QJsonObject cells = readBack(path).value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("Период:"));
    EXPECT_EQ(cells.size(), 1);
}

TEST(ReportXlsx, AnUnwritableTargetSaysSoAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/r.xlsx"));
    QString error;
    EXPECT_FALSE(writeXlsx(path, columnSheet({QStringLiteral("x")}), &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(QFile::exists(path));
    // The folder must be entirely empty, which also rules out a temporary file or a newly made
    // parent folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

}  // namespace
}  // namespace corvane
