/*
 * Builds the report on one sensor of the selected object and lets a click on an interval show its
 * place. Two background runs work independently: one fills the sensor box whenever the page is
 * shown, the other builds the report from the sensor in that box. The events of a report are taken
 * in pairs, one pair for each grid row, and the chosen row is kept beside them so that the colours
 * can be set again after each change.
 */
#include "analysis/windows/report3_page.h"

#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "shell/grid_sizing.h"
#include "shell/language.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

namespace {

// The message when the sensor text is not a number.
constexpr char kNoSensor[] = "Номер датчика должен быть целым числом";

}  // namespace

SensorReportPage::SensorReportPage(ReportsPanel& panel, ReportPagesHost& host, QObject* parent)
    : QObject(parent), panel_(panel), host_(host)
{
    const ReportsPanel::Page& p = *panel.pageOfPeriodTag(kTag);
    auto* row = new QHBoxLayout;
    lbDevice = new QLabel(QStringLiteral("Датчик:"), p.page);
    lbDevice->setObjectName(QStringLiteral("lbDevice"));
    cbDevice = new QComboBox(p.page);
    cbDevice->setObjectName(QStringLiteral("cbDevice"));
    // Editable, so a sensor missing from the list can be typed in; sensorNumber checks the text
    // when the report is built.
    cbDevice->setEditable(true);
    cbDevice->lineEdit()->setObjectName(QStringLiteral("edDevice"));
    cbDevice->lineEdit()->setPlaceholderText(QStringLiteral("Датчик"));
    cbDevice->setMinimumContentsLength(6);
    AdvGlowButton33 = new QToolButton(p.page);
    AdvGlowButton33->setObjectName(QStringLiteral("AdvGlowButton33"));
    AdvGlowButton33->setText(QStringLiteral("Построить (обновить) отчет"));
    AdvGlowButton33->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(lbDevice);
    row->addWidget(cbDevice);
    row->addWidget(AdvGlowButton33);
    row->addStretch();
    if (auto* column = qobject_cast<QVBoxLayout*>(p.page->layout()))
        column->insertLayout(1, row);
    connect(AdvGlowButton33, &QToolButton::clicked, this, [this] { refresh_report3(); });
    page_ = p.page;
    // The page widget belongs to the panel, so its Show event is caught through a filter instead
    // of an override.
    page_->installEventFilter(this);
    connect(p.grid, &ReportGridView::cellClicked, this, [this](int r, int c) { sgRep3ClickCell(r + 1, c); });
}

bool SensorReportPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page_ && event->type() == QEvent::Show)
        refresh_devices();
    // The event is passed on, so the page still handles its own showing.
    return QObject::eventFilter(watched, event);
}

void SensorReportPage::clear()
{
    report_ = Report3();
    selectedRow_ = -1;
}

void SensorReportPage::busy(bool on)
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    AdvGlowButton33->setEnabled(!on);
    if (on) {
        p.progress->setRange(0, 0);
        p.processing->show();
    } else {
        p.processing->hide();
    }
}

void SensorReportPage::refresh_devices()
{
    const std::optional<obj> o = host_.selectedObject();
    if (!o)
        return;
    // One slot holds the latest wish only. If object 5 is being read and 7 and then 9 are chosen,
    // 7 is overwritten and 9 is read next.
    devicesWanted_ = o->id_obj;
    if (!devicesRun_.isBusy())
        readDevices();  // otherwise read when the running read ends
}

void SensorReportPage::readDevices()
{
    // Must be called with devicesWanted_ set. It is emptied before the read starts, so a value
    // found there at the end can only be a newer wish.
    const qint32 id = *devicesWanted_;
    devicesWanted_.reset();
    const DataSource source = host_.dataSource();
    auto devices = std::make_shared<QStringList>();
    devicesRun_.start(
        host_.connection(), [devices, source, id](QSqlDatabase& db) { *devices = corvane::refresh_devices(db, source, id); },
        [this, devices](const QString&) {
            // The list just read belongs to the earlier object and is dropped without reaching the
            // box.
            if (devicesWanted_) {  // another object was chosen meanwhile
                readDevices();
                return;
            }
            // A list that could not be read leaves the box empty.
            cbDevice->clear();
            cbDevice->addItems(*devices);
            if (!devices->isEmpty())
                cbDevice->setCurrentIndex(0);
        });
}

void SensorReportPage::refresh_report3()
{
    if (run_.isBusy())
        return;
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    // The old report is cleared before any check, so a missing object, a refused sensor or a
    // failed run leaves an empty grid and not the figures of another request.
    report_ = Report3();
    selectedRow_ = -1;
    emptyReportGrid(*p.grid);
    panel_.reportHeaderLines.clear();
    panel_.setHeader(kTag, {});
    const std::optional<obj> o = host_.selectedObject();
    if (!o)
        return;
    // The sensor goes into the query as a bound whole number only.
    const std::optional<qint64> sensor = sensorNumber(cbDevice->currentText());
    if (!sensor) {
        host_.refuse(QString::fromUtf8(kNoSensor));
        return;
    }
    Report3Request request;
    request.source = host_.dataSource();
    request.object = {o->id_obj, o->name, o->gos_number};
    request.tickedDrivers = panel_.tickedDrivers();
    request.period = panel_.period(kTag);
    request.rule = host_.timeRule();
    request.sensor = *sensor;
    request.input3Name = host_.input3Name();
    request.coordFormat = host_.coordFormat();
    // Kept for fill(), so the grid uses the format of this request even if the setting changes
    // during the run.
    coordFormat_ = request.coordFormat;

    busy(true);
    // Shared by the job and the completion callback, so neither depends on the other's lifetime.
    auto result = std::make_shared<Report3>();
    const bool started = run_.start(
        host_.connection(), [request, result](QSqlDatabase& db) { *result = buildReport3(db, request); },
        [this, result](const QString& error) { finished(*result, error); });
    // No run is under way in this case, so the button and the panel are put back here.
    if (!started)
        busy(false);
}

void SensorReportPage::finished(const Report3& report, const QString& connectionError)
{
    busy(false);
    // Nothing to restore on failure: the grid was already emptied when the build began.
    if (!connectionError.isEmpty() || !report.ok()) {
        host_.reportFailed(connectionError.isEmpty() ? report.error : connectionError);
        return;
    }
    report_ = report;
    fill();
}

void SensorReportPage::fill()
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    panel_.setHeader(kTag, report_.header);
    panel_.reportHeaderLines = report_.header;
    p.grid->gridModel().setRows(report3Grid(report_.events, coordFormat_));
    // The colour rule carries the number of intervals, so it has to be renewed for the new events.
    paintRows();
    p.grid->autoSize();
    if (report_.events.empty())
        p.grid->showNoData();
}

// The rule captures copies of the interval count and the chosen row, not the page, so this must be
// called again whenever either changes. Six events give 3 intervals, and rows 1 to 3 are coloured;
// the title row, column 0 and rows below keep the grid's own colours.
void SensorReportPage::paintRows()
{
    // sgRep3DrawCell: data cells outside column 0 of the shown intervals
    // white, the chosen row silver.
    const int intervals = int(report_.events.size() / 2);
    const int chosen = selectedRow_;
    panel_.pageOfPeriodTag(kTag)->grid->gridModel().setColourRule(
        [intervals, chosen](int row, int column) -> std::optional<CellColours> {
            if (column < 1 || row < 1 || row > intervals)
                return std::nullopt;
            return CellColours{row == chosen ? QColor(192, 192, 192) : QColor(Qt::white), QColor(Qt::black)};
        });
}

void SensorReportPage::sgRep3ClickCell(int row, int column)
{
    // Cleared first, so a click on the title row, on column 0 or below the intervals removes the
    // selection.
    selectedRow_ = -1;
    const int intervals = int(report_.events.size() / 2);
    if (row >= 1 && row <= intervals && column != 0) {
        selectedRow_ = row;
        // The first event of the row's pair: row 1 takes event 0, row 3 takes event 4. With 7
        // events the division above gives 3 intervals, so the unpaired last event has no row here.
        const SensorEvent& on = report_.events[size_t(2 * (row - 1))];
        if (on.lon != 255 || on.lat != 255)  // 255: no position before it
            host_.showPlace(on.lon, on.lat);
    }
    paintRows();
}

}  // namespace corvane
