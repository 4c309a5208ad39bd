// The fuel-level and input-4 charts: the level axis, the spike smoothing
// and averaging passes, the summed tanks, the points by number or time, the
// input-4 values, and the windows with clicks on the points of every line
// (run again under Xvfb), the saved picture and the page navigator.
#include "analysis/fuel_chart.h"
#include "analysis/windows/chart_view.h"
#include "analysis/windows/tfmfueldiagram.h"
#include "analysis/windows/tfmin4.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "tests/support/virtual_display.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QLineSeries>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QMouseEvent>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace corvane::test {
namespace CORVANE_TU {

// Readings stand one minute apart from 10:00 local time on 1 March 2024, so the reading at index 2
// is labelled 10:02:00. The second tank's number is stored whatever "second" says; that argument
// sets only the hasTank2 mark.
std::vector<FuelReading> readingsOf(std::initializer_list<std::pair<int, int>> tanks, bool second = false)
{
    std::vector<FuelReading> out;
    double t = EncodeDate(2024, 3, 1) + 10.0 / 24;
    for (const auto& [t1, t2] : tanks) {
        FuelReading r;
        r.local = t;
        // Times are days, so 0.125 puts the stored time three hours before the local one.
        r.stored = t - 0.125;
        r.tank1 = t1;
        r.tank2 = t2;
        r.hasTank2 = second;
        r.hasVoltage = true;
        r.voltage = 12.5;
        out.push_back(r);
        t += 1.0 / 1440;
    }
    return out;
}

// Drops x and label so that a whole line can be compared with one list of numbers.
std::vector<double> ys(const std::vector<ChartPoint>& points)
{
    std::vector<double> out;
    for (const ChartPoint& p : points)
        out.push_back(p.y);
    return out;
}

// The axis is the capacity plus 15 percent of it, rounded. The first two cases are both exact
// halves and go to the even number: 7.5 gives 8 and 4.5 gives 4. Summed tanks give 60 + 40 = 100,
// then 15 more.
TEST(FuelChart, LevelAxis)
{
    EXPECT_EQ(fuelAxisMax(50, 0, false, false), 58);   // 50 + Round(7.5)
    EXPECT_EQ(fuelAxisMax(30, 0, false, false), 34);   // 30 + Round(4.5)
    EXPECT_EQ(fuelAxisMax(60, 40, true, false), 69);   // the larger
    EXPECT_EQ(fuelAxisMax(60, 40, true, true), 115);   // summed
    EXPECT_EQ(fuelAxisMax(60, 40, false, true), 69);   // one tank: the summed switch means nothing
}

TEST(FuelChart, SpikesAndAveraging)
{
    std::vector<qint32> w{100, 40, 100, 100, 100};
    // The 40 stands alone between equal levels and differs from them by far more than the limit of
    // 5, so it takes its neighbours' level.
    smoothFuelSpikes(w, 5);
    EXPECT_EQ(w, (std::vector<qint32>{100, 100, 100, 100, 100}));
    w = {100, 40, 100, 100};  // fewer than five: left alone
    smoothFuelSpikes(w, 5);
    EXPECT_EQ(w[1], 40);
    w = {10, 20, 30};
    // With width two the means of a level and the next are 15, 25 and, at the end where no next
    // one is left, 30. The first place then takes the second's value, which turns 15 into 25.
    averageFuelLevels(w, 1, 2);
    EXPECT_EQ(w, (std::vector<qint32>{25, 25, 30}));
    w = {10, 20, 30};
    // The second pass works on 25, 25, 30, the result of the first. Its means are 25, 27.5 and 30,
    // stored one place further on, so the last place gets 27.5, rounded to 28.
    averageFuelLevels(w, 2, 2);
    EXPECT_EQ(w, (std::vector<qint32>{25, 25, 28}));
    w = {10, 20, 30, 40};
    averageFuelLevels(w, 1, 3);  // odd pass: the means shifted one on
    EXPECT_EQ(w, (std::vector<qint32>{20, 20, 30, 35}));
    w = {10, 20, 30, 40};
    // The second pass starts from 20, 20, 30, 35. The means of up to three levels are 23.3, 28.3,
    // 32.5 and 35; the first place takes the second's value, and the half in 32.5 goes to the even
    // 32.
    averageFuelLevels(w, 2, 3);
    EXPECT_EQ(w, (std::vector<qint32>{28, 28, 32, 35}));
}

TEST(FuelChart, SeriesByNumberOrTimeAndSummedTanks)
{
    FuelChartOptions o;
    o.twoTanks = true;
    o.capacity1 = 60;
    o.capacity2 = 40;
    // The lone 40 in the first tank is a spike to be smoothed away. The levels may exceed the
    // capacities of 60 and 40, because the axis is worked out from the capacities and not from the
    // levels.
    const std::vector<FuelReading> r = readingsOf({{100, 20}, {40, 20}, {100, 20}, {100, 20}, {100, 20}}, true);
    FuelChart c = buildFuelChart(r, o);
    EXPECT_EQ(ys(c.level1), (std::vector<double>{100, 100, 100, 100, 100}));
    EXPECT_EQ(ys(c.level2), (std::vector<double>{20, 20, 20, 20, 20}));
    EXPECT_EQ(ys(c.voltage), (std::vector<double>{12.5, 12.5, 12.5, 12.5, 12.5}));
    EXPECT_TRUE(c.series1Active);
    EXPECT_EQ(c.axisMax, 69);
    EXPECT_EQ(c.xMax, 5);
    for (size_t k = 0; k < c.level1.size(); ++k) {
        // By number, x counts from 1 and not from 0, which is why xMax equals the number of
        // readings.
        EXPECT_EQ(c.level1[k].x, double(k + 1));
        // Every line's points carry the time label.
        EXPECT_EQ(c.level2[k].label, c.level1[k].label);
        EXPECT_EQ(c.voltage[k].label, c.level1[k].label);
    }
    EXPECT_EQ(c.level1[0].label, QStringLiteral("01-03-2024 10:00:00"));

    // The options are kept from the first build, so only the summing and the voltage line change.
    // The sums are 120, 60, 120, 120, 120 before smoothing.
    o.summed = true;
    o.voltage = false;
    c = buildFuelChart(r, o);
    EXPECT_EQ(ys(c.level1), (std::vector<double>{120, 120, 120, 120, 120}));  // 60 smoothed
    EXPECT_TRUE(c.level2.empty());
    EXPECT_TRUE(c.voltage.empty());
    EXPECT_FALSE(c.series1Active);
    EXPECT_EQ(c.axisMax, 115);

    // Fresh options drop the two tanks and the summing set above, which would otherwise still
    // shape this chart.
    o = FuelChartOptions();
    o.byTime = true;
    c = buildFuelChart(readingsOf({{10, 0}, {20, 0}}), o);
    // Both sets of readings start at the same moment, so r[1] gives the time of this set's second
    // reading too.
    EXPECT_DOUBLE_EQ(c.level1[1].x, r[1].local);
    EXPECT_TRUE(c.level2.empty());  // one tank
}

TEST(FuelChart, InputFourFromCodeSevenPoints)
{
    TrackPoints points;
    const double t = EncodeDate(2024, 3, 1) + 0.5;
    auto add = [&](int message, qint64 speed, double at) {
        TrackPoint p;
        p.message = quint8(message);
        p.speed = speed;
        p.satellite = 0x3890;
        p.t = at;
        points.push_back(p);
    };
    // The charted value is the low 16 bits of the speed: 65536 + 9029 is stored and 9029 is
    // expected. The point with message 255 between the two must be left out and must not use up a
    // number.
    add(7, (qint64(1) << 16) | 9029, t + 0.002);  // newest first
    add(255, 40, t + 0.001);
    add(7, 500, t);
    const TimeRule rule{-0.125, false, 0};
    In4Chart c = buildIn4Chart(points, rule, false, true);
    EXPECT_EQ(ys(c.values), (std::vector<double>{9029, 500}));
    // By number the order of the points is kept, so the newest value gets number 1.
    EXPECT_EQ(c.values[0].x, 1);
    EXPECT_EQ(c.values[1].x, 2);
    EXPECT_EQ(ys(c.voltage), (std::vector<double>{0.99, 0.99}));
    EXPECT_EQ(c.xMax, 2);
    EXPECT_EQ(in4PointText(c.values[0]), c.values[0].label + QStringLiteral(" - 9029у.е."));
    // By time: ascending x.
    c = buildIn4Chart(points, rule, true, false);
    EXPECT_EQ(ys(c.values), (std::vector<double>{500, 9029}));
    EXPECT_TRUE(c.voltage.empty());
    points.clear();
    EXPECT_TRUE(buildIn4Chart(points, rule, false, true).values.empty());
}

// The windows with a recording host.
struct Host : ChartsHost {
    qint32 id = 12;
    bool two = true;
    // Handed out by reference, so a test can change the points and have the window read them
    // again.
    TrackPoints points;
    QString picturePath;
    std::vector<std::pair<double, double>> places;
    QStringList messages;
    qint32 chartObjectId() override { return id; }
    bool chartTwoTanks() override { return two; }
    qint32 chartCapacity1() override { return 60; }
    qint32 chartCapacity2() override { return 40; }
    qint32 chartFuelJump() override { return 5; }
    const TrackPoints& chartTrackPoints() override { return points; }
    TimeRule chartTimeRule() override { return {}; }
    ConnectionParams chartConnection() override { return {}; }
    DataSource chartDataSource() override { return DataSource::RemoteMySql; }
    void chartShowPlace(double lon, double lat) override { places.push_back({lon, lat}); }
    QString choosePictureFile() override { return picturePath; }
    void printPicture(const QImage&) override {}
    void chartMessage(const QString& text) override { messages << text; }
};

// Clicks on a point of a series as the user would.
void clickPoint(SensorChartView& chart, int series, const QPointF& value)
{
    QLineSeries* s = chart.series(series);
    // The series is passed because the mapping follows the axes attached to that series, and
    // voltage and litres may be drawn on different scales.
    const QPointF scene = chart.chart()->mapToPosition(value, s);
    // The position becomes a whole pixel here, so the click may miss the exact value by a fraction
    // of a pixel and the chart has to accept a near hit.
    const QPoint at = chart.view->mapFromScene(scene);
    // A graphics view receives its mouse events through the viewport, so both events are sent
    // there.
    QWidget* vp = chart.view->viewport();
    const QPointF global = vp->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    // The last button argument is the state after the event: the left button for the press, none
    // for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

// Shows a window and lets it lay out.
void showAndSettle(QWidget& w)
{
    w.show();
    QElapsedTimer t;
    t.start();
    // Runs for the full 300 ms even when nothing is pending. The plot area must have its final
    // size before a value is mapped to a pixel.
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(FuelChartWindow, ThreeLinesAndClicksOnEach)
{
    Host host;
    TfmFuelDiagram w;
    w.setHost(&host);
    // No report: an empty chart.
    w.resize(1000, 640);
    showAndSettle(w);
    EXPECT_TRUE(w.data().level1.empty());

    // The chart's data set straight from readings as report 4 would give.
    FuelChartOptions o;
    o.twoTanks = true;
    o.capacity1 = 60;
    o.capacity2 = 40;
    const FuelChart c = buildFuelChart(readingsOf({{50, 20}, {52, 21}, {54, 22}, {56, 23}, {58, 24}}, true), o);
    // The order of the lines fixes the series numbers used below: 0 and 1 are the tanks, 2 is the
    // voltage.
    w.Chart1->setData({c.level1, c.level2, c.voltage}, c.axisMax, QStringLiteral("Уровень (литры)"), c.xMax, false);
    QCoreApplication::processEvents();
    int visible = 0;
    for (int i = 0; i < 3; ++i)
        visible += w.Chart1->series(i)->isVisible() && w.Chart1->series(i)->count() == 5;
    EXPECT_EQ(visible, 3);
    const std::vector<std::vector<ChartPoint>> lines{c.level1, c.level2, c.voltage};
    const char* shown[] = {"54", "22", "12"};  // 12.5 V rounds to the even 12
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Emptied before each click, so a click that hits nothing cannot pass on the text of the
        // one before.
        w.edFuel->clear();
        const ChartPoint& p = lines[size_t(i)][2];
        clickPoint(*w.Chart1, i, QPointF(p.x, p.y));
        EXPECT_EQ(w.edFuel->text(), QStringLiteral("01-03-2024 10:02:00- В баке") + QLatin1String(shown[i])
                                        + QStringLiteral("литров"));
    }
    // Paging: two points a page.
    w.Chart1->setPointsPerPage(2);
    // Five points at two a page make three pages, the last with a single point.
    EXPECT_EQ(w.Chart1->pageCount(), 3);
    EXPECT_EQ(w.Chart1->navigator->text(), QStringLiteral("Страница 1 из 3"));
    w.Chart1->btNext->click();
    EXPECT_EQ(w.Chart1->navigator->text(), QStringLiteral("Страница 2 из 3"));
    // The picture: saved, read back, kept for a person.
    host.picturePath = QCoreApplication::applicationDirPath() + QStringLiteral("/fuel_chart.png");
    ASSERT_TRUE(w.savepic());
    EXPECT_FALSE(QImage(host.picturePath).isNull());
    std::cout << "fuel chart picture: " << host.picturePath.toStdString() << std::endl;
    host.picturePath = QStringLiteral("/nonexistent/folder/chart.bmp");
    EXPECT_FALSE(w.savepic());
    // One message in all: the successful save said nothing and the failed one was told once.
    EXPECT_EQ(host.messages.size(), 1);

}

TEST(FuelChartWindow, InputFourWindowClick)
{
    Host host;
    TrackPoint p;
    p.message = 7;
    p.speed = (qint64(1) << 16) | 9029;
    p.t = EncodeDate(2024, 3, 1) + 0.5;
    host.points.push_back(p);
    p.speed = 100;
    p.t -= 0.01;
    host.points.push_back(p);
    TfmIn4 w;
    w.setHost(&host);
    w.resize(1000, 600);
    showAndSettle(w);
    ASSERT_EQ(w.data().values.size(), 2u);
    clickPoint(*w.Chart1, 0, QPointF(1, 9029));
    EXPECT_EQ(w.edSpeed->text(), w.data().values[0].label + QStringLiteral(" - 9029у.е."));
    // Clearing the host's points changes nothing on the chart until refresh_diag reads them again.
    host.points.clear();
    w.refresh_diag();
    EXPECT_TRUE(w.data().values.empty());
    EXPECT_EQ(w.Chart1->series(0)->count(), 0);
}

TEST(FuelChartWindow, ToolBarHintsFollowTheLanguage)
{
    QTemporaryDir dir;
    Language& lang = Language::instance();
    lang.start(dir.path());
    // Both windows are built before the language changes, so the test shows that living windows
    // get new hints and not just new ones.
    TfmFuelDiagram fuel;
    TfmIn4 in4;
    EXPECT_EQ(fuel.btSave->toolTip(), QStringLiteral("Сохранение диаграммы в файл"));
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    EXPECT_EQ(fuel.btSave->toolTip(), QStringLiteral("Save chart to a file"));
    EXPECT_EQ(fuel.btPrint->toolTip(), QStringLiteral("Print chart"));
    EXPECT_EQ(in4.btPrint->toolTip(), QStringLiteral("Print chart"));
    // The language object is shared by the whole process, so it is set back for the tests that
    // follow; this also checks the way back.
    lang.setlanguage(0);
    lang.refresh_sgs();
    EXPECT_EQ(fuel.btPrint->toolTip(), QStringLiteral("Печать диаграммы"));
}

// The same window tests on a real X display.
TEST(FuelChartWindow, UnderXvfb)
{
    // The tests are named by hand, joined by a colon as the test filter wants. A window test that
    // is renamed or added has to be changed here too. This test must stay out of the list, or it
    // would start itself again.
    test::runAgainUnderXvfb(QStringLiteral("FuelChartWindow.ThreeLinesAndClicksOnEach:FuelChartWindow.InputFourWindowClick"), 2, 120000);
}

}  // namespace
}  // namespace corvane::test
