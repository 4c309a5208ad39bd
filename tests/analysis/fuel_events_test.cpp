// Fuel fills and drains: the detection on a table of level sequences, the
// totals, the places, the window's list, print and exports, and the
// markers and hints on the map.
#include "analysis/fuel_charges_layer.h"
#include "analysis/fuel_events.h"
#include "analysis/grid_print.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/tfmsliv.h"
#include "map/projection.h"
#include "shell/cp1251.h"
#include "shell/drawing.h"
#include "tests/analysis/report_pages_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

namespace corvane::test {
namespace CORVANE_TU {

std::vector<int> repeat(int value, int times)
{
    // Round brackets choose the constructor taking a count and a value; braces would be read as a
    // list of the two numbers.
    return std::vector<int>(size_t(times), value);
}

// Writes an event as its minute and signed amount, such as "1:+60", so that a whole result can be
// compared as a list of strings. The limit for a jump is 5 litres throughout.
QStringList found(const std::vector<FuelLevelRow>& rows, bool gapFilter = false)
{
    QStringList out;
    // Taking the front of an empty vector is undefined, so no rows give 0 here, and the detection
    // is still called.
    const double first = rows.empty() ? 0 : rows.front().local;
    for (const FuelEvent& e : detectFuelEvents(rows, 5, gapFilter)) {
        // Rows are a minute apart, so minutes since the first row equal the row index as long as
        // no longer gap lies before the event. Rounding removes the small error of times kept as
        // fractions of a day.
        const int index = int(std::lround((e.local - first) * 1440));
        // A negative number brings its own minus sign, so only zero and above get a sign added;
        // zero reads "+0".
        out << QStringLiteral("%1:%2%3").arg(index).arg(e.amount >= 0 ? "+" : "").arg(e.amount);
    }
    return out;
}

// Local and stored time are the same here, as the detection table needs no time zone.
std::vector<FuelLevelRow> rowsOfVector(const std::vector<int>& levels, int gapAfter = -1)
{
    std::vector<FuelLevelRow> rows;
    double t = EncodeDate(2024, 3, 1) + 10.0 / 24;
    for (size_t i = 0; i < levels.size(); ++i) {
        rows.push_back({t, t, levels[i]});
        // The row after gapAfter comes 31 minutes later instead of one. The default of -1 matches
        // no index, so it leaves the rows evenly spaced.
        t += (int(i) == gapAfter ? 31.0 : 1.0) / 1440.0;
    }
    return rows;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(FuelEvents, DetectionOnLevelSequences)
{
    // "gapAfter" is the index of the row followed by the long gap, or -1 for none; "expected" is
    // written in the form that found() gives.
    struct Case {
        const char* what;
        std::vector<int> levels;
        int gapAfter;
        bool gapFilter;
        QStringList expected;
    };
    // An event belongs to the last row at the old level. In the plain fill the levels are 100,
    // 100, 160 and on, so the event is at row 1 with 160 - 100 = +60. In the steady climb it is
    // also at row 1, but the amount runs to the end of the climb, 150 - 100 = +50, and not just
    // over the first step.
    const Case cases[] = {
        {"fewer than five rows", {100, 160, 160, 160}, -1, false, {}},
        {"a one-reading spike is smoothed", join({{100, 60}, repeat(100, 8)}), -1, false, {}},
        {"a two-reading spike is smoothed", join({{100, 60, 60}, repeat(100, 8)}), -1, false, {}},
        {"a fill", join({{100, 100}, repeat(160, 8)}), -1, false, {"1:+60"}},
        {"a drain", join({{100, 100, 100}, repeat(60, 9)}), -1, false, {"2:-40"}},
        {"no event at the first row", join({{160}, repeat(100, 9)}), -1, false, {}},
        {"31 minutes before the jump, switch on", join({{100, 100}, repeat(160, 8)}), 1, true, {}},
        {"31 minutes before the jump, switch off", join({{100, 100}, repeat(160, 8)}), 1, false, {"1:+60"}},
        {"a level that comes back is no fill; the drop near the end looks no further than the last row",
         join({{100, 100}, repeat(160, 4), repeat(100, 4)}), -1, false, {"5:-60"}},
        {"an extension back to the start level is +0",
         {100, 100, 160, 110, 160, 110, 160, 110, 160, 110, 100, 100, 100}, -1, false, {"1:+0"}},
        {"the extension over a steady climb", join({{100, 100, 110, 120, 130, 140}, repeat(150, 6)}), -1, false,
         {"1:+50"}},
        {"a fill and a later drain",
         join({{100, 100}, repeat(160, 9), repeat(90, 9)}), -1, false, {"1:+60", "10:-70"}},
        {"an extension at the end stops at the last row", join({repeat(100, 6), {160, 170, 180, 190}}), -1, false,
         {"5:+90"}},
    };
    // The case's description is printed on failure, since the rows alone do not say which rule was
    // broken.
    for (const Case& c : cases)
        EXPECT_EQ(found(rowsOfVector(c.levels, c.gapAfter), c.gapFilter), c.expected) << c.what;
}

TEST(FuelEvents, TotalsAndCells)
{
    std::vector<FuelEvent> events(3);
    events[0].amount = 60;
    events[1].amount = -40;
    events[2].amount = 0;
    events[1].local = EncodeDate(2024, 3, 1) + EncodeTime(11, 5, 0, 0);
    events[1].place = QStringLiteral("Склад");
    // The sign decides which total an amount goes to; the zero event changes neither of them.
    EXPECT_EQ(fuelTotalsLines(fuelTotals(events)),
              (QStringList{"Итого заправок:60литров", "Итого сливов:-40литров"}));
    EXPECT_EQ(fuelEventCells(2, events[1]), (QStringList{"2", "01-03-2024", "11:05:00", "-40", "Склад"}));
    // A zero amount is written with a plus, as a fill is.
    EXPECT_EQ(fuelEventCells(3, events[2])[3], QStringLiteral("+0"));
    // With no events both lines still appear, with zeros.
    EXPECT_EQ(fuelTotalsLines(fuelTotals({})), (QStringList{"Итого заправок:0литров", "Итого сливов:0литров"}));
}

TEST(FuelEvents, PrintColoursAreTheWindowsColourValues)
{
    // Row 0 has a grey of its own; rows 1 and 2 are both checked because their colours differ.
    EXPECT_EQ(gridRowColour(0), QColor(192, 192, 192));
    EXPECT_EQ(gridRowColour(1), bgrToColor(12123645));
    EXPECT_EQ(gridRowColour(2), bgrToColor(16711131));
}

TEST(FuelEvents, MarkersAtThePixelLessEightAndHintRecords)
{
    const int zoom = 10;
    const quint8 base = 1;
    FuelChargesLayer layer(zoom, base);
    std::vector<FuelEvent> events(2);
    // The values follow the order of the fields. The second one, 5, is what the hint record gives
    // back as its moment, and the flag before the place name says that a place was found.
    events[0] = {0, 5, 60, 37.6, 55.75, true, QStringLiteral("Склад")};
    events[1] = {0, 6, -40, 0, 0, false, QStringLiteral("---")};  // no place: not drawn
    layer.setEvents(events);
    ASSERT_EQ(layer.size(), 1);
    HintFuelEvent h;
    ASSERT_TRUE(layer.get(0, h));
    EXPECT_EQ(h.amount, 60);
    EXPECT_EQ(h.moment, 5);
    WorldPixel pt;
    ASSERT_TRUE(calc_xy(37.6, 55.75, zoom, base, pt));
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // The origin is set 100 pixels left of and above the event, so the event falls on pixel
        // 100, 100 of the canvas. A marker of 16 pixels drawn 8 pixels back then starts at 92, 92.
        // The braces end the painter before the canvas is read.
        const LayerCanvas c{p, pt.x - 100, pt.y - 100, QRect(0, 0, 200, 200), QPoint(0, 0), false};
        layer.draw(c);
    }
    const QImage& m = FuelChargesLayer::marker(true);
    // The expected picture is the marker painted on white, not the marker itself, because its
    // transparent pixels show the canvas underneath.
    EXPECT_EQ(canvas.copy(92, 92, 16, 16), [&] {
        QImage expected(16, 16, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.drawImage(0, 0, m);
        return expected;
    }());
    // The pixel just outside the marker's corner is still white, so the marker does not begin any
    // earlier.
    EXPECT_EQ(canvas.pixelColor(91, 91), QColor(Qt::white));
}

// The fixture plays the host of the window and of the reports, so what they ask for and what they
// report ends up in its own fields. The data runs from database rows through the fuel level page
// into the window, which reads the page's finished report.
class SlivTest : public ReportPagesTest, public SlivHost, public ReportsHost {
protected:
    void SetUp() override
    {
        ReportPagesTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it has to be asked for
        // here before the database is used.
        if (HasFatalFailure())
            return;
        // Readings one minute apart from 10:00 local (07:00 stored): a fill
        // at 10:01, a drain at 10:11; positions before both.
        QString sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, lon, lat, contr) VALUES "
                                     "(12, '2024-03-01', '06:59:00', 0, 255, 37.5, 55.5, '[cam]Склад'),"
                                     "(12, '2024-03-01', '07:05:00', 0, 255, 37.25, 55.25, 'NOP')");
        const std::vector<int> levels = join({{100, 100}, repeat(160, 9), repeat(90, 9)});
        // The index becomes the minute of the stored time, written with two digits, so the list
        // must stay below 60 levels. The 20 used here run from 07:00 to 07:19.
        for (size_t i = 0; i < levels.size(); ++i)
            sql += QStringLiteral(",(12, '2024-03-01', '07:%1:00', %2, 4, 0, 0, 'NOP')")
                       .arg(int(i), 2, 10, QLatin1Char('0'))
                       .arg(levels[i] * 10);  // 1000 raw = 100 litres
        exec(sql);
        // A full scale of 2000 raw units for 200 litres makes ten raw units one litre, which
        // matches the factor of 10 in the rows above.
        selected->maxfuel1 = 2000;  // raw / 10 litres
        selected->capacity1 = 200;
        page = std::make_unique<FuelLevelReportPage>(panel, *this);
        setPeriod(panel, 2, day(), day() + EncodeTime(23, 59, 59, 0));
        sliv.setHost(this);
        sliv.setOutput(this);
        sliv.setReport(page.get());
        // Connected before the first build, so a later build also reaches the window. Naming the
        // window as the receiver ends the connection when the window goes.
        QObject::connect(page.get(), &FuelLevelReportPage::built, &sliv, [this] { sliv.reportChanged(); });
        page->AdvGlowButton35->click();
        ASSERT_TRUE(page->waitIdle());
        // Checked here so that a failed build shows up in the set-up and not as a puzzling result
        // in a test.
        ASSERT_EQ(page->readings().size(), levels.size());
    }

    // SlivHost
    qint32 selectedObjectId() override { return 12; }
    qint32 fuelJump() override { return 5; }
    bool fuelGapFilter() override { return false; }
    ConnectionParams slivConnection() override { return params(); }
    DataSource dataSource() override { return DataSource::RemoteMySql; }
    int coordFormat() override { return 1; }
    // The call names the base class to reach its recording version; without that it would call
    // itself.
    void showPlace(double lon, double lat) override { ReportPagesTest::showPlace(lon, lat); }
    // Counts how often the map is told to draw the events again.
    void eventsChanged() override { ++redraws; }
    bool buildReport() override { return false; }  // built in SetUp
    // ReportsHost
    PeriodSources periodSources() override { return {}; }
    void showReport(const TextReport& report) override { shown.append(report); }
    QString chooseCsvFile() override { return csv; }
    QString exportsFolder() override { return dir.path() + QLatin1Char('/'); }
    void openFile(const QString& path) override { opened << path; }
    void csvSaved(const QString& path) override { saved << path; }
    // No test here expects an export to fail, so a reported failure fails the test at once.
    void exportFailed(const QString& m) override { ADD_FAILURE() << m.toStdString(); }

    ReportsPanel panel;
    // Members are destroyed in reverse order: the window goes before the page it reads, and the
    // page before the panel it was built on. Keep this order when adding fields.
    std::unique_ptr<FuelLevelReportPage> page;
    TfmSliv sliv;
    int redraws = 0;
    QList<TextReport> shown;
    QString csv;
    QStringList opened;
    QStringList saved;  // CSV files written
    QTemporaryDir dir;
};


// The fill at 10:01 local is 07:01 stored, so its place is the position of 06:59. The drain at
// 10:10 is 07:10 stored and takes the position of 07:05, which has no place name.
TEST_F(SlivTest, ListTotalsPlacesAndClick)
{
    sliv.AdvGlowButton1Click();
    // The places are looked up in the background, so the list is complete only when placing() has
    // gone back to false.
    ASSERT_TRUE(test::runEventsUntil([this] { return !sliv.placing(); }));
    ASSERT_EQ(sliv.fuelEvents().size(), 2u);
    EXPECT_EQ(redraws, 1);
    const QTableWidget& g = *sliv.sgSliv;
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2"}));
    // Levels 1 and 10 are the last before each change, so they give the times of the two events.
    EXPECT_EQ(column(g, 2), (QStringList{"10:01:00", "10:10:00"}));
    EXPECT_EQ(column(g, 3), (QStringList{"+60", "-70"}));
    // The place at or before the event: "[cam]" removed; with NOP the
    // coordinates.
    EXPECT_EQ(column(g, 4), (QStringList{"Склад", "N55.25° E37.25°"}));
    const QStringList lines = headerLinesOf(*sliv.rich1);
    // Checked first because the next line counts two back from the end.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Итого заправок:60литров", "Итого сливов:-70литров"}));
    EXPECT_EQ(lines.front(), page->headerLines().front());
    // Row 0 is the heading, so row 2 is the drain.
    sliv.sgSlivSelectCell(2);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0], std::make_pair(37.25, 55.25));

    // Report 4 built again: the list emptied, the map told.
    page->AdvGlowButton35->click();
    ASSERT_TRUE(page->waitIdle());
    EXPECT_TRUE(sliv.fuelEvents().empty());
    // Only the heading row is left.
    EXPECT_EQ(sliv.sgSliv->rowCount(), 1);
    EXPECT_EQ(redraws, 2);
}

TEST_F(SlivTest, WithoutAConnectionTheEventsHaveNoPlaceAndAClosedWindowListsNothing)
{
    FuelEventPlaces lookup;
    std::vector<std::pair<quint64, std::vector<FuelEvent>>> answers;
    QObject::connect(&lookup, &FuelEventPlaces::placed,
                     [&](quint64 ticket, const std::vector<FuelEvent>& events) { answers.push_back({ticket, events}); });
    ConnectionParams nowhere = params();
    // A socket path that does not exist makes the connection fail although the test server is
    // running.
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    FuelEvent fill;
    fill.stored = day() + EncodeTime(10, 1, 0, 0);
    fill.amount = 60;
    // The ticket comes back at once and the events arrive later with the same ticket, which is how
    // an answer is matched to its request. Two events are given to show that the failure drops
    // neither of them.
    const quint64 ticket = lookup.place(nowhere, DataSource::RemoteMySql, 12, 1, {fill, fill});
    ASSERT_TRUE(runEventsUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].first, ticket);
    ASSERT_EQ(answers[0].second.size(), 2u);
    EXPECT_FALSE(answers[0].second[1].placed);
    EXPECT_EQ(answers[0].second[1].place, QStringLiteral("---"));
    EXPECT_EQ(answers[0].second[1].amount, 60);

    // "Строить" waits for the places; closed before they came, nothing is
    // listed and the map is not told.
    sliv.show();
    sliv.AdvGlowButton1Click();
    // The answer needs the event loop, which has not run since the click, so the window must still
    // be waiting.
    EXPECT_TRUE(sliv.placing());
    EXPECT_FALSE(sliv.AdvGlowButton1->isEnabled());
    sliv.close();
    EXPECT_FALSE(sliv.placing());
    EXPECT_TRUE(sliv.AdvGlowButton1->isEnabled());
    // Gives a late answer time to arrive. Without this wait the checks below would pass even if
    // the closed window still took it.
    runEventsFor(300);
    EXPECT_TRUE(sliv.fuelEvents().empty());
    EXPECT_EQ(redraws, 0);
}

TEST_F(SlivTest, FewerThanFiveReadingsGiveNoEventsAndZeroTotals)
{
    // The period includes its last moment, so the readings of 10:00, 10:01, 10:02 and 10:03
    // remain, one fewer than the detection needs.
    setPeriod(panel, 2, day(), day() + EncodeTime(10, 3, 0, 0));  // four readings
    page->AdvGlowButton35->click();
    ASSERT_TRUE(page->waitIdle());
    ASSERT_EQ(page->readings().size(), 4u);
    sliv.AdvGlowButton1Click();
    ASSERT_TRUE(test::runEventsUntil([this] { return !sliv.placing(); }));
    EXPECT_TRUE(sliv.fuelEvents().empty());
    const QStringList lines = headerLinesOf(*sliv.rich1);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Итого заправок:0литров", "Итого сливов:0литров"}));
}

// Adds nothing to the fixture. Its own name lets the tests that call outside programs be chosen or
// left out by filter.
class SlivInterop : public SlivTest {};

TEST_F(SlivInterop, CsvXlsxAndPrint)
{
    sliv.AdvGlowButton1Click();
    ASSERT_TRUE(test::runEventsUntil([this] { return !sliv.placing(); }));
    csv = dir.filePath(QStringLiteral("sliv.csv"));
    sliv.itExcel2Click();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = fromCp1251(f.readAll()).split(QStringLiteral("\r\n"));
    const int h = int(page->headerLines().size());
    // A header line fills the first of five columns, so four empty cells follow it. The line's
    // text is in quotes, the empty cells are not.
    EXPECT_EQ(lines[0], QLatin1Char('"') + page->headerLines()[0] + QStringLiteral("\";;;;"));
    EXPECT_EQ(lines[h], QStringLiteral("\"  №  \";\"Дата\";\"Время\";\"Уровень\";\"Место\""));
    EXPECT_EQ(lines[h + 1], QStringLiteral("\"1\";\"01-03-2024\";\"10:01:00\";\"+60\";\"Склад\""));

    sliv.itExcel1Click();
    ASSERT_EQ(opened.size(), 1);
    const QStringList rows = xlsxRows(opened.front());
    // The header lines, the column titles and two events; the totals are not part of the export.
    ASSERT_EQ(rows.size(), h + 3);
    EXPECT_EQ(rows[h], QStringLiteral("  №  |Дата|Время|Уровень|Место"));
    EXPECT_EQ(rows[h + 2], QStringLiteral("2|01-03-2024|10:10:00|-70|N55.25° E37.25°"));

    sliv.btPrintClick();
    ASSERT_EQ(shown.size(), 1);
    const TextReport& report = shown.front();
    // The moment of printing is passed in, so the document does not depend on the clock.
    const ReportDocument doc = ReportDocument::prepare(report, QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    EXPECT_EQ(doc.title(), QStringLiteral("Отчет по заправкам и сливам топлива"));
    const QString pdf = dir.filePath(QStringLiteral("sliv.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/fuel_drains_print");
    // The call waits for the program to end, so the picture can be looked for right after it. The
    // program adds the page number to the name it is given.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, picture});
    EXPECT_TRUE(QFile::exists(picture + QStringLiteral("-1.png")));
}

// The amount column can be summed: fills and drains are both numbers, the
// fill's plus sign is the cells' number format, not a text.
TEST_F(SlivInterop, AmountsAreNumbersWhoseFormatShowsThePlus)
{
    sliv.AdvGlowButton1Click();
    ASSERT_TRUE(test::runEventsUntil([this] { return !sliv.placing(); }));
    sliv.itExcel1Click();
    ASSERT_EQ(opened.size(), 1);
    // Prints type, value and number format of the filled cells in the fourth column. Here "s" is a
    // text and "n" a number, so a plus sign stored as text would show as "s".
    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Отчёт"]
for row in ws.iter_rows(min_col=4, max_col=4):
    c = row[0]
    if c.value is not None:
        print(c.data_type, c.value, c.number_format, sep="|")
)";
    QProcess py;
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                               : QStringLiteral("python3"),
             {QStringLiteral("-c"), QString::fromUtf8(script), opened.front()});
    ASSERT_TRUE(py.waitForFinished(testCapMs(kHangCapMs)));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QStringList cells = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_GE(cells.size(), 3);
    // The last three are the column title and the two amounts; whatever the header lines put in
    // this column is cut off.
    cells = cells.mid(cells.size() - 3);
    // The format has three parts, for positive, negative and zero, so zero is shown as "+0" as in
    // the window's list.
    EXPECT_EQ(cells, (QStringList{"s|Уровень|General", "n|60|+0;-0;+0", "n|-70|+0;-0;+0"}));
}

}  // namespace
}  // namespace corvane::test
