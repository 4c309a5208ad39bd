// The run reports' outputs: the single run's CSV bytes (header lines, then
// the points) and the checked runs' (no header), the single run's sheet as
// python3-openpyxl reads it (header lines in column A, the grid block, the
// rows' fill and font colours), both sheets loaded by LibreOffice and
// converted to CSV, and the prints: coloured lines in the preview's pages,
// rendered to PDF and read back with pdftotext.
#include "analysis/csv_export.h"
#include "analysis/run_report_output.h"
#include "shell/cp1251.h"
#include "tests/support/test_caps.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// A run of three points: on time, missed, acknowledged as passed.
RunEvaluation threePoints()
{
    RunEvaluation e;
    // The statuses stand in the order of the rows in kRows, since colours are matched to rows by
    // position: the second status here, missed, has to meet the "---" row. Nothing but the status
    // is set on the points, because the outputs under test take their texts from kRows.
    for (int status : {int(SchedOnTime), int(SchedMissed), int(SchedAckedPassed)}) {
        sched p;
        p.status = quint8(status);
        e.run.points << p;
    }
    return e;
}

// One row per point of threePoints, in the same order. The quotes in the third name are there on
// purpose: our CSV writes them as backticks, while the sheet must keep them as they stand through
// LibreOffice's own quoting.
const QList<QStringList> kRows = {
    {QStringLiteral("Депо"), QStringLiteral("08:00:00"), QStringLiteral("08:02:00"), QStringLiteral("Опоздание:00дн00ч02мин00сек")},
    {QStringLiteral("Рынок"), QStringLiteral("12:00:00"), QStringLiteral("---"), QStringLiteral("Точка не пройдена!")},
    {QStringLiteral("Вокзал \"1\""), QStringLiteral("18:00:00"), QStringLiteral("! 18:05:00"), QStringLiteral("oper: пробка")},
};
// The empty last string is a line of its own in the outputs. With three header lines the grid's
// title lands at index 3 in the print and in row 4 of the sheet.
const QStringList kHeader = {QStringLiteral("Гос.номер авто: А123ВС"), QStringLiteral("Маршрут: Маршрут 1"), QString()};

TEST(RunReportOutput, SingleRunCsvBytesCarryTheHeaderLines)
{
    const ReportGrid g = runPointsGrid(kRows);
    // Compared as cp1251 bytes, so the encoding is checked along with the layout. A header line
    // has one quoted field followed by bare semicolons up to the grid's four columns, and the
    // empty header line still writes its "" field.
    const QByteArray expected = toCp1251(QStringLiteral(
        "\"Гос.номер авто: А123ВС\";;;\r\n"
        "\"Маршрут: Маршрут 1\";;;\r\n"
        "\"\";;;\r\n"
        "\"Точка\";\"Время\";\"Пройдено\";\"Примечание\"\r\n"
        "\"Депо\";\"08:00:00\";\"08:02:00\";\"Опоздание:00дн00ч02мин00сек\"\r\n"
        "\"Рынок\";\"12:00:00\";\"---\";\"Точка не пройдена!\"\r\n"
        "\"Вокзал `1`\";\"18:00:00\";\"! 18:05:00\";\"oper: пробка\"\r\n"));
    EXPECT_EQ(csvBytes(kHeader, g, true), expected);
}

TEST(RunReportOutput, CheckedRunsCsvHasNoHeaderLines)
{
    ReportGrid g;
    g.columns = 11;
    g.addRow(checkedRunsTitle());
    g.addRow({"1", "А123ВС", "М1", "05-03-2024 08:00:00", "05-03-2024 18:00:00", "12.5", "4/2", "10ч00мин",
              "9ч00мин", "25/3.75", "80/50"});
    // The same kHeader is passed as for the single run; only the last argument, false, keeps it
    // out. The title at the very start of the bytes and exactly two line ends, for the title and
    // one run, show that nothing of it was written.
    const QByteArray bytes = csvBytes(kHeader, g, false);
    EXPECT_TRUE(bytes.startsWith(toCp1251(QStringLiteral("\"№\";\"Гос.номер\";\"Маршрут\";\"Время выезда\""))));
    EXPECT_TRUE(bytes.endsWith(toCp1251(QStringLiteral("\"25/3.75\";\"80/50\"\r\n"))));
    EXPECT_EQ(bytes.count("\r\n"), 2);
}

TEST(RunReportOutput, RowColoursFollowThePointStatuses)
{
    // Four rows are the title and three points, so the colour at index i belongs to point i - 1:
    // c[2] is the missed one, the only one here checked for white text as well.
    const RowColours c = runRowColours(threePoints(), 4);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].first, QColor(192, 192, 192));
    EXPECT_EQ(c[1].first, QColor(0, 255, 0));
    EXPECT_EQ(c[2].first, QColor(255, 0, 0));
    EXPECT_EQ(c[2].second, QColor(Qt::white));
    EXPECT_EQ(c[3].first, QColor(158, 13, 189));
    // A row past the run's points (another run was evaluated since): white.
    EXPECT_EQ(runRowColours(threePoints(), 6)[5].first, QColor(Qt::white));

    const TextReport r = runPrint(kHeader, runPointsGrid(kRows), c);
    EXPECT_EQ(r.templ, QStringLiteral("fr6"));
    // Three header lines and four grid rows. Grid row i is line i + 3, which puts the title at 3
    // and the missed point at 5.
    ASSERT_EQ(r.lines.size(), 7);
    // A header line has no colour at all: its background is an invalid QColor, not white.
    EXPECT_FALSE(r.lines[0].background.isValid());
    // The longest name, with its quotes, has 10 characters, so the column is 11 wide and the five
    // letters of the title are followed by six spaces.
    EXPECT_EQ(r.lines[3].text.left(11), QStringLiteral("Точка").leftJustified(11));  // widest name + 1
    EXPECT_EQ(r.lines[5].background, QColor(255, 0, 0));
    EXPECT_EQ(r.lines[5].foreground, QColor(Qt::white));
}

// Runs the script below on the workbook and returns its JSON: the cells by coordinate, and the
// extent of the first sheet. When python fails, the failure is recorded without stopping the test
// and the object is empty, so a caller has to expect an empty result.
QJsonObject readColours(const QString& path)
{
    // Cells with neither value nor style are left out, and a colour that openpyxl does not give as
    // a string is reported as null. The text has to stay ASCII because it is passed on through
    // fromLatin1.
    static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None
        font = c.font.color.rgb if c.font and c.font.color is not None else None
        cells[c.coordinate] = {"value": c.value, "fill": fill if isinstance(fill, str) else None,
                               "font": font if isinstance(font, str) else None}
print(json.dumps({"sheets": wb.sheetnames, "cells": cells, "rows": ws.max_row, "columns": ws.max_column}))
)PY";
    // The system's interpreter goes first, as another python3 found on PATH may lack the openpyxl
    // module.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    QProcess py;
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // waitForFinished is also false when python could not be started, so the exit code is looked
    // at only after a real end.
    if (!py.waitForFinished(testCapMs(kHangCapMs)) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl: " << py.readAllStandardError().toStdString();
        return {};
    }
    // json.dumps escapes everything beyond ASCII by default, so the Cyrillic texts do not depend
    // on the locale python runs in.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

TEST(RunReportXlsxInterop, SingleRunSheetHasTheHeaderTheGridAndTheRowColours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.xlsx"));
    const ReportGrid g = runPointsGrid(kRows);
    QString error;
    ASSERT_TRUE(writeXlsx(path, runSheet(kHeader, g, runRowColours(threePoints(), g.rowCount())), &error))
        << error.toStdString();
    const QJsonObject book = readColours(path);
    ASSERT_FALSE(book.isEmpty());
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    // A coordinate that the script left out yields an empty object, whose toString() is empty, so
    // a lost cell fails the comparison rather than the lookup.
    const auto cell = [&](const char* at) { return cells.value(QLatin1String(at)).toObject(); };
    EXPECT_EQ(cell("A1").value(QStringLiteral("value")).toString(), kHeader[0]);
    EXPECT_EQ(cell("A2").value(QStringLiteral("value")).toString(), kHeader[1]);
    EXPECT_EQ(cell("A4").value(QStringLiteral("value")).toString(), QStringLiteral("Точка"));
    EXPECT_EQ(cell("D7").value(QStringLiteral("value")).toString(), QStringLiteral("oper: пробка"));
    EXPECT_EQ(book.value(QStringLiteral("rows")).toInt(), 7);
    EXPECT_EQ(book.value(QStringLiteral("columns")).toInt(), 4);
    // The title row silver, then each point's status colours, whole rows.
    EXPECT_TRUE(cell("A4").value(QStringLiteral("fill")).toString().endsWith(QStringLiteral("C0C0C0")));
    // openpyxl gives colours as ARGB, eight hex digits with alpha first; endsWith compares the RGB
    // part alone. The checks go to different columns (D, B, C) to see the fill across the row and
    // not just in its first cell.
    EXPECT_TRUE(cell("D5").value(QStringLiteral("fill")).toString().endsWith(QStringLiteral("00FF00")));
    EXPECT_TRUE(cell("B6").value(QStringLiteral("fill")).toString().endsWith(QStringLiteral("FF0000")));
    EXPECT_TRUE(cell("B6").value(QStringLiteral("font")).toString().endsWith(QStringLiteral("FFFFFF")));
    // 9E0DBD is the QColor(158, 13, 189) of an acknowledged point.
    EXPECT_TRUE(cell("C7").value(QStringLiteral("fill")).toString().endsWith(QStringLiteral("9E0DBD")));
    // isNull() holds for a JSON null but not for a missing key, so this also requires that A1 was
    // reported, with no solid fill.
    EXPECT_TRUE(cell("A1").value(QStringLiteral("fill")).isNull());
}

TEST(RunReportXlsxInterop, CheckedRunsSheetIsThePlainTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.xlsx"));
    ReportGrid g;
    g.columns = 11;
    g.addRow(checkedRunsTitle());
    g.addRow({"1", "А123ВС", "М1", "00:00:00", "00:00:00", "12.5", "4/2", "10ч00мин", "9ч00мин", "25/3.75", "80/50"});
    ASSERT_TRUE(writeXlsx(path, plainSheet(g)));
    const QJsonObject book = readColours(path);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("№"));
    EXPECT_EQ(cells.value(QStringLiteral("F2")).toObject().value(QStringLiteral("value")).toDouble(), 12.5);
    EXPECT_EQ(cells.value(QStringLiteral("G2")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("4/2"));
    EXPECT_TRUE(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("fill")).isNull());
    EXPECT_EQ(book.value(QStringLiteral("rows")).toInt(), 2);
}

// The first sheet of `xlsx` as LibreOffice loads it, exported to CSV in
// UTF-8 ("," between fields, '"' around texts that need it) and split into
// rows of fields. LibreOffice runs headless with a private profile, so a
// desktop session's settings or a running instance never interfere.
QList<QStringList> libreOfficeRows(const QString& xlsx)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "soffice not found: install the Debian package libreoffice-calc-nogui (tools/install-deps)";
        return {};
    }
    QTemporaryDir profile;
    QTemporaryDir out;
    QProcess p;
    // Both channels go into one output, so the failure message below shows whatever soffice
    // printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The three numbers of the filter are the codes of the comma, the double quote and UTF-8; the
    // parser below relies on all three.
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                      QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("--outdir"), out.path(), xlsx});
    if (!p.waitForFinished(testCapMs(180000))) {
        // The process is killed and waited for before returning, so that it is gone when the
        // temporary directories it works in are removed.
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "soffice did not finish converting " << xlsx.toStdString();
        return {};
    }
    const QString output = QString::fromUtf8(p.readAll());
    // The converter names its result after the input: runs.xlsx becomes runs.csv in the output
    // directory. That file has to open as well; an exit code of 0 is not enough.
    QFile csv(out.filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    if (p.exitCode() != 0 || !csv.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "soffice could not load " << xlsx.toStdString() << " (exit " << p.exitCode()
                      << "): " << output.toStdString();
        return {};
    }
    const QString text = QString::fromUtf8(csv.readAll());
    // Fields separated by ",", quoted ones with "" for a quote; rows end
    // with a line feed (a carriage return before it is dropped).
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one character of the text, and the extra ++i skips
            // its second half. The field "a ""1""" thus gives a "1", and the last single quote
            // closes it. Commas and line ends met while quoted fall through to the plain append.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            // The last field of a row has no comma after it, so the line feed has to store it
            // before the row is closed.
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // Text ending in a line feed leaves both empty and adds no further row. A last line "x,y"
    // without one leaves "x" in the row and "y" in the field, and is completed here.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// LibreOffice loads the single run's sheet: the header lines in column A,
// then the grid with its title, the texts as they stand.
TEST(RunReportLibreOffice, SingleRunSheetLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.xlsx"));
    const ReportGrid g = runPointsGrid(kRows);
    QString error;
    ASSERT_TRUE(writeXlsx(path, runSheet(kHeader, g, runRowColours(threePoints(), g.rowCount())), &error))
        << error.toStdString();
    const QList<QStringList> rows = libreOfficeRows(path);
    // Three header lines, the title and three points. This has to be an ASSERT, as the rows are
    // indexed below.
    ASSERT_EQ(rows.size(), 7);
    for (const QStringList& r : rows)
        EXPECT_EQ(r.size(), 4) << r.join(u'|').toStdString();
    EXPECT_EQ(rows[0].value(0), kHeader[0]);
    EXPECT_EQ(rows[1].value(0), kHeader[1]);
    // Joining the fields shows that all four of them are empty, not just the first.
    EXPECT_EQ(rows[2].join(QString()), QString());
    EXPECT_EQ(rows[3], QStringList({QStringLiteral("Точка"), QStringLiteral("Время"), QStringLiteral("Пройдено"),
                                    QStringLiteral("Примечание")}));
    for (int i = 0; i < kRows.size(); ++i)
        EXPECT_EQ(rows[4 + i], kRows[i]) << "row " << i;
}

// LibreOffice loads the checked runs' table: the eleven titles, then the
// row with its number cell.
TEST(RunReportLibreOffice, CheckedRunsSheetLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.xlsx"));
    ReportGrid g;
    g.columns = 11;
    g.addRow(checkedRunsTitle());
    const QStringList row = {"1", "А123ВС", "М1", "05-03-2024 08:00:00", "05-03-2024 18:00:00", "12.5", "4/2",
                             "10ч00мин", "9ч00мин", "25/3.75", "80/50"};
    g.addRow(row);
    ASSERT_TRUE(writeXlsx(path, plainSheet(g)));
    const QList<QStringList> rows = libreOfficeRows(path);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], checkedRunsTitle());
    ASSERT_EQ(rows[1].size(), 11);
    for (int c = 0; c < 11; ++c) {
        if (c == 0 || c == 5) {
            // Numbers: shown in LibreOffice's own locale.
            EXPECT_DOUBLE_EQ(QString(rows[1][c]).replace(u',', u'.').toDouble(), row[c].toDouble()) << "column " << c;
        } else {
            // Dates and values such as "4/2" must come back letter for letter; had they been
            // stored as dates or numbers, LibreOffice could show them in another form.
            EXPECT_EQ(rows[1][c], row[c]) << "column " << c;
        }
    }
}

// Writes the document to `pdf` and returns the text pdftotext finds in it. With -layout the cells
// of a printed row stay on one line, which the patterns of the test below need; "-" sends the text
// to standard output.
QString pdfText(const ReportDocument& doc, const QString& pdf)
{
    QString error;
    EXPECT_TRUE(doc.writePdf(pdf, &error)) << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(testCapMs(kHangCapMs)));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RunReportOutput, ThePrintsRenderToPdfWithTheirLines)
{
    QTemporaryDir dir;
    const ReportGrid g = runPointsGrid(kRows);
    // A fixed moment is passed instead of the current time, so the document does not vary between
    // test runs.
    const ReportDocument one = ReportDocument::prepare(runPrint(kHeader, g, runRowColours(threePoints(), g.rowCount())),
                                                       QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    const QString text = pdfText(one, dir.filePath(QStringLiteral("one.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Гос.номер авто: А123ВС"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Рынок\\s+12:00:00\\s+---\\s+Точка не пройдена!"))));
    EXPECT_EQ(one.pageLayout().orientation(), QPageLayout::Portrait);

    ReportGrid all;
    all.columns = 11;
    all.addRow(checkedRunsTitle());
    // A row without any cells still has to become a line of its own, with the pale yellow
    // background checked below.
    all.addRow(QStringList());
    const TextReport r = checkedRunsPrint(all);
    EXPECT_EQ(r.lines[0].background, QColor(192, 192, 192));
    EXPECT_EQ(r.lines[1].background, QColor(253, 253, 184));
    const ReportDocument many = ReportDocument::prepare(r, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // The eleven columns turn the page to landscape, where the four of the single run stay in
    // portrait.
    EXPECT_EQ(many.pageLayout().orientation(), QPageLayout::Landscape);
    const QString text2 = pdfText(many, dir.filePath(QStringLiteral("all.pdf")));
    // Gaps are matched by \s+ because their width follows the column widths; what counts is the
    // order of the titles.
    EXPECT_TRUE(text2.contains(QRegularExpression(QStringLiteral("№\\s+Гос.номер\\s+Маршрут\\s+Время выезда")))) << text2.toStdString();
}

}  // namespace
}  // namespace corvane
