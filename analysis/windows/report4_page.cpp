#include "analysis/windows/report4_page.h"

#include "shell/windows/tool_buttons.h"

#include "analysis/period_rows.h"
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "data/fuel_conversion.h"
#include "platform/worker_call.h"
#include "shell/grid_sizing.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <thread>
#include <utility>

namespace corvane {

FuelLevelReportPage::FuelLevelReportPage(ReportsPanel& panel, ReportPagesHost& host, QObject* parent)
    : QObject(parent), panel_(panel), host_(host)
{
    const ReportsPanel::Page& p = *panel.pageOfPeriodTag(kTag);
    auto* row = new QHBoxLayout;
    AdvGlowButton35 = textToolButton(p.page, "AdvGlowButton35", QStringLiteral("Построить (обновить) отчет"));
    AdvGlowButton36 = textToolButton(p.page, "AdvGlowButton36", QStringLiteral("Диаграмма уровня"));
    edFuel = new QLineEdit(p.page);
    edFuel->setObjectName(QStringLiteral("edFuel"));
    edFuel->setReadOnly(true);
    row->addWidget(AdvGlowButton35);
    row->addWidget(AdvGlowButton36);
    row->addWidget(edFuel, 1);
    if (auto* column = qobject_cast<QVBoxLayout*>(p.page->layout()))
        column->insertLayout(1, row);
    connect(AdvGlowButton35, &QToolButton::clicked, this, [this] { refresh_report4(); });
    connect(AdvGlowButton36, &QToolButton::clicked, this, [this] { emit chartRequested(); });
    // sgRep4DrawCell: the data cells outside column 0 in the rows' colours,
    // while there are readings.
    p.grid->gridModel().setColourRule([this](int row, int column) -> std::optional<CellColours> {
        if (column < 1 || report_.readings.empty())
            return std::nullopt;
        return CellColours{report4CellColour(row), QColor(Qt::black)};
    });
    connect(p.grid, &ReportGridView::cellClicked, this, [this](int r, int) { sgRep4ClickCell(r + 1); });
    // Only the place of the last click is shown; a click whose moment has
    // no position leaves the map where it is.
    connect(&lookup_, &PositionLookup::answered, this, [this](quint64 ticket, bool found, double lon, double lat) {
        if (placeWait_.take(ticket) && found)
            host_.showPlace(lon, lat);
    });
}

void FuelLevelReportPage::clear()
{
    report_ = Report4();
    edFuel->clear();
    emit built();
}

void FuelLevelReportPage::refresh_report4()
{
    if (run_.isBusy())
        return;
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    // Reset: the header box, the export's header lines, the grid, the
    // chart's title and the fills-and-drains header with them. The last
    // run's readings and grid texts are let go beside the new run's work,
    // on a thread of its own, not here (the page holds them no more).
    auto previous = std::make_shared<std::pair<Report4, ReportGrid>>(std::move(report_), p.grid->gridModel().grid());
    report_ = Report4();
    panel_.reportHeaderLines.clear();
    panel_.setHeader(kTag, {});
    emptyReportGrid(*p.grid);
    edFuel->clear();
    emit built();
    const std::optional<obj> o = host_.selectedObject();
    if (!o)
        return;
    Report4Request request;
    request.source = host_.dataSource();
    request.object = {o->id_obj, o->name, o->gos_number};
    request.tickedDrivers = panel_.tickedDrivers();
    request.period = panel_.period(kTag);
    request.rule = host_.timeRule();
    request.tank1 = tank1Of(*o);
    request.tank2 = tank2Of(*o);
    idObj_ = o->id_obj;
    source_ = request.source;

    AdvGlowButton35->setEnabled(false);
    p.progress->setRange(0, 0);
    p.processing->show();
    // The worker makes the grid's texts too; the main thread only hands
    // them to the grid.
    struct Result {
        Report4 report;
        ReportGrid grid;
        QList<TextShapes> shapes;
    };
    auto result = std::make_shared<Result>();
    const bool started = run_.start(
        host_.connection(),
        [request, result, previous = std::move(previous)](QSqlDatabase& db) mutable {
            std::jthread release([&previous] { previous.reset(); });
            result->report = buildReport4(db, request);
            if (result->report.ok()) {
                result->grid = report4Grid(result->report.readings);
                result->shapes = columnShapes(result->grid);
            }
        },
        [this, result](const QString& error) {
            finished(std::move(result->report), result->grid, result->shapes, error);
        });
    if (!started) {
        p.processing->hide();
        AdvGlowButton35->setEnabled(true);
    }
}

void FuelLevelReportPage::finished(Report4&& report, const ReportGrid& grid, const QList<TextShapes>& shapes,
                                   const QString& connectionError)
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    p.processing->hide();
    AdvGlowButton35->setEnabled(true);
    if (!connectionError.isEmpty() || !report.ok()) {
        host_.reportFailed(connectionError.isEmpty() ? report.error : connectionError);
        emit built();  // what waits for the report goes on with none
        return;
    }
    report_ = std::move(report);
    fill(grid, shapes);
    emit built();
}

void FuelLevelReportPage::fill(const ReportGrid& grid, const QList<TextShapes>& shapes)
{
    const ReportsPanel::Page& p = *panel_.pageOfPeriodTag(kTag);
    panel_.setHeader(kTag, report_.header);
    panel_.reportHeaderLines = report_.header;
    p.grid->gridModel().setRows(grid);
    p.grid->autoSize(shapes);
    if (report_.readings.empty())
        p.grid->showNoData();
}

void FuelLevelReportPage::sgRep4ClickCell(int row)
{
    if (row < 1 || row > int(report_.readings.size()))
        return;
    const FuelReading& r = report_.readings[size_t(row - 1)];
    edFuel->setText(fuelClickText(r));
    // The position at the reading's moment, else the last one before it.
    placeWait_.await(lookup_.find(host_.connection(), source_, idObj_, r.stored));
}

}  // namespace corvane
