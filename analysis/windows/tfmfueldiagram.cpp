/*
 * Draws a report's fuel readings as two tank levels and a voltage line, with controls for
 * smoothing, paging and labels. refresh_diag() gathers the controls and the host's object data
 * into options, builds data_ from the readings and hands it to the chart. Clicking a point shows
 * its text at once and starts a position lookup, whose later answer moves the host's map. The host
 * must be set and have an object before a chart can be built or a place looked up.
 */
#include "analysis/windows/tfmfueldiagram.h"

#include "shell/windows/named_widget.h"

#include "analysis/windows/chart_view.h"
#include "analysis/windows/report4_page.h"
#include "platform/worker_call.h"
#include "shell/language.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The range goes first because setValue clamps to the range in force: with Qt's default maximum of
// 99, a start value of 150 would be cut to 99.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

}  // namespace

TfmFuelDiagram::TfmFuelDiagram(QWidget* parent)
    : SensorChartDialog(QStringLiteral("fmFuelDiagram"), QStringLiteral("Диаграмма уровня топлива"), QSize(960, 620),
                        parent)
{
    auto* column = new QVBoxLayout(this);
    addToolBar(column);

    // The order of these three names must match the order of the series passed to setData(): first
    // tank, second tank, voltage.
    Chart1 = new SensorChartView(QStringLiteral("Диаграмма уровня топлива"),
                                 {QStringLiteral("Уровень в баке #1"), QStringLiteral("Уровень в баке #2"),
                                  QStringLiteral("Бортовое напряжение")},
                                 this);
    column->addWidget(Chart1, 1);

    auto* controls = new QGridLayout;
    spApp = spin(this, "spApp", 0, 2000, 0);
    spPoints = spin(this, "spPoints", 2, 200, 2);
    colpag = spin(this, "colpag", 0, 1000, 0);
    controls->addWidget(named(new QLabel(QStringLiteral("К-во проходов:"), this), "lbApp"), 0, 0);
    controls->addWidget(spApp, 0, 1);
    controls->addWidget(named(new QLabel(QStringLiteral("К-во точек усреднения:"), this), "lbPoints"), 1, 0);
    controls->addWidget(spPoints, 1, 1);
    controls->addWidget(named(new QLabel(QStringLiteral("Количество точек на странице:"), this), "lbColpag"), 2, 0);
    controls->addWidget(colpag, 2, 1);
    chTime = named(new QCheckBox(QStringLiteral("Масштабировать график по времени"), this), "chTime");
    chData = named(new QCheckBox(QStringLiteral("Подписи данных"), this), "chData");
    chPlus = named(new QCheckBox(QStringLiteral("Совмещенный график по 2 топливным бакам"), this), "chPlus");
    chUb = named(new QCheckBox(QStringLiteral("Показать диаграмму бортового напряжения"), this), "chUb");
    chUb->setChecked(true);
    // Stays disabled until refresh_diag() finds that the object has two tanks.
    chPlus->setEnabled(false);
    controls->addWidget(chTime, 0, 2);
    controls->addWidget(chData, 1, 2);
    controls->addWidget(chPlus, 2, 2);
    controls->addWidget(chUb, 3, 2);
    edFuel = named(new QLineEdit(this), "edFuel");
    edFuel->setReadOnly(true);
    controls->addWidget(edFuel, 3, 0, 1, 2);
    AdvGlowButton2 = named(new QPushButton(QStringLiteral("Строить"), this), "AdvGlowButton2");
    AdvGlowButton1 = named(new QPushButton(QStringLiteral("Закрыть"), this), "AdvGlowButton1");
    controls->addWidget(AdvGlowButton2, 0, 3);
    controls->addWidget(AdvGlowButton1, 3, 3);
    controls->setColumnStretch(2, 1);
    column->addLayout(controls);

    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { refresh_diag(); });
    connect(chTime, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    connect(chUb, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    connect(chPlus, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    // Labels are switched on the existing chart, with no rebuild of the data.
    connect(chData, &QCheckBox::clicked, this, [this](bool on) { Chart1->setMarks(on); });
    // valueChanged also fires when code calls setValue(), unlike clicked after setChecked().
    // Connecting after the start values are set keeps construction from triggering a rebuild.
    connect(colpag, &QSpinBox::valueChanged, this, [this] { colpagChange(); });
    connect(spApp, &QSpinBox::valueChanged, this, [this] { colpagChange(); });
    connect(spPoints, &QSpinBox::valueChanged, this, [this] { colpagChange(); });
    connect(&lookup_, &PositionLookup::answered, this, [this](quint64 ticket, bool found, double lon, double lat) {
        // Only the place of the last click; not after the window closed,
        // nor while the program ends.
        if (placeWait_.take(ticket) && found && host_ && isVisible())
            host_->chartShowPlace(lon, lat);
    });
    connectCommon();
}

// Needs no host or object, so it also works when nothing is selected. data_ is reset along with
// the chart, so data() does not go on returning the old readings.
void TfmFuelDiagram::clearSeries()
{
    data_ = FuelChart();
    Chart1->setData({{}, {}, {}}, 0, restr(1026), 0, chTime->isChecked());
    Chart1->setTitleLines(report_ && !report_->chartTitle().isEmpty() ? report_->chartTitle()
                                                                     : QStringList{restr(580)});
}

void TfmFuelDiagram::refresh_diag()
{
    // An object id of 0 counts as no object; the chart then keeps what it already shows.
    if (!host_ || host_->chartObjectId() == 0)
        return;
    FuelChartOptions o;
    o.twoTanks = host_->chartTwoTanks();
    // A tick left from a two-tank object is ignored for a one-tank object, where the box is
    // disabled but may still be checked.
    o.summed = chPlus->isChecked() && o.twoTanks;
    o.byTime = chTime->isChecked();
    o.voltage = chUb->isChecked();
    o.jump = host_->chartFuelJump();
    o.passes = spApp->value();
    o.points = spPoints->value();
    o.capacity1 = host_->chartCapacity1();
    o.capacity2 = host_->chartCapacity2();
    chPlus->setEnabled(o.twoTanks);
    // Stands in for the readings when no report is set, so the build runs on an empty list instead
    // of a null pointer.
    static const std::vector<FuelReading> none;
    data_ = buildFuelChart(report_ ? report_->readings() : none, o);
    Chart1->setData({data_.level1, data_.level2, data_.voltage}, data_.axisMax, restr(1026), data_.xMax, o.byTime);
    // The report's own title is used when it has one; without a report, or with an empty title, a
    // single standard line takes its place.
    Chart1->setTitleLines(report_ && !report_->chartTitle().isEmpty() ? report_->chartTitle()
                                                                     : QStringList{restr(580)});
    // Labels and page size are passed again after each rebuild, so the chart follows the controls
    // as they stand now.
    Chart1->setMarks(chData->isChecked());
    Chart1->setPointsPerPage(colpag->value());
}

// Shared by three spin boxes. With colpag at 0 any change rebuilds the chart; otherwise just the
// page size is passed on. For example, with colpag at 50, moving spApp from 0 to 3 sends 50 again
// and leaves data_ as it was, and the 3 passes are used at the next refresh_diag().
void TfmFuelDiagram::colpagChange()
{
    if (colpag->value() == 0)
        refresh_diag();
    else
        Chart1->setPointsPerPage(colpag->value());
}

void TfmFuelDiagram::Chart1ClickSeries(int, const ChartPoint& point)
{
    // Set before the host check, so the point's text appears even when no position can be looked
    // up. The series number is not used: points of all lines are handled alike.
    edFuel->setText(fuelPointText(point));
    if (!host_ || host_->chartObjectId() == 0)
        return;
    // The position at the point's moment, else the last one before it.
    placeWait_.await(
        lookup_.find(host_->chartConnection(), host_->chartDataSource(), host_->chartObjectId(), point.stored));
}

}  // namespace corvane
