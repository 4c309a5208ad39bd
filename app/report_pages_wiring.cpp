#include "app/report_pages_wiring.h"

#include "analysis/windows/reports_panel.h"
#include "analysis/windows/tfmfueldiagram.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "shell/app.h"
#include "shell/daycount.h"

#include <QObject>

namespace corvane {

ReportPagesWiring::ReportPagesWiring(App& app, ReportsPanel& panel, MapWiring& map, MonitorWiring& monitor,
                                     Program& program)
    : app_(app), map_(map), monitor_(monitor), program_(program), context_(std::make_unique<QObject>())
{
    report4_ = std::make_unique<FuelLevelReportPage>(panel, *this);
    report3_ = std::make_unique<SensorReportPage>(panel, *this);
    QObject* ctx = context_.get();
    QObject::connect(report4_.get(), &FuelLevelReportPage::chartRequested, ctx, [this] { showFuelChart(); });
    TrackMonitor& track = monitor.monitor;
    QObject::connect(&track, &TrackMonitor::objectChanging, ctx, [this] {
        report4_->clear();
        report3_->clear();
    });
    QObject::connect(&track, &TrackMonitor::objectChanged, ctx, [this] { report3_->refresh_devices(); });
}

ReportPagesWiring::~ReportPagesWiring()
{
    context_.reset();
    report3_.reset();
    report4_.reset();
}

ConnectionParams ReportPagesWiring::connection()
{
    return monitor_.connection();
}

QSqlDatabase ReportPagesWiring::database()
{
    return program_.data().db();
}

DataSource ReportPagesWiring::dataSource()
{
    return app_.settings.source();
}

TimeRule ReportPagesWiring::timeRule()
{
    return {app_.session.tzOffset, app_.settings.seasonalTime, Now()};
}

int ReportPagesWiring::coordFormat()
{
    return app_.settings.coordFormat;
}

std::optional<obj> ReportPagesWiring::selectedObject()
{
    const int i = monitor_.selectedObject();
    const Objects& objects = program_.objects();
    if (!objects.valid(i))
        return std::nullopt;
    return objects.allObjects[size_t(i)].obj;
}

QString ReportPagesWiring::input3Name()
{
    return program_.objects().sel.selInputNames[2];
}

void ReportPagesWiring::showPlace(double lon, double lat)
{
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    app_.seams.map.refresh_screen();
}

void ReportPagesWiring::refuse(const QString& text)
{
    app_.balloon.ask(QString::fromUtf8(kTitleNotice), text, BalloonKind::Warning, BalloonButtons::Ok);
}

void ReportPagesWiring::reportFailed(const QString& text)
{
    app_.Memo_Lines_Add(text);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), text, BalloonKind::Error, BalloonButtons::Ok);
}

void ReportPagesWiring::showFuelChart()
{
    if (auto* chart = app_.window<TfmFuelDiagram>(u"fmFuelDiagram")) {
        chart->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        chart->show();
        chart->raise();
    }
}

}  // namespace corvane
