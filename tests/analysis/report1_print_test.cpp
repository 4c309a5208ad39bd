// The movement report's print (line model and PDF text) and its Excel
// sheet (read back by python3-openpyxl): the colours of the row states.
#include "analysis/report1_print.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace corvane {
namespace CORVANE_TU {

// Shift start, a stop, two points, a control point, a point.
struct Fixture {
    QStringList header{QStringLiteral("Период:01-03-2024 10:00:00 - 01-03-2024 12:00:00"), QString(),
                       QStringLiteral("Пробег:12.5км")};
    // Runs parallel to the grid but without its heading, so rows[i] belongs to grid row i + 1.
    std::vector<rep1Row> rows;
    ReportGrid grid;
    Fixture()
    {
        // Two points follow the stop and one follows the control point, so a colour carried down
        // from the row above can be seen over one row and over two.
        const Rep1State states[] = {Rep1State::ShiftStart, Rep1State::Stop, Rep1State::Point, Rep1State::Point,
                                    Rep1State::ControlPoint, Rep1State::Point};
        grid.columns = 6;
        grid.addRow({QStringLiteral("Сообщение"), QStringLiteral("Точка"), QStringLiteral("Расстояние"),
                     QStringLiteral("Прибытие"), QStringLiteral("Убытие"), QStringLiteral("Время")});
        int i = 0;
        for (Rep1State s : states) {
            rep1Row r;
            r.state = s;
            r.name = QStringLiteral("Место%1").arg(++i);
            rows.push_back(r);
            // The first cell spells the state as a number, which lets the sheet test recognise
            // each row from its text. i was already raised for the name, so it counts from 1; the
            // time pattern has room for one digit only, so this holds up to nine rows.
            grid.addRow({QStringLiteral("s%1").arg(int(s)), r.name, QStringLiteral("%1км").arg(i),
                         QStringLiteral("10:0%1:00").arg(i), QStringLiteral("10:0%1:00").arg(i), QStringLiteral("0 сек")});
        }
    }
};

TEST(Report1Print, PointRowsTakeTheColourOfTheRowAbove)
{
    const Fixture f;
    const TextReport r = report1Print(f.header, f.grid, f.rows, {});
    EXPECT_EQ(r.templ, QStringLiteral("fr1"));
    ASSERT_EQ(r.lines.size(), 3 + 7);
    // The header text above the table carries no fill.
    EXPECT_FALSE(r.lines[0].background.isValid());
    EXPECT_EQ(r.lines[3].background, QColor(192, 192, 192));
    EXPECT_EQ(r.lines[4].background, QColor(0, 255, 0));
    EXPECT_EQ(r.lines[5].background, QColor(255, 92, 0));   // the stop
    EXPECT_EQ(r.lines[6].background, QColor(255, 92, 0));   // points after it
    EXPECT_EQ(r.lines[7].background, QColor(255, 92, 0));
    EXPECT_EQ(r.lines[8].background, QColor(248, 195, 0));  // the control point
    EXPECT_EQ(r.lines[9].background, QColor(248, 195, 0));
    // Without colours the lines stay plain; without points only the text.
    for (const RichLine& l : report1Print(f.header, f.grid, f.rows, {.colours = false}).lines)
        EXPECT_FALSE(l.background.isValid());
    // Turning the points off drops the whole table, its heading included, and leaves the three
    // header lines.
    const TextReport text = report1Print(f.header, f.grid, f.rows, {.points = false});
    ASSERT_EQ(text.lines.size(), 3);
    EXPECT_EQ(text.lines[2].text, QStringLiteral("Пробег:12.5км"));
}

// Checks the written files with outside tools, so it needs pdftotext and a python3 that has
// openpyxl.
TEST(Report1PrintInterop, ThePdfAndTheSheet)
{
    QTemporaryDir dir;
    const Fixture f;
    // A fixed moment is passed in, so the document does not depend on the day the test runs.
    const ReportDocument doc =
        ReportDocument::prepare(report1Print(f.header, f.grid, f.rows, {}), QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    const QString pdf = dir.filePath(QStringLiteral("fr1.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The wait also fails when the program cannot be started, so a missing pdftotext ends the test
    // here.
    ASSERT_TRUE(text.waitForFinished(testCapMs(kHangCapMs)));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // This title is not in the fixture's header or grid; the report document adds it.
    EXPECT_TRUE(printed.contains(QStringLiteral("Отчет за период"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Место5"))) << printed.toStdString();
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/report1_print");
    // The page pictures are only for looking at: the result is not checked, so a missing pdftoppm
    // fails nothing. They go beside the test program because the temporary directory is deleted at
    // the end.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, picture});
    std::cout << "report 1 pages: " << picture.toStdString() << "-N.png" << std::endl;

    const QString path = dir.filePath(QStringLiteral("r1.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(path, report1Sheet(f.header, f.grid, f.rows, {}), &error)) << error.toStdString();
    // Prints one line per sheet row: the first cell's text, the fills of the first and sixth
    // cells, and the first cell's font colour. Comparing both end columns shows that the fill
    // spans the row. The script is passed on as Latin-1, so keep it plain ASCII.
    static const char* script = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def fontColour(c):
    k = c.font.color
    if k is None:
        return "-"
    # Black is written as the theme's first (dark) text colour.
    if (k.type == "rgb" and k.rgb == "FF000000") or (k.type == "theme" and k.value == 1):
        return "black"
    return "%s:%s" % (k.type, k.value)
for r in range(1, ws.max_row + 1):
    a, f = ws.cell(r, 1), ws.cell(r, 6)
    print("%s|%s|%s|%s" % (a.value, a.fill.fgColor.rgb if a.fill.fill_type else "-",
                           f.fill.fgColor.rgb if f.fill.fill_type else "-", fontColour(a)))
)PY";
    QProcess py;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    // With -c, Python puts "-c" in sys.argv[0], so the path arrives as sys.argv[1].
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(py.waitForFinished(testCapMs(kHangCapMs)));
    // A failed openpyxl import or an unreadable workbook ends here, with Python's own message
    // shown.
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // Trimming removes the final newline, which would otherwise add an empty eleventh entry.
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // The blank header row still counts, since its empty cell prints as None.
    ASSERT_EQ(lines.size(), 3 + 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Период:"))) << lines[0].toStdString();
    // Fills read back as alpha, red, green, blue in hex: FFC0C0C0 is the opaque 192, 192, 192 of
    // the print.
    EXPECT_EQ(lines[3], QStringLiteral("Сообщение|FFC0C0C0|FFC0C0C0|black"));
    EXPECT_EQ(lines[4], QStringLiteral("s0|FF00FF00|FF00FF00|black"));
    EXPECT_EQ(lines[5], QStringLiteral("s3|FFFF5C00|FFFF5C00|black"));
    // Point rows alternate by grid row: 3 odd, 4 even, 6 even.
    EXPECT_EQ(lines[6], QStringLiteral("s1|FFDBFDFE|FFDBFDFE|black"));
    // Unlike in the print, a point row here does not take the stop's colour; its shade depends on
    // whether its grid row is odd or even.
    EXPECT_EQ(lines[7], QStringLiteral("s1|FFFDFDB8|FFFDFDB8|black"));
    EXPECT_EQ(lines[8], QStringLiteral("s2|FFF8C300|FFF8C300|black"));
    EXPECT_EQ(lines[9], QStringLiteral("s1|FFFDFDB8|FFFDFDB8|black"));
}

}  // namespace
}  // namespace corvane
