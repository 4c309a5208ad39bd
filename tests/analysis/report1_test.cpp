// The movement report against the private server: the summary lines of a
// fixture period, the flow counter, the fuel norms and level lines, an
// empty period, and the page's run (the grid, the chart, a failing query).
#include "analysis/report1.h"
#include "analysis/windows/report1_page.h"
#include "analysis/windows/reports_panel.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/support/schema_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include "analysis/windows/report_grid_view.h"
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

class Report1Test : public SchemaDatabaseTest, public Report1Host {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // One drive on 1 March 2024 (tzOffset 0): standing, 50, 90, 90,
        // 100, 100 knots, standing (received from memory), then the
        // ignition off; a satellite loss and a power loss between.
        exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite, lon, lat, online, starter, contr)"
            " VALUES "
            "(12, '2024-03-01', '10:00:00', 0, 255, 9, 37.00, 55.0, 1, 0, 'Гараж'),"
            "(12, '2024-03-01', '10:01:00', 50, 255, 9, 37.01, 55.0, 1, 0, '-'),"
            "(12, '2024-03-01', '10:02:00', 90, 255, 9, 37.02, 55.0, 1, 0, '-'),"
            "(12, '2024-03-01', '10:03:00', 90, 255, 9, 37.03, 55.0, 1, 0, '-'),"
            "(12, '2024-03-01', '10:04:00', 100, 255, 9, 37.04, 55.0, 1, 0, '-'),"
            "(12, '2024-03-01', '10:05:00', 100, 255, 9, 37.05, 55.0, 1, 0, '[cam]Склад'),"
            "(12, '2024-03-01', '10:06:00', 0, 255, 9, 37.05, 55.0, 0, 0, '-'),"
            "(12, '2024-03-01', '10:20:00', 0, 255, 9, 37.05, 55.0, 1, 1, '-'),"
            "(12, '2024-03-01', '10:10:00', 0, 118, 0, 255, 255, 0, 0, ''),"
            "(12, '2024-03-01', '10:11:00', 0, 112, 0, 255, 255, 1, 0, ''),"
            "(12, '2024-03-02', '10:00:00', 10, 255, 9, 38.0, 55.0, 1, 0, '-'),"  // after the period
            "(13, '2024-03-01', '10:00:00', 10, 255, 9, 38.0, 55.0, 1, 0, '-')"));  // another object
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    Report1Request request() const
    {
        Report1Request r;
        r.object.id_obj = 12;
        r.object.name = QStringLiteral("Камаз");
        r.object.gos_number = QStringLiteral("А123ВС");
        r.object.minfuel1 = 0;
        r.object.maxfuel1 = 1000;
        r.object.capacity1 = 100;
        const double day = EncodeDate(2024, 3, 1);
        r.period = {day, 0, day, EncodeTime(23, 59, 59, 0)};
        r.rule = {0, false, 0};
        r.filter.gpsFilterOn = false;
        r.filter.nowStored = day + 30;
        r.stops.minStopSeconds = 300;
        r.stops.nowLocal = day + 1;
        r.selChargeFuel = 30;
        r.selIdleFuel = 2;
        r.tickedDrivers = {QStringLiteral("Иванов")};
        return r;
    }

    // A steady hour of object 14 on 1 March 2024: 61 positions a minute
    // apart at 32 knots (59.264 km/h) going north, each minute's leg
    // 59.264 / 60 km long, so the distance over the hour is what the speed
    // says.
    void insertSteadyHour()
    {
        constexpr double kEarthRadiusKm = 6371.0;
        const double step = 59.264 / 60 / kEarthRadiusKm * 180 / M_PI;
        QString rows;
        for (int i = 0; i <= 60; ++i)
            rows += QStringLiteral("%1(14, '2024-03-01', '%2:%3:00', 32, 255, 9, 37.0, %4, 1, 0, '-')")
                        .arg(i ? QStringLiteral(",") : QString())
                        .arg(10 + i / 60, 2, 10, QLatin1Char('0'))
                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                        .arg(55.0 + i * step, 0, 'f', 12);
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite, lon, lat, online, "
                            "starter, contr) VALUES ")
             + rows);
    }

    Report1 build(const Report1Request& r)
    {
        QSqlDatabase d = db();
        return buildReport1(d, r);
    }

    static double leg() { return length_coords(37.04, 55.0, 37.05, 55.0); }
    static double mileage()
    {
        double m = 0;
        for (int i = 0; i < 5; ++i)
            m += length_coords(37.0 + 0.01 * i, 55.0, 37.01 + 0.01 * i, 55.0);
        return m;
    }
    static QString num(double x) { return NumText(okr2(2, x)); }
    static QString span(double minutes)
    {
        const double d = minutes / 1440.0;
        return SecToLen(d) + QStringLiteral(" (") + SecToLen3(d) + QLatin1Char(')');
    }

    // Report1Host
    ConnectionParams report1Connection() override { return broken ? ConnectionParams() : params(); }
    std::optional<Report1Request> report1Request() override
    {
        Report1Request r = request();
        if (steady) {
            r.object.id_obj = 14;
            r.speedInKmh = true;
        }
        if (failingQuery)
            r.source = DataSource::Service5;  // no table sgps_coords12: the query fails
        return r;
    }
    void fillSpeedChart(const SpeedChartData& c) override { charts.push_back(c); }
    void report1ShowPlace(double lon, double lat) override { places.push_back({lon, lat}); }
    void report1Failed(const QString& text) override { failures << text; }

    bool broken = false;
    bool failingQuery = false;
    bool steady = false;  // the page asks for the steady hour in km/h
    std::vector<SpeedChartData> charts;
    std::vector<std::pair<double, double>> places;
    QStringList failures;
};

TEST_F(Report1Test, TheSummaryLinesOfAFixturePeriod)
{
    const Report1 r = build(request());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QStringList want = {
        QStringLiteral("Период:01-03-2024 10:00:00 - 01-03-2024 10:06:00"),
        QString(),
        QStringLiteral("Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС"),
        QStringLiteral("Водитель:Иванов"),
        QString(),
        QStringLiteral("Пропаданий сигнала GSM:2точек"),
        QStringLiteral("Пропаданий спутникового (SAT) сигнала:1точек"),
        QStringLiteral("Пропаданий питания:1раз"),
        QString(),
        QStringLiteral("Продолжительность движения:") + span(4),
        QStringLiteral("Продолжительность стоянок:") + span(2),
        QStringLiteral("Продолжительность рейса = Продолжительность движения + Продолжительность стоянок:")
            + span(6),
        QStringLiteral("Максимальная скорость движения:100 миль/ч"),
        // 90 and 90 are not above the limit of 90: only the last leg counts.
        QStringLiteral("Пробег с превышением допустимой скорости:") + num(leg()) + QStringLiteral("км"),
        QStringLiteral("Пробег:") + num(mileage()) + QStringLiteral("км"),
        // The distance over the hours in knots, as the top speed above.
        QStringLiteral("Средняя скорость движения (фактическая):") + num(mileage() / (4.0 / 60) / 1.852)
            + QStringLiteral(" миль/ч(без учета стоянок)"),
        QStringLiteral("Моточасы = Продолжительность рейса:0.1ч"),
        QStringLiteral("Продолжительность работы двигателя на холостом ходу:") + span(2),
        // No counter rows: the norms, 30 l per 100 km and 2 l per hour.
        QStringLiteral("Расход топлива на рабочем ходу:") + num(0.3 * mileage()) + QStringLiteral("литров"),
        QStringLiteral("Расход топлива на холостом ходу ходу:") + num(2.0 / 60 * 2) + QStringLiteral("литров"),
        QStringLiteral("Общий расход топлива:") + num(0.3 * mileage() + 2.0 / 60 * 2) + QStringLiteral("литров"),
        QString(),
    };
    EXPECT_EQ(r.lines, want);
    EXPECT_EQ(r.totalFuelUsed, qint32(Round(0.3 * mileage() + 2.0 / 60 * 2)));
    EXPECT_FALSE(r.sensorFuelUsed);
    // The chart: its axis in the unit, its title with the period and object.
    EXPECT_EQ(r.chart.axisTitle, QStringLiteral("Скорость (миль/час)"));
    EXPECT_EQ(r.chart.titleLines.value(0), QStringLiteral("График скорости движения объекта."));
    EXPECT_EQ(r.chart.titleLines.size(), 4);
    EXPECT_FALSE(r.chart.points.isEmpty());
    // The table: the shift start at the garage where the object stood from
    // the period's start (that parking itself not shown), the warehouse
    // without "[cam]", the parkings there (10:05 to 10:20, and 10:06 to the
    // day's end), the last row at the report's mileage.
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.rows[0].state, Rep1State::ShiftStart);
    EXPECT_DOUBLE_EQ(r.rows[0].start, EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(r.rows[3].state, Rep1State::Parking);
    EXPECT_EQ(r.grid.cell(4, 0), QStringLiteral("Стоянка (1)"));
    EXPECT_EQ(r.grid.cell(5, 0), QStringLiteral("Стоянка (2)"));
    EXPECT_EQ(r.rows.front().name, QStringLiteral("Гараж"));
    bool warehouse = false;
    for (const rep1Row& row : r.rows)
        warehouse |= row.name == QStringLiteral("Склад");
    EXPECT_TRUE(warehouse);
    EXPECT_DOUBLE_EQ(r.rows.back().mileage, r.figures.mileage);
    EXPECT_EQ(r.controlPoints, (QStringList{QStringLiteral("Гараж"), QStringLiteral("Склад")}));
}

// The top speed and the average of a summary: their numbers and unit words.
struct SpeedLine {
    double value = -1;
    QString unit;
};
SpeedLine speedLine(const QStringList& lines, const QString& start)
{
    static const QRegularExpression number(QStringLiteral("^([0-9.]+) (\\S+?)(\\(.*)?$"));
    for (const QString& l : lines) {
        if (!l.startsWith(start))
            continue;
        const QRegularExpressionMatch m = number.match(l.mid(start.size()));
        if (m.hasMatch())
            return {m.captured(1).toDouble(), m.captured(2)};
    }
    return {};
}

TEST_F(Report1Test, ASteadyHourGivesTheSameTopAndAverageSpeedInTheChosenUnit)
{
    insertSteadyHour();
    const QString top = QStringLiteral("Максимальная скорость движения:");
    const QString average = QStringLiteral("Средняя скорость движения (фактическая):");
    struct Case {
        bool kmh;
        double speed;
        const char* unit;
    };
    for (const Case c : {Case{false, 32, "миль/ч"}, Case{true, 59.264, "км/ч"}}) {
        SCOPED_TRACE(c.unit);
        for (const bool withStops : {false, true}) {
            Report1Request q = request();
            q.object.id_obj = 14;
            q.speedInKmh = c.kmh;
            q.avgSpeedWithStops = withStops;
            const Report1 r = build(q);
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            const SpeedLine t = speedLine(r.lines, top);
            const SpeedLine a = speedLine(r.lines, average);
            EXPECT_EQ(t.unit, QString::fromUtf8(c.unit)) << r.lines.join(u'\n').toStdString();
            EXPECT_EQ(a.unit, t.unit);
            EXPECT_NEAR(t.value, c.speed, 0.01);
            // The hour's minutes and seconds as the summary counts them
            // and the two-decimal cut leave a few hundredths between them.
            EXPECT_NEAR(a.value, t.value, 0.05) << r.lines.join(u'\n').toStdString();
        }
    }

    // The same through the report page: its header box shows the lines.
    steady = true;
    ReportsPanel panel;
    MovementReportPage page(panel, *this);
    const double day = EncodeDate(2024, 3, 1);
    panel.setPeriod(MovementReportPage::kTag, {day, 0, day, EncodeTime(23, 59, 59, 0)});
    page.btRep1->click();
    ASSERT_TRUE(page.waitIdle());
    const QStringList shown = panel.pageOfPeriodTag(MovementReportPage::kTag)->header->toPlainText().split(u'\n');
    const SpeedLine t = speedLine(shown, top);
    const SpeedLine a = speedLine(shown, average);
    EXPECT_EQ(t.unit, QStringLiteral("км/ч"));
    EXPECT_EQ(a.unit, t.unit);
    EXPECT_NEAR(a.value, t.value, 0.05) << shown.join(u'\n').toStdString();
}

TEST_F(Report1Test, OnlyStoredPositionCodesMakeThePositions)
{
    insertSteadyHour();
    // Far off and fast, but not positions: a code whose low byte is a
    // position's, and no code at all.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite, lon, lat, online, "
                        "starter, contr) VALUES (14, '2024-03-01', '10:30:30', 200, 511, 9, 20.0, 10.0, 1, 0, '-'), "
                        "(14, '2024-03-01', '10:31:30', 200, NULL, 9, 20.0, 10.0, 1, 0, '-')"));
    Report1Request q = request();
    q.object.id_obj = 14;
    const Report1 r = build(q);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_NEAR(speedLine(r.lines, QStringLiteral("Максимальная скорость движения:")).value, 32, 0.01)
        << r.lines.join(u'\n').toStdString();
}

TEST_F(Report1Test, ACounterReadingRepeatedAtTheSameMomentCountsOnce)
{
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES "
                        "(12, '2024-03-01', '10:30:00', 50, 5, 1),"
                        "(12, '2024-03-01', '10:30:00', 50, 5, 1),"   // the same reading again
                        "(12, '2024-03-01', '10:40:00', 50, 5, 1),"   // the same value later: counted
                        "(12, '2024-03-01', '10:45:00', 0, 5, 1)"));  // zero: not a reading
    Report1Request q = request();
    q.selFuelCoef = 2;
    q.reportFuelByLevel = true;
    const Report1 r = build(q);
    ASSERT_TRUE(r.ok());
    // (50 + 50) x 0.1 x 2 = 20 litres; no work and idle lines.
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Общий расход топлива:20литров")));
    for (const QString& l : r.lines) {
        EXPECT_FALSE(l.startsWith(QStringLiteral("Расход топлива на")));
        EXPECT_FALSE(l.startsWith(QStringLiteral("Абсолютный")));
    }
    EXPECT_EQ(r.totalFuelUsed, 20);
}

TEST_F(Report1Test, TheLevelLinesWithALevelSensorAndNoCounter)
{
    QString rows;
    for (int i = 0; i < 8; ++i)
        rows += QStringLiteral("%1(12, '2024-03-01', '11:%2:00', 500, 4, 1)")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i * 2, 2, 10, QLatin1Char('0'));
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES ") + rows);
    Report1Request q = request();
    EXPECT_FALSE(build(q).figures.levelLinesShown);  // reportFuelByLevel off
    q.reportFuelByLevel = true;
    const Report1 r = build(q);
    ASSERT_TRUE(r.ok());
    const QStringList tail = r.lines.mid(r.lines.size() - 5);
    EXPECT_EQ(tail, (QStringList{QStringLiteral("Абсолютный расход по датчику уровня топлива:0литров (с учетом сливов)"),
                                 QStringLiteral("Абсолютный расход по датчику уровня топлива:0литров (без учета сливов)"),
                                 QStringLiteral("Уровень топлива на начало периода, л:50"),
                                 QStringLiteral("Уровень топлива на конец периода, л:50"), QString()}));
    ASSERT_TRUE(r.sensorFuelUsed);
    EXPECT_EQ(*r.sensorFuelUsed, 0);
}

TEST_F(Report1Test, NoMovementLeavesOutTheAverageAndAnEmptyPeriodGivesTheHeader)
{
    Report1Request q = request();
    const double day = EncodeDate(2024, 3, 1);
    // Only the standing positions after 10:06.
    q.period = {day, EncodeTime(10, 6, 0, 0), day, EncodeTime(10, 30, 0, 0)};
    const Report1 standing = build(q);
    ASSERT_TRUE(standing.ok());
    for (const QString& l : standing.lines)
        EXPECT_FALSE(l.startsWith(QStringLiteral("Средняя скорость"))) << l.toStdString();
    EXPECT_TRUE(standing.lines.contains(QStringLiteral("Пробег:0км")));

    // A day without messages: the header with the period asked for, no table.
    q.period = {day + 5, 0, day + 5, EncodeTime(12, 0, 0, 0)};
    const Report1 empty = build(q);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.empty);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.lines.value(0), QStringLiteral("Период:06-03-2024 - 06-03-2024 12:00:00"));
    EXPECT_EQ(empty.lines.value(2), QStringLiteral("Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС"));
    EXPECT_TRUE(empty.chart.points.isEmpty());
}

TEST_F(Report1Test, ThePageBuildsTheGridAndFillsTheChart)
{
    ReportsPanel panel;
    MovementReportPage page(panel, *this);
    const double day = EncodeDate(2024, 3, 1);
    panel.setPeriod(MovementReportPage::kTag, {day, 0, day, EncodeTime(23, 59, 59, 0)});
    page.btRep1->click();
    EXPECT_FALSE(page.btRep1->isEnabled());
    ASSERT_TRUE(page.waitIdle());
    EXPECT_TRUE(page.btRep1->isEnabled());
    const ReportsPanel::Page& p = *panel.pageOfPeriodTag(MovementReportPage::kTag);
    EXPECT_TRUE(p.processing->isHidden());
    ASSERT_EQ(p.grid->rowCount(), int(page.rep1Rows().size()));
    EXPECT_EQ(p.grid->cellText(0, 0), QStringLiteral("Начало смены"));
    EXPECT_TRUE(p.header->toPlainText().contains(QStringLiteral("Пробег:")));
    EXPECT_EQ(panel.reportHeaderLines, page.report().lines);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_FALSE(charts[0].points.isEmpty());
    // Two control points passed: the trips' choices.
    EXPECT_TRUE(page.btRaceContr->isEnabled());
    EXPECT_EQ(page.cbControl1->currentText(), QStringLiteral("Гараж"));
    EXPECT_EQ(page.cbControl2->currentText(), QStringLiteral("Склад"));
    // The trips between them, once per build.
    page.btRaceContr->click();
    EXPECT_FALSE(page.btRaceContr->isEnabled());
    EXPECT_FALSE(page.cbControl1->isEnabled());
    EXPECT_TRUE(p.header->toPlainText().contains(QStringLiteral("Всего рейсов:1")));
    EXPECT_FALSE(panel.reportHeaderLines.contains(QStringLiteral("Всего рейсов:1")));
    // The print with the row colours: the shift start green.
    const TextReport print = panel.printReport(MovementReportPage::kExportTag);
    bool green = false;
    for (const RichLine& l : print.lines)
        green |= l.background == QColor(0, 255, 0);
    EXPECT_TRUE(green);
    // A click on a row's place moves the map; the state column does not.
    page.sgRep1ClickCell(1, 0);
    EXPECT_TRUE(places.empty());
    page.sgRep1ClickCell(1, 1);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_DOUBLE_EQ(places[0].first, 37.0);

    // A failing query: one line, the button and the panel back, the
    // previous report still shown.
    const int rows = p.grid->rowCount();
    failingQuery = true;
    page.btRep1->click();
    ASSERT_TRUE(page.waitIdle());
    EXPECT_TRUE(page.btRep1->isEnabled());
    EXPECT_TRUE(p.processing->isHidden());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(p.grid->rowCount(), rows);
    EXPECT_EQ(charts.size(), 1u);
}

TEST_F(Report1Test, TheOptionBoxesRules)
{
    ReportsPanel panel;
    MovementReportPage page(panel, *this);
    EXPECT_FALSE(page.chBlock->isEnabled());
    page.chRun->click();  // off
    EXPECT_FALSE(page.chRunControl->isEnabled());
    EXPECT_FALSE(page.chRunControl->isChecked());
    EXPECT_FALSE(page.chBlock->isEnabled());
    EXPECT_FALSE(page.chBlock->isChecked());
    page.chRun->click();  // on again: chRunControl stays unticked, so blocks may be asked for
    EXPECT_TRUE(page.chRunControl->isEnabled());
    EXPECT_TRUE(page.chBlock->isEnabled());
    page.chBlock->click();
    EXPECT_FALSE(page.chRunControl->isEnabled());
    page.chBlock->click();
    page.chRunControl->click();  // on: blocks disabled and unticked
    EXPECT_FALSE(page.chBlock->isEnabled());
    EXPECT_FALSE(page.chBlock->isChecked());

    page.chPointsRep1->click();  // off
    EXPECT_FALSE(page.chColorRep1->isEnabled());
    EXPECT_FALSE(page.chColorRep1->isChecked());
    page.chPointsRep1->click();
    EXPECT_TRUE(page.chColorRep1->isEnabled());
    EXPECT_FALSE(page.chColorRep1->isChecked());
}

// The engine run time from the ignition events among eleven positions a
// minute apart (10:00 to 10:10, ignition not off): each "off" with the "on"
// before it, an "on" with no "off" after it up to the newest position, an
// "off" with no "on" before it from the oldest position.
TEST(Report1Engine, TheIgnitionEventsMakeTheRunTime)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, quint8>> events;  // minute after 10:00, code
        double minutes;
    };
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"on then off", {{2, kCodeIgnitionOn}, {5, kCodeIgnitionOff}}, 3},
        {"on to the newest position", {{4, kCodeIgnitionOn}}, 6},
        {"off from the oldest position", {{4, kCodeIgnitionOff}}, 4},
        {"off, on, off", {{3, kCodeIgnitionOff}, {6, kCodeIgnitionOn}, {8, kCodeIgnitionOff}}, 5},
        {"on, off, on", {{1, kCodeIgnitionOn}, {3, kCodeIgnitionOff}, {7, kCodeIgnitionOn}}, 5},
    };
    const double day = EncodeDate(2024, 3, 1);
    const auto at = [day](int minute) { return day + EncodeTime(10, minute, 0, 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report1Request r;
        r.object.id_obj = 12;
        r.period = {day, 0, day, EncodeTime(23, 59, 59, 0)};
        r.rule = {0, false, 0};
        r.filter.gpsFilterOn = false;
        r.filter.nowStored = day + 30;
        r.stops.nowLocal = day + 1;
        r.engineHoursByIgnition = true;
        Report1Data data;
        for (int m = 10; m >= 0; --m) {
            TrackPoint p;
            p.id_obj = 12;
            p.t = at(m);
            p.message = kCodePosition;
            p.speed = 30;
            p.satellite = 9;
            p.online = 1;
            p.lat = 55.0;
            p.lon = 37.0 + 0.01 * m;
            data.positions.push_back(p);
        }
        data.others = data.positions.emptyLike();
        for (auto it = c.events.rbegin(); it != c.events.rend(); ++it) {
            TrackPoint p;
            p.id_obj = 12;
            p.t = at(it->first) + EncodeTime(0, 0, 30, 0);
            p.message = it->second;
            p.online = 1;
            data.others.push_back(p);
        }
        const Report1 out = computeReport1(std::move(data), r);
        ASSERT_TRUE(out.ok());
        // The events lie half a minute after their minute, so each open end
        // against a position is half a minute shorter or longer.
        double want = c.minutes;
        if (!c.events.empty() && c.events.front().second == kCodeIgnitionOff)
            want += 0.5;
        if (!c.events.empty() && c.events.back().second == kCodeIgnitionOn)
            want -= 0.5;
        EXPECT_NEAR(out.figures.engine * 1440, want, 1e-6);
    }
}

}  // namespace
}  // namespace corvane::test
