// Report 4 (fuel levels) on its page against the private server: the
// readings, the header block, the chart title, the click, the exports and
// the print.
#include "analysis/csv_export.h"
#include "analysis/grid_print.h"
#include "analysis/report4.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/report_grid_view.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "analysis/position_lookup.h"
#include "tests/analysis/report_pages_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <iostream>
#include <iterator>
#include <vector>

namespace corvane::test {
namespace CORVANE_TU {

class Report4Test : public ReportPagesTest {
protected:
    void SetUp() override
    {
        ReportPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // Stored times; tzOffset -3 h shows them three hours later.
        exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite, lon, lat, online) VALUES "
            "(12, '2024-03-01', '06:30:00', 0, 255, 9, 37.1, 55.1, 1),"
            "(12, '2024-03-01', '07:00:00', 500, 4, 0, 0, 0, 1),"                 // 10:00: tank 1 only
            "(12, '2024-03-01', '07:00:00', 900, 4, 0, 0, 0, 1),"                 // the same moment: not listed
            "(12, '2024-03-01', '08:00:00', 200 * 65536 + 300, 6, 14480, 0, 0, 0),"  // 0x3890: no tank 2
            "(12, '2024-03-01', '08:00:00', 0, 255, 9, 37.2, 55.2, 1),"           // exactly at 11:00
            "(12, '2024-03-01', '09:00:00', 200 * 65536 + 300, 6, 14512, 0, 0, 1),"  // 0x38b0: both tanks
            "(12, '2024-03-01', '09:30:00', 0, 118, 0, 0, 0, 1),"
            "(12, '2024-03-01', '09:40:00', 0, 112, 0, 0, 0, 1),"
            "(12, '2024-03-01', '09:50:00', 0, 114, 0, 0, 0, 0),"
            "(12, '2024-03-02', '07:00:00', 100, 4, 0, 0, 0, 1),"                 // after the period
            "(13, '2024-03-01', '07:30:00', 100, 4, 0, 0, 0, 1)"));               // another object
        page = std::make_unique<FuelLevelReportPage>(panel, *this);
        setPeriod(panel, 2, day(), day() + EncodeTime(23, 59, 59, 0));
        tickDriver(panel, QStringLiteral("Иванов"));
    }

    void build()
    {
        page->AdvGlowButton35->click();
        if (selected)
            EXPECT_FALSE(page->AdvGlowButton35->isEnabled());  // while it is built
        ASSERT_TRUE(page->waitIdle());
        EXPECT_TRUE(page->AdvGlowButton35->isEnabled());
    }
    ReportGridView& grid() { return *panel.pageOfPeriodTag(2)->grid; }

    ReportsPanel panel;
    std::unique_ptr<FuelLevelReportPage> page;
};

TEST_F(Report4Test, OneRowPerLocalMomentWithTanksAndVoltage)
{
    build();
    const ReportGridView& g = grid();
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(g, 1), (QStringList{"01-03-2024", "01-03-2024", "01-03-2024"}));
    EXPECT_EQ(column(g, 2), (QStringList{"10:00:00", "11:00:00", "12:00:00"}));
    EXPECT_EQ(column(g, 3), (QStringList{"50", "30", "30"}));
    EXPECT_EQ(column(g, 4), (QStringList{"---", "---", "10"}));
    EXPECT_EQ(column(g, 5), (QStringList{"---", "U бортовое=0.99в", "U бортовое=0.99в"}));
    // Every date and time cell reads back in the fixed formats, to the
    // reading's local moment.
    for (int r = 0; r < g.rowCount(); ++r) {
        const QDate d = QDate::fromString(g.cellText(r, 1), QStringLiteral("dd-MM-yyyy"));
        const QTime t = QTime::fromString(g.cellText(r, 2), QStringLiteral("HH:mm:ss"));
        ASSERT_TRUE(d.isValid() && t.isValid()) << r;
        EXPECT_NEAR(toDayCount(QDateTime(d, t)), page->readings()[size_t(r)].local, 1e-9);
    }
    // Alternating colours outside column 0: odd grid rows (the first data
    // row is row 1) RGB 219, 253, 254.
    EXPECT_EQ(g.cellData(0, 1, Qt::BackgroundRole).value<QColor>(), QColor(219, 253, 254));
    EXPECT_EQ(g.cellData(1, 3, Qt::BackgroundRole).value<QColor>(), QColor(253, 253, 184));
    EXPECT_FALSE(g.cellData(0, 0, Qt::BackgroundRole).isValid());
}

TEST_F(Report4Test, HeaderBlockAndChartTitle)
{
    build();
    const QStringList header{
        "Период:01-03-2024 - 01-03-2024 23:59:59",
        "Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС",
        "Водитель:Иванов",
        "",
        "Пропаданий сигнала GSM:2сообщений",
        "Пропаданий спутникового (SAT) сигнала:1сообщений",
        "Пропаданий питания:2сообщений",
        "",
    };
    EXPECT_EQ(headerLinesOf(*panel.pageOfPeriodTag(2)->header), header);
    EXPECT_EQ(panel.reportHeaderLines, header);
    EXPECT_EQ(page->headerLines(), header);
    EXPECT_EQ(page->chartTitle(),
              (QStringList{"Диаграмма уровня топлива", header[0], header[1], header[2]}));
    for (const QString& line : page->chartTitle())
        EXPECT_FALSE(line.contains(QStringLiteral("сообщений")));

    // Without a ticked driver the title has no drivers line either.
    panel.objectChanged({QStringLiteral("Иванов")}, {false});
    build();
    EXPECT_EQ(page->chartTitle(), (QStringList{"Диаграмма уровня топлива", header[0], header[1]}));
}

TEST_F(Report4Test, NoObjectOrNoReadingLeavesTheTitleRowAndOneEmptyRow)
{
    selected.reset();
    build();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cellText(0, 0), QString());
    EXPECT_FALSE(grid().cellData(0, 1, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(page->headerLines().isEmpty());

    selected = object();
    selected->id_obj = 77;  // no messages
    build();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cellText(0, 1), QString());
    EXPECT_EQ(page->headerLines().size(), 8);
}

// A report over a period without data says so in the grid's place rather
// than showing an empty grid; the note goes when a report with rows comes.
TEST_F(Report4Test, APeriodWithoutDataSaysSoInTheGridsPlace)
{
    setPeriod(panel, 2, day() + 5, day() + 5 + EncodeTime(23, 59, 59, 0));
    build();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().note(), QStringLiteral("нет данных за период"));
    // The note is painted where the rows would be.
    ReportGridView shown(1, 3);
    shown.resize(400, 200);
    shown.show();
    QCoreApplication::processEvents();
    const QImage blank = shown.grab().toImage();
    shown.setNote(grid().note());
    EXPECT_NE(shown.grab().toImage(), blank) << "the note is drawn";

    // In English, the note shown follows a switch both ways, and a report
    // built in English says it in English.
    Language& lang = Language::instance();
    QTemporaryDir langDir;
    lang.scan(langDir.path());  // the built-in English is always offered
    ASSERT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(grid().note(), QStringLiteral("no data for the period"));
    build();
    EXPECT_EQ(grid().note(), QStringLiteral("no data for the period"));
    lang.setlanguage(0);
    EXPECT_EQ(grid().note(), QStringLiteral("нет данных за период"));

    setPeriod(panel, 2, day(), day() + EncodeTime(23, 59, 59, 0));
    build();
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_TRUE(grid().note().isEmpty());
}

TEST_F(Report4Test, ClickShowsTheLitresAndMovesTheMap)
{
    for (const bool seasonal : {false, true}) {
        SCOPED_TRACE(seasonal);
        rule.seasonalTime = seasonal;
        rule.now = EncodeDate(2024, 7, 1);  // summer now: a winter moment is shown an hour earlier
        places.clear();
        build();
        ASSERT_EQ(grid().rowCount(), 3);
        // A reading with a position at its moment.
        page->sgRep4ClickCell(2);
        const QString shown = grid().cellText(1, 1) + ' ' + grid().cellText(1, 2);
        EXPECT_EQ(page->edFuel->text(), shown + QStringLiteral("- В баке30литров"));
        // The place comes from the lookup's worker.
        EXPECT_TRUE(test::runEventsUntil([&] { return places.size() >= 1; }));
        // No position at 10:00 local (07:00 stored): the last one before it.
        page->sgRep4ClickCell(1);
        // The title row does nothing.
        page->sgRep4ClickCell(0);
        EXPECT_TRUE(test::runEventsUntil([&] { return places.size() >= 2; }));
        test::runEventsFor(50);
        ASSERT_EQ(places.size(), 2u);
        EXPECT_EQ(places[0], std::make_pair(37.2, 55.2));
        EXPECT_EQ(places[1], std::make_pair(37.1, 55.1));
    }
}

TEST_F(Report4Test, APlaceLookupWhoseConnectionFailsAnswersNoPlaceAndTheNextOneStillAnswers)
{
    PositionLookup lookup;
    struct Answer {
        quint64 ticket;
        bool found;
        std::pair<double, double> place;
    };
    std::vector<Answer> answers;
    QObject::connect(&lookup, &PositionLookup::answered, [&](quint64 ticket, bool found, double lon, double lat) {
        answers.push_back({ticket, found, {lon, lat}});
    });
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    const double at = day() + EncodeTime(8, 30, 0, 0);  // stored time: after the 08:00 position
    const quint64 failing = lookup.find(nowhere, DataSource::RemoteMySql, 12, at);
    const quint64 none = lookup.find(params(), DataSource::RemoteMySql, 13, at);  // object 13 has no position
    const quint64 some = lookup.find(params(), DataSource::RemoteMySql, 12, at);
    EXPECT_NE(failing, none);
    EXPECT_NE(none, some);
    EXPECT_TRUE(test::runEventsUntil([&] { return answers.size() >= 3; }));
    test::runEventsFor(50);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].ticket, failing);
    EXPECT_FALSE(answers[0].found);
    EXPECT_EQ(answers[1].ticket, none);
    EXPECT_FALSE(answers[1].found);
    EXPECT_EQ(answers[2].ticket, some);
    EXPECT_TRUE(answers[2].found);
    EXPECT_EQ(answers[2].place, std::make_pair(37.2, 55.2));
}

TEST_F(Report4Test, OnlyTheLastClickMovesTheMapWhenAnEarlierPlaceAnswersAfterIt)
{
    build();
    ASSERT_EQ(grid().rowCount(), 3);
    // Both clicks are made before either place answers.
    page->sgRep4ClickCell(2);
    page->sgRep4ClickCell(1);
    EXPECT_TRUE(test::runEventsUntil([&] { return !places.empty(); }));
    test::runEventsFor(100);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0], std::make_pair(37.1, 55.1));

    // The last click's moment has no position at all: the map stays where
    // the earlier click's place would have moved it from.
    places.clear();
    page->sgRep4ClickCell(2);
    exec(QStringLiteral("DELETE FROM gps_coords WHERE message = 255 AND time = '06:30:00'"));
    page->sgRep4ClickCell(1);
    test::runEventsFor(300);
    EXPECT_TRUE(places.empty()) << places.size();
}

TEST_F(Report4Test, PerObjectTableOfSourceSix)
{
    exec(perObjectTableStatement(12));
    exec(QStringLiteral("INSERT INTO sgps_coords12 (id_obj, mtime, speed, message, satellite, lon, lat) VALUES "
                        "(12, '2024-03-01 07:00:00', 250, 4, 0, 0, 0), (12, '2024-03-01 06:00:00', 0, 255, 0, 30, 60)"));
    source = DataSource::Service5;
    build();
    EXPECT_EQ(column(grid(), 3), (QStringList{"25"}));
    page->sgRep4ClickCell(1);
    EXPECT_TRUE(test::runEventsUntil([&] { return !places.empty(); }));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0], std::make_pair(30.0, 60.0));
}

TEST_F(Report4Test, ConnectionThatCannotOpenIsSaidAndTheButtonComesBack)
{
    ReportsPanel other;
    // The host's parameters point at a socket that does not exist.
    class BrokenHost : public ReportPagesHost {
    public:
        ConnectionParams connection() override
        {
            ConnectionParams p;
            p.socketPath = QStringLiteral("/nonexistent/socket");
            p.connectTimeoutSeconds = 2;
            return p;
        }
        QSqlDatabase database() override { return {}; }
        DataSource dataSource() override { return DataSource::RemoteMySql; }
        TimeRule timeRule() override { return {}; }
        int coordFormat() override { return 1; }
        std::optional<obj> selectedObject() override { return ReportPagesTest::object(); }
        QString input3Name() override { return {}; }
        void showPlace(double, double) override {}
        void refuse(const QString&) override {}
        void reportFailed(const QString& text) override { failures << text; }
        QStringList failures;
    } host;
    FuelLevelReportPage broken(other, host);
    broken.AdvGlowButton35->click();
    ASSERT_TRUE(broken.waitIdle());
    EXPECT_TRUE(broken.AdvGlowButton35->isEnabled());
    EXPECT_FALSE(other.pageOfPeriodTag(2)->processing->isVisible());
    EXPECT_EQ(host.failures.size(), 1);
}

TEST_F(Report4Test, ObjectChangeForgetsTheReadings)
{
    build();
    ASSERT_EQ(page->readings().size(), 3u);
    page->clear();
    EXPECT_TRUE(page->readings().empty());
    EXPECT_TRUE(page->chartTitle().isEmpty());
}

class Report4Interop : public Report4Test {};

TEST_F(Report4Interop, CsvAndXlsxReadBackAndThePrintIsKept)
{
    build();
    QTemporaryDir dir;
    // CSV: cp1251, the header lines with five semicolons, then the grid.
    const QString csv = dir.filePath(QStringLiteral("rep4.csv"));
    ASSERT_TRUE(export_tocsv(csv, page->headerLines(), gridOf(grid()), true));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = fromCp1251(f.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("\"Период:01-03-2024 - 01-03-2024 23:59:59\";;;;;"));
    EXPECT_EQ(lines[8], QStringLiteral("\"  №  \";\"Дата\";\"Время\";\"Бак #1\";\"Бак #2\";\"Доп. информация\""));
    EXPECT_EQ(lines[11], QStringLiteral("\"3\";\"01-03-2024\";\"12:00:00\";\"30\";\"10\";\"U бортовое=0.99в\""));

    // .xlsx through the page's export, read by openpyxl.
    struct Host : ReportsHost {
        QString folder;
        QStringList opened;
        QStringList saved;  // CSV files written
        PeriodSources periodSources() override { return {}; }
        void showReport(const TextReport&) override {}
        QString chooseCsvFile() override { return {}; }
        QString exportsFolder() override { return folder; }
        void openFile(const QString& path) override { opened << path; }
        void csvSaved(const QString& path) override { saved << path; }
        void exportFailed(const QString& m) override { ADD_FAILURE() << m.toStdString(); }
    } host;
    host.folder = dir.path() + QLatin1Char('/');
    panel.setHost(&host);
    panel.itExcel1Click(4);
    ASSERT_EQ(host.opened.size(), 1);
    const QStringList rows = xlsxRows(host.opened.front());
    ASSERT_EQ(rows.size(), 8 + 4);
    EXPECT_EQ(rows[1], QStringLiteral("Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС|||||"));
    EXPECT_EQ(rows[8], QStringLiteral("  №  |Дата|Время|Бак #1|Бак #2|Доп. информация"));
    EXPECT_EQ(rows[9], QStringLiteral("1|01-03-2024|10:00:00|50|---|---"));
    EXPECT_EQ(rows[11], QStringLiteral("3|01-03-2024|12:00:00|30|10|U бортовое=0.99в"));
    panel.setHost(nullptr);

    // The print (fr4, 6 columns) as PDF pages and pictures for a person.
    const TextReport report = panel.printReport(4);
    EXPECT_EQ(report.templ, QStringLiteral("fr4"));
    const ReportDocument doc = ReportDocument::prepare(report, QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    const QString pdf = dir.filePath(QStringLiteral("fr4.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(testCapMs(kHangCapMs)));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Отчет по уровню топлива в баке")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Водитель:Иванов")));
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("3\\s+01-03-2024\\s+12:00:00\\s+30\\s+10\\s+U бортовое=0.99в"))))
        << printed.toStdString();
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/report4_print");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, picture});
    EXPECT_TRUE(QFile::exists(picture + QStringLiteral("-1.png")));
    std::cout << "report 4 pages: " << picture.toStdString() << "-N.png" << std::endl;
}

TEST(Report4Grid, RowsAreTheCellsOfEachReading)
{
    // The grid makes a day's date and each litres figure once; every row
    // must still be report4Cells of its reading: days that change at
    // midnight and by rounding to the millisecond, a day before day count
    // 0, a moment past any calendar, litres repeated, negative and large.
    const double d = EncodeDate(2024, 3, 5);
    const double moments[] = {d + 0.25, d + 0.5, d + 0.75, d + 1 - 1e-10, d + 1, d + 1 + 1e-9, d + 0.3,
                              -1.5, -1.25, d + 5.5, 1e9, d + 5.6, d + 5.6};
    const qint32 litres[] = {120, 120, 0, -7, 2147483647, 120, 35, 35, -7, 400, 5, 6, 6};
    std::vector<FuelReading> readings;
    for (size_t i = 0; i < std::size(moments); ++i) {
        FuelReading r;
        r.local = moments[i];
        r.tank1 = litres[i];
        r.hasTank2 = i % 3 != 0;
        r.tank2 = litres[(i + 5) % std::size(litres)];
        r.info = i % 2 ? QStringLiteral("---") : QStringLiteral("U бортовое=%1в").arg(i);
        readings.push_back(r);
    }
    const ReportGrid g = report4Grid(readings);
    ASSERT_EQ(g.rowCount(), int(readings.size()) + 1);
    EXPECT_EQ(g.columns, 6);
    for (size_t i = 0; i < readings.size(); ++i)
        EXPECT_EQ(g.rows[qsizetype(i) + 1], report4Cells(int(i) + 1, readings[i])) << i;
    EXPECT_EQ(g.rows[4][1], QStringLiteral("06-03-2024"));  // 23:59:59.99999 is the next day's 00:00:00
    EXPECT_EQ(g.rows[4][2], QStringLiteral("00:00:00"));

    // A long report is made in pieces on several threads: the same edge
    // readings over and over, with a piece's edge falling inside a day, on
    // a repeated litres figure and at the turn of a day, must still give
    // each row as report4Cells gives it, in the readings' order.
    std::vector<FuelReading> many;
    const size_t count = size_t(3 * kRowsPerPiece + 17);
    for (size_t i = 0; i < count; ++i) {
        FuelReading r = readings[i % readings.size()];
        if (i % readings.size() == 0)
            r.local += double(i / readings.size()) / 86400.0;  // a second later each time round
        many.push_back(r);
    }
    many[size_t(kRowsPerPiece) - 1].local = d + 1 - 1e-10;  // the last row of a piece
    many[size_t(kRowsPerPiece)].local = d + 1 - 1e-10;      // and the first of the next, the same day
    many[size_t(2 * kRowsPerPiece)].local = d + 2;
    const ReportGrid big = report4Grid(many);
    ASSERT_EQ(big.rowCount(), int(count) + 1);
    EXPECT_EQ(big.rows[0], g.rows[0]);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(big.rows[qsizetype(i) + 1], report4Cells(int(i) + 1, many[i])) << i;
}

TEST(Report4Grid, ColumnShapesOfALongGridAreThoseOfOnePassOverItsRows)
{
    // The shapes are found piece by piece on several threads and joined;
    // they must be the shapes one pass over the rows finds, in its order:
    // shapes first seen in a later piece, one seen again after many others,
    // a short row's missing cells (empty) and a text without digits.
    std::vector<FuelReading> readings;
    const size_t count = size_t(2 * kRowsPerPiece + 100);
    const double d = EncodeDate(2024, 3, 5);
    for (size_t i = 0; i < count; ++i) {
        FuelReading r;
        r.local = d + double(i) / 1000.0;
        r.tank1 = i < size_t(kRowsPerPiece) ? 7 : i % 5 == 0 ? -123 : 45;
        r.hasTank2 = i % 7 != 0;
        r.tank2 = i == count - 1 ? 1000000 : int(i % 1000);
        r.info = i % 2 ? QStringLiteral("---") : QStringLiteral("U бортовое=%1в").arg(double(i % 300) / 10.0);
        readings.push_back(r);
    }
    ReportGrid g = report4Grid(readings);
    g.rows[qsizetype(kRowsPerPiece) + 3] = QStringList{QStringLiteral("x")};  // a short row
    const QList<TextShapes> shapes = columnShapes(g);
    ASSERT_EQ(shapes.size(), 6);
    QList<TextShapes> onePass(6);
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            onePass[c].add(g.cell(r, c));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(shapes[c].shapes(), onePass[c].shapes()) << c;
    // Litres: the first piece's, then the second's in the order first met,
    // the short row's empty cell among them.
    EXPECT_EQ(shapes[3].shapes(), (QStringList{QStringLiteral("0"), QStringLiteral("00"), QString(), QStringLiteral("-000")}));
}

}  // namespace
}  // namespace corvane::test
