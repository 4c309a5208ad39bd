// Report 3 (sensor triggers): the on/off state machine on a table of event
// sequences, and the report on its page against the private server
// (places, the total line, the sensor line, the refused sensor text, the
// sensor list, the click, the exports and the print).
#include "analysis/csv_export.h"
#include "analysis/report3.h"
#include "analysis/windows/report3_page.h"
#include "analysis/windows/report_grid_view.h"
#include "shell/cp1251.h"
#include "tests/analysis/report_pages_fixture.h"
#include "tests/support/test_caps.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <iostream>

namespace corvane::test {
namespace CORVANE_TU {

struct Row {
    int minute;  // local minutes after 10:00
    int code;
};

// The intervals of a sequence as "start-end" minute pairs.
QStringList intervals(std::initializer_list<Row> rows)
{
    // The calls have a fixed order: add() in time order, then finish(), and after that events() is
    // read as on/off pairs.
    SensorEvents events;
    for (const Row& r : rows) {
        // 600 minutes is 10:00, so minute 5 becomes 605/1440 of the day.
        const double t = EncodeDate(2024, 3, 1) + (600 + r.minute) / 1440.0;
        events.add(t, t, r.code);
    }
    events.finish();
    QStringList out;
    const auto& e = events.events();
    // Even places hold the on and odd places the off. The test is written as i + 1 < size because
    // size - 1 would wrap round on an empty list.
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
        EXPECT_TRUE(isSensorOn(e[i].code));
        EXPECT_TRUE(isSensorOff(e[i + 1].code));
        // A day count in a double seldom hits a minute exactly, so the value is rounded; plain
        // truncation could turn 605 into 604.
        const auto minute = [](double t) { return int(std::lround((t - EncodeDate(2024, 3, 1)) * 1440)) - 600; };
        out << QStringLiteral("%1-%2").arg(minute(e[i].local)).arg(minute(e[i + 1].local));
    }
    return out;
}

TEST(SensorEvents, OnOffSequences)
{
    struct Case {
        const char* what;
        // An initializer_list only refers to its elements. They live as long as the table because
        // Case is an aggregate; with a constructor taking the list they would be gone before the
        // loop runs.
        std::initializer_list<Row> rows;
        QStringList expected;
    };
    // In the case of the repeated moment, 107 at minute 10 closes 0-10 and the 106 at the same
    // minute is dropped. Were it kept, the second interval would be 10-30 and not 20-30.
    const Case cases[] = {
        {"on, on, off: one interval from the first on", {{0, 106}, {5, 106}, {9, 107}}, {"0-9"}},
        {"an off first is ignored", {{0, 107}, {3, 106}, {9, 107}}, {"3-9"}},
        {"122 closes the open interval, the later off is ignored",
         {{0, 106}, {30, 122}, {40, 107}}, {"0-30"}},
        {"still on at the end: not listed", {{0, 106}, {10, 107}, {20, 106}}, {"0-10"}},
        {"a lone on is dropped", {{0, 234}}, {}},
        {"122 without an open interval does nothing", {{0, 122}, {5, 234}, {8, 235}}, {"5-8"}},
        {"the first message of a moment only", {{0, 106}, {10, 107}, {10, 106}, {20, 106}, {30, 235}},
         {"0-10", "20-30"}},
        {"off codes of either kind end either on", {{0, 234}, {5, 107}, {6, 106}, {7, 235}}, {"0-5", "6-7"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(intervals(c.rows), c.expected) << c.what;
}

TEST(SensorEvents, TotalLineSumsTheListedDurations)
{
    // The two closed intervals last 30 min and 1 h 15 min 5 s, which gives 01ч45мин05сек. The on
    // at 13:00 has no off and adds nothing.
    SensorEvents events;
    const double d = EncodeDate(2024, 3, 1);
    for (const auto& [t, code] : std::vector<std::pair<double, int>>{
             {d + EncodeTime(10, 0, 0, 0), 106}, {d + EncodeTime(10, 30, 0, 0), 107},
             {d + EncodeTime(11, 0, 0, 0), 106}, {d + EncodeTime(12, 15, 5, 0), 107},
             {d + EncodeTime(13, 0, 0, 0), 106}})  // open at the end
        events.add(t, t, code);
    events.finish();
    EXPECT_EQ(sensorTotalLine(events.events()), QStringLiteral("Общая продолжительность работы:01ч45мин05сек"));
    // Without intervals there is no line at all, not a line with a zero total; the page header
    // then goes without it.
    EXPECT_EQ(sensorTotalLine({}), std::nullopt);
}

TEST(SensorEvents, ThePlaceIsTheNameOrThePositionOrNoneWhenNothingWasStoredBefore)
{
    struct Case {
        QString name;
        double lon, lat;
        QString place;
    };
    // A stored name wins over the position and loses its bracketed prefix. Without a name the
    // coordinates are shown, latitude first. Zero is a real coordinate here, unlike 255.
    const Case cases[] = {
        {QStringLiteral("[cam]Склад"), 37.5, 55.75, QStringLiteral("Склад")},
        {QString(), 37.25, 55.5, QStringLiteral("N55.5° E37.25°")},
        // The sensor came on before the object's first position: the
        // "unknown" mark 255 is no place to show.
        {QString(), 255, 255, QStringLiteral("---")},
        {QString(), 0, 0, QStringLiteral("N0° E0°")},
    };
    for (const Case& c : cases) {
        SensorEvent on;
        on.name = c.name;
        on.lon = c.lon;
        on.lat = c.lat;
        EXPECT_EQ(sensorPlace(on, 1), c.place) << c.lon << " " << c.lat;
    }
}

TEST(SensorEvents, SensorLineAndNumber)
{
    // The given name is used for sensor 3 alone, and an empty name falls back to the number.
    EXPECT_EQ(sensorLine(2, QStringLiteral("Насос")), QStringLiteral("Датчик №2"));
    EXPECT_EQ(sensorLine(3, QStringLiteral("Насос")), QStringLiteral("Насос"));
    EXPECT_EQ(sensorLine(3, QString()), QStringLiteral("Датчик №3"));
    // Blanks around the number are accepted, but the whole text has to be a number: a leading 1
    // followed by other characters gives nothing, as does an empty text.
    EXPECT_EQ(sensorNumber(QStringLiteral(" 4 ")), 4);
    EXPECT_EQ(sensorNumber(QStringLiteral("1) or (1=1")), std::nullopt);
    EXPECT_EQ(sensorNumber(QString()), std::nullopt);
}

// Fills the server with one day of messages for objects 12 and 13 and opens the page on report 3
// for that day. The tests then choose a sensor, call build() and read the grid and the header.
class Report3Test : public ReportPagesTest {
protected:
    void SetUp() override
    {
        ReportPagesTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check the
        // inserts would go on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // Stored times; tzOffset -3 h shows them three hours later.
        exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite, lon, lat, contr) VALUES "
            "(12, '2024-03-01', '06:00:00', 0, 255, 9, 37.5, 55.75, '[cam]Склад'),"
            "(12, '2024-03-01', '07:00:00', 2, 106, 0, 0, 0, 'NOP'),"   // 10:00 on
            "(12, '2024-03-01', '07:00:00', 0, 255, 9, 1, 1, 'Позже'),"  // at the same moment: not before it
            "(12, '2024-03-01', '07:20:00', 2, 107, 0, 0, 0, 'NOP'),"   // 10:20 off
            "(12, '2024-03-01', '07:30:00', 0, 255, 9, 37.25, 55.5, 'NOP'),"
            "(12, '2024-03-01', '08:00:00', 2, 234, 0, 0, 0, 'NOP'),"   // 11:00 on
            "(12, '2024-03-01', '08:00:00', 5, 107, 0, 0, 0, 'NOP'),"   // another sensor
            "(12, '2024-03-01', '08:30:00', 0, 122, 0, 0, 0, 'NOP'),"   // 11:30 closes
            "(12, '2024-03-01', '08:40:00', 2, 235, 0, 0, 0, 'NOP'),"   // ignored
            "(12, '2024-03-01', '09:00:00', 2, 106, 0, 0, 0, 'NOP'),"   // still on at the end
            "(12, '2024-03-01', '09:10:00', 0, 118, 0, 0, 0, 'NOP'),"
            "(13, '2024-03-01', '07:10:00', 7, 106, 0, 0, 0, 'NOP')"));
        page = std::make_unique<SensorReportPage>(panel, *this);
        setPeriod(panel, 3, day(), day() + EncodeTime(23, 59, 59, 0));
    }

    // Runs the report and checks that the page has returned to rest. ASSERT_TRUE leaves only this
    // helper and the calling test goes on, so callers still check the row count before they rely
    // on the rows.
    void build()
    {
        page->AdvGlowButton33->click();
        ASSERT_TRUE(page->waitIdle());
        EXPECT_TRUE(page->AdvGlowButton33->isEnabled());
        EXPECT_FALSE(panel.pageOfPeriodTag(3)->processing->isVisible());
    }
    ReportGridView& grid() { return *panel.pageOfPeriodTag(3)->grid; }

    ReportsPanel panel;
    // Declared after panel so that it is destroyed first: the page was built on that panel.
    std::unique_ptr<SensorReportPage> page;
};

TEST_F(Report3Test, IntervalsPlacesHeaderAndSensorList)
{
    page->refresh_devices();
    ASSERT_TRUE(page->waitIdle());
    QStringList devices;
    for (int i = 0; i < page->cbDevice->count(); ++i)
        devices << page->cbDevice->itemText(i);
    // Sorted so that the test does not depend on the order of the list. Sensor 0 of the position
    // rows and sensor 7 of object 13 have to be missing.
    devices.sort();
    EXPECT_EQ(devices, (QStringList{"2", "5"}));
    page->cbDevice->setCurrentText(QStringLiteral("2"));
    input3 = QStringLiteral("Насос");  // not sensor 3: not used
    build();
    const ReportGridView& g = grid();
    // rowCount() leaves out the title row, so these are the two intervals of sensor 2.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(column(g, 1), (QStringList{"01-03-2024 10:00:00", "01-03-2024 11:00:00"}));
    EXPECT_EQ(column(g, 2), (QStringList{"01-03-2024 10:20:00", "01-03-2024 11:30:00"}));
    EXPECT_EQ(column(g, 3), (QStringList{"20мин", "30мин"}));
    // "[cam]" removed; with no name the coordinates.
    EXPECT_EQ(g.cellText(0, 4), QStringLiteral("Склад"));
    // The sensor came on at 11:00, and the last position before that is the one shown as 10:30,
    // whose name NOP counts as no name. The first interval takes the 09:00 position, not the one
    // stored at its own moment.
    EXPECT_EQ(g.cellText(1, 4), QStringLiteral("N55.5° E37.25°"));
    // Ten lines: period, object, blank, three loss counts, blank, sensor, total, blank. The total
    // is 20 + 30 minutes.
    EXPECT_EQ(headerLinesOf(*panel.pageOfPeriodTag(3)->header),
              (QStringList{"Период:01-03-2024 - 01-03-2024 23:59:59",
                           "Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС", "",
                           "Пропаданий сигнала GSM:0сообщений",
                           "Пропаданий спутникового (SAT) сигнала:1сообщений", "Пропаданий питания:0сообщений", "",
                           "Датчик №2", "Общая продолжительность работы:50мин", ""}));

    // A click on an interval paints it silver and moves the map to where
    // the sensor came on; column 0 and the title row do not.
    page->sgRep3ClickCell(2, 1);
    EXPECT_EQ(page->rep3SelectedRow(), 2);
    EXPECT_EQ(g.cellData(1, 2, Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_EQ(g.cellData(0, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    ASSERT_EQ(places.size(), 1u);
    // Longitude comes first in the pair.
    EXPECT_EQ(places[0], std::make_pair(37.25, 55.5));
    // A click in column 0 also drops the earlier selection, and the count of places below shows
    // that the map was not moved again.
    page->sgRep3ClickCell(1, 0);
    EXPECT_EQ(page->rep3SelectedRow(), -1);
    EXPECT_EQ(g.cellData(1, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(places.size(), 1u);
}

TEST_F(Report3Test, SensorThreeTakesTheInputName)
{
    // Stored 30 seconds apart, which is the total expected below. The columns not named here keep
    // their defaults, so these rows bring no position of their own.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message) VALUES "
                        "(12, '2024-03-01', '10:00:00', 3, 106), (12, '2024-03-01', '10:00:30', 3, 107)"));
    input3 = QStringLiteral("Насос");
    page->cbDevice->setCurrentText(QStringLiteral("3"));
    build();
    const QStringList header = headerLinesOf(*panel.pageOfPeriodTag(3)->header);
    EXPECT_TRUE(header.contains(QStringLiteral("Насос")));
    EXPECT_TRUE(header.contains(QStringLiteral("Общая продолжительность работы:30сек")));
    // The last position before it has no name: its coordinates.
    EXPECT_EQ(grid().cellText(0, 4), QStringLiteral("N55.5° E37.25°"));
}

// The server's own statement log is the witness: after the refused text it must hold no statement
// that mentions gps_coords.
TEST_F(Report3Test, ASensorTextThatIsNoNumberIsRefusedBeforeAnyQuery)
{
    // The log has to go to a table so that it can be read with SELECT. It is emptied before
    // logging is switched on, so that older statements are not counted.
    ASSERT_TRUE(execOnServer("SET GLOBAL log_output = 'TABLE'"));
    ASSERT_TRUE(execOnServer("TRUNCATE TABLE mysql.general_log"));
    ASSERT_TRUE(execOnServer("SET GLOBAL general_log = 1"));
    // A combo box can hold a text that is not in its list only when it is editable.
    page->cbDevice->setCurrentText(QStringLiteral("1) or (1=1"));
    page->AdvGlowButton33->click();
    ASSERT_TRUE(page->waitIdle());
    // Logging stops before the count below, because that query contains the text gps_coords itself
    // and would be found in the log.
    execOnServer("SET GLOBAL general_log = 0");
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_TRUE(page->AdvGlowButton33->isEnabled());
    // The one row is the empty row under the title, the same as for a report without intervals.
    EXPECT_EQ(grid().rowCount(), 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM mysql.general_log WHERE argument LIKE '%gps_coords%'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    execOnServer("TRUNCATE TABLE mysql.general_log");
}

TEST_F(Report3Test, NoIntervalLeavesTheTitleRowAndOneEmptyRowAndNoTotal)
{
    page->cbDevice->setCurrentText(QStringLiteral("9"));
    build();
    EXPECT_EQ(grid().rowCount(), 1);
    const QStringList header = headerLinesOf(*panel.pageOfPeriodTag(3)->header);
    // The first seven lines are the period, the object, the loss counts and their blanks. After
    // them comes the sensor line and at once the closing blank, with no total between.
    EXPECT_EQ(header.mid(7), (QStringList{"Датчик №9", ""}));
}

// Adds nothing to the fixture but gives the test a suite name of its own, by which it can be
// filtered. The test needs pdftotext and pdftoppm on the path.
class Report3Interop : public Report3Test {};

TEST_F(Report3Interop, CsvAndXlsxReadBackAndThePrintIsKept)
{
    page->cbDevice->setCurrentText(QStringLiteral("2"));
    build();
    QTemporaryDir dir;
    // Answers the panel's questions with fixed paths, so no dialog is needed, and keeps the paths
    // the panel hands back. A failed export becomes a test failure with its message.
    struct Host : ReportsHost {
        QString folder;
        QString csv;
        QStringList opened;
        QStringList saved;  // CSV files written
        PeriodSources periodSources() override { return {}; }
        void showReport(const TextReport&) override {}
        QString chooseCsvFile() override { return csv; }
        QString exportsFolder() override { return folder; }
        void openFile(const QString& path) override { opened << path; }
        void csvSaved(const QString& path) override { saved << path; }
        void exportFailed(const QString& m) override { ADD_FAILURE() << m.toStdString(); }
    } host;
    host.folder = dir.path() + QLatin1Char('/');
    host.csv = dir.filePath(QStringLiteral("rep3.csv"));
    panel.setHost(&host);
    panel.itExcel2Click(3);
    QFile f(host.csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = fromCp1251(f.readAll()).split(QStringLiteral("\r\n"));
    // Ten header lines, the title row with two intervals, and the empty piece that split() leaves
    // after the final line break.
    ASSERT_EQ(lines.size(), 10 + 3 + 1);  // the last line ends with CR LF too
    EXPECT_EQ(lines.back(), QString());
    // A header line fills the first of five columns; the other four stay empty, hence the four
    // semicolons.
    EXPECT_EQ(lines[7], QStringLiteral("\"Датчик №2\";;;;"));
    EXPECT_EQ(lines[10], QStringLiteral("\"  №  \";\"Начало работы\";\"Конец работы\";\"Продолжительность\";\"Где сработал...\""));
    EXPECT_EQ(lines[11], QStringLiteral("\"1\";\"01-03-2024 10:00:00\";\"01-03-2024 10:20:00\";\"20мин\";\"Склад\""));

    panel.itExcel1Click(3);
    ASSERT_EQ(host.opened.size(), 1);
    const QStringList rows = xlsxRows(host.opened.front());
    // One less than in the CSV, as a sheet has no piece after the last row.
    ASSERT_EQ(rows.size(), 10 + 3);
    EXPECT_EQ(rows[8], QStringLiteral("Общая продолжительность работы:50мин||||"));
    EXPECT_EQ(rows[11], QStringLiteral("1|01-03-2024 10:00:00|01-03-2024 10:20:00|20мин|Склад"));
    // The host is a local of this test while the panel belongs to the fixture and outlives it, so
    // the pointer has to be taken back.
    panel.setHost(nullptr);

    // The print (fr3, 4 columns: no place).
    const TextReport report = panel.printReport(3);
    // A fixed time of preparation keeps the document independent of the clock.
    const ReportDocument doc = ReportDocument::prepare(report, QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    const QString pdf = dir.filePath(QStringLiteral("fr3.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    QProcess text;
    // With -layout the cells of a table row stay on one text line, which the pattern below relies
    // on; the final dash sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(testCapMs(kHangCapMs)));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Отчет по сработке датчиков")));
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("2\\s+01-03-2024 11:00:00\\s+01-03-2024 11:30:00\\s+30мин"))))
        << printed.toStdString();
    // Склад is the place of the first interval, so its absence shows that the place column is not
    // printed.
    EXPECT_FALSE(printed.contains(QStringLiteral("Склад")));
    // Written beside the test program and not into the temporary folder, so the pictures are still
    // there after the test.
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/report3_print");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, picture});
    // execute() waits for the program to end, so the file can be looked for at once. pdftoppm adds
    // the page number to the prefix and pads it with zeros from ten pages on, so -1 fits a print
    // of up to nine.
    EXPECT_TRUE(QFile::exists(picture + QStringLiteral("-1.png")));
    std::cout << "report 3 pages: " << picture.toStdString() << "-N.png" << std::endl;
}

}  // namespace
}  // namespace corvane::test
