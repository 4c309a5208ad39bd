/*
 * Turns the option boxes and the host's settings into a request for the movement report, has it
 * built in the background and shows the result. refresh_report1 locks the controls and starts the
 * run, finished() unlocks them and stores the report, and fill() puts its text, rows and control
 * points on screen. The stored report is shared by the cell painter, the row clicks, the trip
 * count and the print and sheet output, so grid rows and report rows must stay in the same order.
 * The panel must already hold the page of kTag.
 */
#include "analysis/windows/report1_page.h"

#include "shell/windows/tool_buttons.h"

#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "shell/grid_sizing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "analysis/report1_trips.h"

#include <memory>

namespace corvane {

namespace {

QCheckBox* box(QWidget* parent, const char* name, const QString& caption, bool on)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(on);
    return b;
}

}  // namespace

// sgRep1DrawCell: a cell of a table row on its state's colour (the current
// cell silver), its text in black from its top-left corner; the state
// column keeps the grid's own painting.
class Rep1CellPainter : public QStyledItemDelegate {
public:
    Rep1CellPainter(const MovementReportPage& page, QObject* parent) : QStyledItemDelegate(parent), page_(page) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& rows = page_.rep1Rows();
        // Rows beyond the report's own, such as those of an empty grid, have no state to take a
        // colour from and get the default painting.
        if (index.column() < 1 || index.row() >= int(rows.size())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The current cell is known only to the view, so without one in the option no cell is
        // drawn as current.
        const bool current = view && view->currentIndex() == index;
        // The model counts data rows from 0, while the colour function gets them counted from 1
        // with the title row as 0.
        const QColor fill = current ? report1TitleColour()
                                    : report1RowColour(rows[size_t(index.row())].state, index.row() + 1);
        painter->save();
        painter->fillRect(option.rect, fill);
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    const MovementReportPage& page_;
};

MovementReportPage::MovementReportPage(ReportsPanel& panel, Report1Host& host, QObject* parent)
    : QObject(parent), panel_(panel), host_(host)
{
    const ReportsPanel::Page& p = *panel.pageOfPeriodTag(kTag);
    QWidget* page = p.page;
    // Two rows, so that the panel beside the map can be narrow enough to
    // leave the map its room on a laptop's screen: the build buttons, stops
    // and movement points above, the trips between control points below.
    auto* options = new QGridLayout;
    btRep1 = textToolButton(page, "btRep1", QStringLiteral("Построить (обновить) отчет"));
    btTravel = textToolButton(page, "btTravel", QStringLiteral("Сформировать путевой лист"));
    auto* build = new QVBoxLayout;
    build->addWidget(btRep1);
    build->addWidget(btTravel);
    build->addStretch();
    options->addLayout(build, 0, 0);

    auto* stops = new QGroupBox(QStringLiteral("Стоянки и остановки:"), page);
    stops->setObjectName(QStringLiteral("gbStops"));
    auto* sl = new QVBoxLayout(stops);
    chStops = box(stops, "chStops", QStringLiteral("Отобразить остановки"), true);
    chP = box(stops, "chP", QStringLiteral("Отобразить стоянки"), true);
    chStopControl = box(stops, "chStopControl", QStringLiteral("Только контрольные"), false);
    sl->addWidget(chStops);
    sl->addWidget(chP);
    sl->addWidget(chStopControl);
    options->addWidget(stops, 0, 1);

    auto* run = new QGroupBox(QStringLiteral("Точки движения:"), page);
    run->setObjectName(QStringLiteral("gbRun"));
    auto* rl = new QVBoxLayout(run);
    chRun = box(run, "chRun", QStringLiteral("Отобразить точки движения"), true);
    chRunControl = box(run, "chRunControl", QStringLiteral("Только контрольные точки"), true);
    chBlock = box(run, "chBlock", QStringLiteral("Неконтрольные едиными блоками"), false);
    // Starts disabled because chRunControl starts checked, and the two exclude each other.
    chBlock->setEnabled(false);
    rl->addWidget(chRun);
    rl->addWidget(chRunControl);
    rl->addWidget(chBlock);
    options->addWidget(run, 0, 2);
    options->setColumnStretch(3, 1);

    auto* trips = new QGroupBox(page);
    auto* tl = new QGridLayout(trips);
    btRaceContr = textToolButton(trips, "btRaceContr",
                             QStringLiteral("Рассчитать количество рейсов по двум контрольным точкам"));
    cbControl1 = new QComboBox(trips);
    cbControl1->setObjectName(QStringLiteral("cbControl1"));
    cbControl2 = new QComboBox(trips);
    cbControl2->setObjectName(QStringLiteral("cbControl2"));
    chOnePoint = box(trips, "chOnePoint",
                     QStringLiteral("Учитывать рейсы только с одной определившейся контрольной точкой"), false);
    tl->addWidget(cbControl1, 0, 0);
    tl->addWidget(cbControl2, 0, 1);
    tl->addWidget(btRaceContr, 0, 2);
    tl->addWidget(chOnePoint, 1, 0, 1, 3);
    tl->setColumnStretch(0, 1);
    tl->setColumnStretch(1, 1);
    options->addWidget(trips, 1, 0, 1, 4);
    // The combo boxes have nothing to choose from until a report with two control points has been
    // built.
    enableTrips(false);

    auto* printBoxes = new QHBoxLayout;
    chPointsRep1 = box(page, "chPointsRep1", QStringLiteral("Отображать точки отчета"), true);
    chColorRep1 = box(page, "chColorRep1",
                      QStringLiteral("Использовать цветовое оформление отчета при выводе на печать"), true);
    printBoxes->addWidget(chPointsRep1);
    printBoxes->addWidget(chColorRep1);
    printBoxes->addStretch();

    if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
        // The options go in first; the grid's index is looked up afterwards, so it already counts
        // the row inserted here.
        column->insertLayout(1, options);
        // Above the grid (after the header box and the processing panel).
        column->insertLayout(column->indexOf(p.grid), printBoxes);
    }

    connect(btRep1, &QToolButton::clicked, this, [this] { refresh_report1(); });
    // The boxes are connected by clicked, which setChecked does not emit, so the rule methods can
    // change each other's boxes without calling one another in a loop.
    connect(chRun, &QCheckBox::clicked, this, [this] { chRunClick(); });
    for (QCheckBox* b : {chRunControl, chStopControl, chPointsRep1})
        connect(b, &QCheckBox::clicked, this, [this] { chRunControlClick(); });
    for (QCheckBox* b : {chBlock, chOnePoint})
        connect(b, &QCheckBox::clicked, this, [this] { chBlockClick(); });
    // The view reports data rows from 0, the handler expects the title row as 0, hence the added
    // 1.
    connect(p.grid, &ReportGridView::cellClicked, this, [this](int r, int c) { sgRep1ClickCell(r + 1, c); });
    connect(btRaceContr, &QToolButton::clicked, this, [this] { btRaceContrClick(); });
    connect(btTravel, &QToolButton::clicked, this, [this] {
        // Directly connected receivers run inside the emit, so the button stays disabled for as
        // long as they take, a modal window included.
        btTravel->setEnabled(false);
        emit travelRequested();
        btTravel->setEnabled(true);
    });
    // The view does not take ownership of a delegate, so the grid is also made its parent.
    p.grid->setItemDelegate(new Rep1CellPainter(*this, p.grid));
    panel.setPageOutput(kExportTag, this);
}

MovementReportPage::~MovementReportPage()
{
    // Undoes the registration made in the constructor, so the panel keeps no pointer to a
    // destroyed page.
    panel_.setPageOutput(kExportTag, nullptr);
}

void MovementReportPage::btRaceContrClick()
{
    // The trip lines are appended to what the header already shows, so a second click on the same
    // report would add them again; the controls therefore lock before anything is counted.
    enableTrips(false);
    const QString p1 = cbControl1->currentText();
    const QString p2 = cbControl2->currentText();
    const QStringList lines =
        report1TripLines(report1Trips(report_.rows, p1, p2, chOnePoint->isChecked(), rule_), p1, p2);
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    setHeaderLines(*p.header, headerLinesOf(*p.header) + lines);
}

Report1PrintOptions MovementReportPage::printOptions() const
{
    return {chPointsRep1->isChecked(), chColorRep1->isChecked()};
}

TextReport MovementReportPage::pagePrint(const QStringList& headerLines, const ReportGrid& grid) const
{
    // The caller passes the text and the grid, while the rows that go with them are taken from the
    // stored report.
    return report1Print(headerLines, grid, report_.rows, printOptions());
}

SheetBlock MovementReportPage::pageSheet(const QStringList& headerLines, const ReportGrid& grid) const
{
    return report1Sheet(headerLines, grid, report_.rows, printOptions());
}

// Turning the movement points off also unchecks the two boxes that refine them, so options()
// cannot pass on a refinement without its base. Turning them on again enables the boxes but does
// not bring the old check marks back.
void MovementReportPage::chRunClick()
{
    const bool on = chRun->isChecked();
    chRunControl->setEnabled(on);
    chBlock->setEnabled(on && !chRunControl->isChecked());
    if (!on) {
        chRunControl->setChecked(false);
        chBlock->setChecked(false);
    }
}

void MovementReportPage::chRunControlClick()
{
    // When chRunControl is disabled, either the movement points are off or chBlock is in force,
    // and chBlock must be left as it is.
    if (chRunControl->isEnabled()) {
        chBlock->setEnabled(!chRunControl->isChecked());
        if (!chBlock->isEnabled())
            chBlock->setChecked(false);
    }
    // Row colours in print make sense only with the report's points printed. Checking the points
    // again enables the colour box but leaves it unchecked.
    chColorRep1->setEnabled(chPointsRep1->isChecked());
    if (!chColorRep1->isEnabled())
        chColorRep1->setChecked(false);
}

void MovementReportPage::chBlockClick()
{
    // This handler also serves chOnePoint, whose click can come while chBlock is disabled; going
    // on then would enable chRunControl even with the movement points off.
    if (!chBlock->isEnabled())
        return;
    // The other half of the exclusion: checking chBlock disables and unchecks chRunControl, and
    // unchecking it makes chRunControl available again.
    chRunControl->setEnabled(!chBlock->isChecked());
    if (!chRunControl->isEnabled())
        chRunControl->setChecked(false);
}

Report1TableOptions MovementReportPage::options() const
{
    Report1TableOptions o;
    o.chStops = chStops->isChecked();
    o.chP = chP->isChecked();
    o.chStopControl = chStopControl->isChecked();
    o.chRun = chRun->isChecked();
    o.chRunControl = chRunControl->isChecked();
    o.chBlock = chBlock->isChecked();
    return o;
}

void MovementReportPage::enableTrips(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btRaceContr, cbControl1, cbControl2, chOnePoint})
        w->setEnabled(on);
}

// Emptying the report also detaches the grid: with no rows behind it, the painter falls back to
// default painting and clicks on cells do nothing, even if the grid still shows old text.
void MovementReportPage::clear()
{
    report_ = Report1();
    cbControl1->clear();
    cbControl2->clear();
    enableTrips(false);
}

void MovementReportPage::refresh_report1()
{
    if (run_.isBusy())
        return;
    std::optional<Report1Request> request = host_.report1Request();
    if (!request)
        return;
    request->period = panel_.period(kTag);
    request->tickedDrivers = panel_.tickedDrivers();
    // The boxes are read here, before the run starts, so the job works on plain values and does
    // not touch widgets.
    request->options = options();

    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    enableTrips(false);
    btRep1->setEnabled(false);
    // An empty range makes the progress bar show activity without a percentage.
    p.progress->setRange(0, 0);
    p.processing->show();
    // Both lambdas hold the result, so it lives until the job has written it and the completion
    // callback has read it, whichever is released last.
    auto result = std::make_shared<Report1>();
    const Report1Request r = *request;
    // Kept because btRaceContrClick needs the time rule later, when the request is gone.
    rule_ = r.rule;
    const bool started = run_.start(
        host_.report1Connection(), [r, result](QSqlDatabase& db) { *result = buildReport1(db, r); },
        [this, result](const QString& error) { finished(*result, error); });
    // A run that did not start is undone here, in the same way finished() does it at the end of a
    // run.
    if (!started) {
        p.processing->hide();
        btRep1->setEnabled(true);
    }
}

void MovementReportPage::finished(const Report1& report, const QString& connectionError)
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    p.processing->hide();
    btRep1->setEnabled(true);
    // Either a connection error or an error in the report itself counts as failure, and the
    // connection error is the one reported when both are present.
    if (!connectionError.isEmpty() || !report.ok()) {
        // The previous report stays on screen.
        enableTrips(report_.controlPoints.size() >= 2);
        host_.report1Failed(connectionError.isEmpty() ? report.error : connectionError);
        emit built();
        return;
    }
    report_ = report;
    totalFuelUsed_ = report.totalFuelUsed;
    if (report.sensorFuelUsed)
        sensorFuelUsed_ = *report.sensorFuelUsed;
    // fill() reads only the stored report, so the assignment above has to come first.
    fill();
    host_.fillSpeedChart(report_.chart);
    emit built();
}

void MovementReportPage::fill()
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    panel_.setHeader(kTag, report_.lines);
    panel_.reportHeaderLines = report_.lines;
    if (report_.rows.empty())
        emptyReportGrid(*p.grid);
    else
        p.grid->gridModel().setRows(report_.grid);
    p.grid->autoSize();
    if (report_.rows.empty())
        p.grid->showNoData();

    cbControl1->clear();
    cbControl2->clear();
    // A trip needs two points, so with fewer the boxes stay empty and the controls stay locked
    // from the start of the run. Otherwise the first and second points are preselected, which
    // gives a usable pair at once.
    if (report_.controlPoints.size() >= 2) {
        cbControl1->addItems(report_.controlPoints);
        cbControl2->addItems(report_.controlPoints);
        cbControl1->setCurrentIndex(0);
        cbControl2->setCurrentIndex(1);
        enableTrips(true);
    }
}

void MovementReportPage::sgRep1ClickCell(int row, int column)
{
    // Title row, first column and rows without a report entry are ignored; grid row 3 is entry 2
    // of the report.
    if (row < 1 || column < 1 || row > int(report_.rows.size()))
        return;
    const rep1Row& r = report_.rows[size_t(row - 1)];
    host_.report1ShowPlace(r.lon, r.lat);
}

}  // namespace corvane
