// Grid-to-text printing, the SAT-data list print and the text report's
// pages, down to a PDF file read back with poppler's pdfinfo and
// pdftotext -layout (a picture of page 1 is kept for a person).
#include "analysis/grid_print.h"
#include "analysis/sat_list_print.h"
#include "analysis/text_report.h"
#include "shell/daycount.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

namespace corvane {
namespace CORVANE_TU {

// The first row sets the column count for the whole grid, so it has to be as wide as any row after
// it; no rows give a grid of no columns.
ReportGrid grid(const QList<QStringList>& rows)
{
    ReportGrid g;
    g.columns = rows.isEmpty() ? 0 : int(rows.front().size());
    for (const QStringList& r : rows)
        g.addRow(r);
    return g;
}

// The widths here are 3 ("12" and a blank), 15 ("Тверская улица" has 14 characters) and 1 for the
// empty column, so each printed row is 19 characters long. Blanks around a cell are cut before
// measuring; otherwise the title "  №  " would widen the first column to 6.
TEST(GridPrint, CellsArePaddedToTheWidestTrimmedCellPlusOne)
{
    const ReportGrid g = grid({{QStringLiteral("  №  "), QStringLiteral("Место"), QString()},
                               {QStringLiteral("1"), QStringLiteral("  Склад  "), QString()},
                               {QStringLiteral("12"), QStringLiteral("Тверская улица"), QString()}});
    const TextReport r = gridReport(QStringLiteral("fr3"), {QStringLiteral("Период:x"), QString()}, g);
    ASSERT_EQ(r.lines.size(), 5);
    EXPECT_EQ(r.lines[0].text, QStringLiteral("Период:x"));
    EXPECT_FALSE(r.lines[0].background.isValid());
    // An empty column pads to one blank.
    EXPECT_EQ(r.lines[2].text, QStringLiteral("№  Место           "));
    EXPECT_EQ(r.lines[3].text, QStringLiteral("1  Склад           "));
    EXPECT_EQ(r.lines[4].text, QStringLiteral("12 Тверская улица  "));
    // The title row is grey and the data rows alternate between two tints; the header lines above
    // the grid have no background at all.
    EXPECT_EQ(r.lines[2].background, QColor(192, 192, 192));
    EXPECT_EQ(r.lines[3].background, QColor(253, 253, 184));
    EXPECT_EQ(r.lines[4].background, QColor(219, 253, 254));
    // The first K columns only.
    EXPECT_EQ(gridReport(QStringLiteral("fr3"), {}, g, 1).lines[2].text, QStringLiteral("12 "));
}

TEST(GridPrint, ACellPast255CharactersKeepsItsWidth)
{
    const QString longCell(300, QLatin1Char('x'));
    const ReportGrid g = grid({{QStringLiteral("a"), QStringLiteral("b")}, {longCell, QStringLiteral("end")}});
    const TextReport r = gridReport(QStringLiteral("fr1"), {}, g);
    // The long cell makes its column 301 wide, so "a" is followed by 300 blanks. The second column
    // is 4 wide, from "end" and one blank.
    EXPECT_EQ(r.lines[0].text, QStringLiteral("a") + QString(300, QLatin1Char(' ')) + QStringLiteral("b   "));
    EXPECT_EQ(r.lines[1].text, longCell + QStringLiteral(" end "));
}

TEST(SatListPrint, CamTagsGoInThePrintAndStayInTheSheet)
{
    // The points run parallel to the list's texts: point i gives the colours of item i, which is
    // line i + 2 of the report, after the period and the blank line.
    TrackPoints points;
    TrackPoint stop;
    stop.message = kCodeStop;
    TrackPoint parking;
    parking.message = kCodeParking;
    TrackPoint named;
    named.message = kCodePosition;
    named.named = 1;
    TrackPoint other;
    other.message = 7;
    for (const TrackPoint& p : {stop, parking, named, other})
        points.push_back(p);
    // The tag stands at the start, in the middle and alone, each time in different case. Removing
    // it from the middle leaves both blanks around it, and an item that was only a tag prints as a
    // full line of blanks.
    const QStringList items{QStringLiteral(" [CAM]Стоянка 1 "), QStringLiteral("Парковка [cam] у дома"),
                            QStringLiteral("Точка"), QStringLiteral("[Cam]")};
    const double start = EncodeDate(2024, 3, 5);
    const double end = EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0);
    const TextReport r = satListReport(start, end, items, points);
    EXPECT_EQ(r.templ, QStringLiteral("fr8"));
    ASSERT_EQ(r.lines.size(), 6);
    EXPECT_EQ(r.lines[0].text, QStringLiteral("Период:05-03-2024 - 05-03-2024 10:00:00"));
    EXPECT_EQ(r.lines[1].text, QString());
    // Width: "Парковка  у дома" (16) + 1.
    EXPECT_EQ(r.lines[2].text, QStringLiteral("Стоянка 1        "));
    EXPECT_EQ(r.lines[3].text, QStringLiteral("Парковка  у дома "));
    EXPECT_EQ(r.lines[5].text, QString(17, QLatin1Char(' ')));
    EXPECT_EQ(r.lines[2].background, QColor(255, 92, 0));
    EXPECT_EQ(r.lines[2].foreground, QColor(0, 0, 0));
    EXPECT_EQ(r.lines[3].background, QColor(87, 184, 232));
    EXPECT_EQ(r.lines[4].background, QColor(255, 255, 0));
    EXPECT_EQ(r.lines[5].background, QColor(192, 192, 192));

    // The sheet gets the items untouched: tags, outer blanks and all. Only the printed list is
    // cleaned and padded.
    const QStringList sheet = satListSheetLines(start, end, items);
    ASSERT_EQ(sheet.size(), 6);
    EXPECT_EQ(sheet[0], QStringLiteral("Период:05-03-2024 - 05-03-2024 10:00:00"));
    EXPECT_EQ(sheet[1], QString());
    EXPECT_EQ(sheet.mid(2), items);
}

// Code 255 is the one code here whose colour also depends on the point being named: yellow with a
// name, white without. Code 106, like 7 in the test above, gets grey.
TEST(SatListPrint, MessageColours)
{
    const struct {
        int code;
        bool named;
        QColor background;
        QColor text;
    } cases[] = {
        {4, false, QColor(189, 97, 13), Qt::white},   {118, false, QColor(255, 0, 0), Qt::white},
        {113, false, QColor(0, 255, 0), Qt::black},   {121, false, QColor(255, 0, 240), Qt::white},
        {122, false, QColor(158, 13, 189), Qt::white}, {234, false, QColor(89, 135, 214), Qt::white},
        {235, false, QColor(8, 61, 151), Qt::white},  {253, false, QColor(255, 92, 0), Qt::black},
        {254, false, QColor(87, 184, 232), Qt::black}, {255, true, QColor(255, 255, 0), Qt::black},
        {255, false, QColor(255, 255, 255), Qt::black}, {106, false, QColor(192, 192, 192), Qt::black},
    };
    for (const auto& c : cases) {
        TrackPoint p;
        // The message is a single byte, so the table can hold codes up to 255 only.
        p.message = quint8(c.code);
        p.named = c.named;
        const auto [bg, fg] = satLineColours(p);
        EXPECT_EQ(bg, c.background) << c.code;
        EXPECT_EQ(fg, c.text) << c.code;
    }
}

TEST(SatListPrint, EmptyListPrintsThePeriodAndAnEmptyLine)
{
    const TextReport r = satListReport(EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6), {}, TrackPoints());
    ASSERT_EQ(r.lines.size(), 2);
    // The end is midnight of 6 March and therefore prints as a date alone.
    EXPECT_EQ(r.lines[0].text, QStringLiteral("Период:05-03-2024 - 06-03-2024"));
    EXPECT_TRUE(r.lines[1].text.isEmpty());
}

TEST(TextReportPages, LayoutOfTheTemplates)
{
    const QPageLayout portrait = reportPageLayout(QStringLiteral("fr1"));
    EXPECT_EQ(portrait.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(portrait.orientation(), QPageLayout::Portrait);
    // The order is left, top, right, bottom. The narrow 5 mm margin is on the right in portrait
    // and on top in landscape.
    EXPECT_EQ(portrait.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 5, 10));
    for (const char* wide : {"fr5", "fr7", "frPlan"}) {
        const QPageLayout l = reportPageLayout(QString::fromLatin1(wide));
        EXPECT_EQ(l.orientation(), QPageLayout::Landscape) << wide;
        EXPECT_EQ(l.margins(QPageLayout::Millimeter), QMarginsF(10, 5, 10, 10)) << wide;
    }
}

TEST(TextReportPages, PagesCountDeleteAndWrap)
{
    TextReport r;
    r.templ = QStringLiteral("fr1");
    // A report without lines still has one page, so the first page can be asked for without a
    // check.
    const ReportDocument empty = ReportDocument::prepare(r, QDateTime::currentDateTime());
    EXPECT_EQ(empty.pageCount(), 1);
    for (int i = 0; i < 200; ++i)
        r.addLine(QString::number(i));
    ReportDocument doc = ReportDocument::prepare(r, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    ASSERT_GE(doc.pageCount(), 3);
    const int pages = doc.pageCount();
    // Page numbers are fixed when the document is prepared. After the first page is deleted, the
    // new first page still says 2 of the old total, although pageCount has gone down.
    EXPECT_EQ(doc.pageText(0), QStringLiteral("Страница 1 из %1").arg(pages));
    doc.deletePage(0);
    EXPECT_EQ(doc.pageCount(), pages - 1);
    EXPECT_EQ(doc.pageText(0), QStringLiteral("Страница 2 из %1").arg(pages));
    // An index past the last page is ignored and deletes nothing.
    doc.deletePage(99);
    EXPECT_EQ(doc.pageCount(), pages - 1);

    // A long line wraps: more visual lines, so more pages than lines/page.
    TextReport wide;
    wide.templ = QStringLiteral("fr1");
    // The line width is known only from a prepared document, so an empty one is made just to ask
    // for it.
    const ReportDocument one = ReportDocument::prepare(wide, QDateTime::currentDateTime());
    for (int i = 0; i < 60; ++i)
        wide.addLine(QString(one.charsPerLine() * 2, QLatin1Char('y')));
    // 60 lines of twice the width make 120 visual lines, which take two pages.
    EXPECT_EQ(ReportDocument::prepare(wide, QDateTime::currentDateTime()).pageCount(), 2);
}

// Sets ok only if the program started, ended within the cap and exited normally with 0. A failure
// is recorded but does not stop the test, so callers assert ok before they use the output, which
// is returned either way.
QString run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(testCapMs(kHangCapMs)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(TextReportPdfInterop, FixtureReportPrintedToPdf)
{
    QStringList rows;
    // 90 data rows, the title row and two header lines make 93 lines, enough for a second page.
    // Row 7 has a short duration of its own so that it can be found in the text.
    QList<QStringList> cells{{QStringLiteral("  №  "), QStringLiteral("Включение"), QStringLiteral("Длительность")}};
    for (int i = 1; i <= 90; ++i)
        cells.append({QString::number(i), QStringLiteral("05-03-2024 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                      i == 7 ? QStringLiteral("1 ч") : QStringLiteral("00:05:00")});
    const ReportGrid g = grid(cells);
    const TextReport report = gridReport(QStringLiteral("fr3"), {QStringLiteral("Период:05-03-2024"), QString()}, g);
    const ReportDocument doc = ReportDocument::prepare(report, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    ASSERT_EQ(doc.pageCount(), 2);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fr3.pdf"));
    QString error;
    ASSERT_TRUE(doc.writePdf(pdf, &error)) << error.toStdString();
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    ASSERT_TRUE(ok);
    // US Letter is 8.5 by 11 inches, 612 by 792 points at 72 to the inch.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains(QStringLiteral("Отчет по сработке датчиков"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Сформирован 05-03-2024 10:20:30")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 2 из 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Период:05-03-2024")));
    // The rows are there, in their order, as the layout shows them.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("№\\s+Включение\\s+Длительность"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b7\\s+05-03-2024 10:07:00\\s+1 ч"))));

    // The columns padded to the widest cell + 1 ("90" to 3, the time to
    // 20): the words' left edges on the page, in glyph pitches from the
    // line's start.
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    // Words of one printed line share the same yMin text, which serves as the key. Lines at the
    // same height on both pages fall into one entry, but page 1 comes first in the output, and the
    // checks look only at the first four words.
    QMap<QString, QList<QPair<double, QString>>> byLine;  // yMin -> words
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        byLine[m.captured(2)].append({m.captured(1).toDouble(), m.captured(3)});
    }
    const double pitch = 0.6 * 8;
    int checked = 0;
    for (const auto& words : byLine) {
        // One title and two data lines are enough: "7" and "12" differ in length, so their second
        // columns line up only if the padding works.
        if (words.size() < 3 || (words[0].second != QStringLiteral("7") && words[0].second != QStringLiteral("12")
                                 && words[0].second != QStringLiteral("№")))
            continue;
        const double x0 = words[0].first;
        EXPECT_NEAR((words[1].first - x0) / pitch, 3.0, 0.05) << words[0].second.toStdString();
        // The data rows' time is two words, date and clock, so the third column starts at word 3.
        // The title "Включение" is one word, so there it is word 2. Either way it begins 3 + 20 =
        // 23 glyphs from the left.
        const int third = words[0].second == QStringLiteral("№") ? 2 : 3;
        EXPECT_NEAR((words[third].first - x0) / pitch, 23.0, 0.05) << words[0].second.toStdString();
        ++checked;
    }
    // Without this count the loop could skip every line and the test would still pass.
    EXPECT_EQ(checked, 3);

    // A picture of page 1 for a person.
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/report_print_fr3");
    // The picture goes beside the test program because the temporary directory is deleted when the
    // test ends. With -singlefile the name gets only ".png" and no page number.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                     picture},
        &ok);
    EXPECT_TRUE(ok);
    std::cout << "page 1 picture: " << picture.toStdString() << ".png" << std::endl;
}

TEST(TextReportPdfInterop, ALongCellKeepsTheColumnsApart)
{
    // The Z at either end marks where the cell begins and stops, so a lost or cut character shows
    // up in the joined text.
    const QString longCell = QStringLiteral("Z") + QString(298, QLatin1Char('q')) + QStringLiteral("Z");
    const ReportGrid g = grid({{QStringLiteral("a"), QStringLiteral("b")}, {longCell, QStringLiteral("END")}});
    const ReportDocument doc = ReportDocument::prepare(gridReport(QStringLiteral("fr1"), {}, g), QDateTime());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    bool ok = false;
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok);
    // The wrapped row read back whole: the 300 characters, one blank, "END".
    QString joined = text;
    // The cell is wider than the page and is broken over several lines; the breaks are removed
    // before searching for it in one piece.
    joined.remove(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(longCell)) << text.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("Z END"))) << text.toStdString();
}

// The parent directory does not exist, so writing has to return false and fill in the error text;
// the missing report lines do not matter.
TEST(TextReportPdf, AnUnwritableTargetSaysSo)
{
    TextReport r;
    r.templ = QStringLiteral("fr8");
    QString error;
    EXPECT_FALSE(ReportDocument::prepare(r, QDateTime()).writePdf(QStringLiteral("/nonexistent/dir/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace corvane
