#pragma once
// Reports 3 and 4 on their pages of the reports panel in the running
// program: the workers connect with the program's parameters, the selected
// object of the main tree is the report's object, a click moves the map,
// the fuel chart button shows the fuel chart window, and the change of
// object forgets the readings and intervals and reads the new object's
// sensor list (refresh_devices). The fills and drains window reads report
// 4's readings; its events are drawn on the map (refresh_charges) and are
// hint targets; the main window's buttons "Заправки/сливы" and "Показать
// заправки/сливы топлива на треке" open it and run report 4 with the
// detection for the track's period.
#include "analysis/windows/report1_page.h"
#include "analysis/windows/report3_page.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/charts_host.h"
#include "analysis/windows/report_pages_host.h"
#include "analysis/windows/tfmprobeg2.h"
#include "analysis/windows/tfmsliv.h"
#include "analysis/windows/tfmtravel.h"
#include "data/maintenance_planner.h"

#include <QPointer>
#include <QToolButton>

#include <memory>

class QObject;

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class FuelChargesLayer;
class Program;
class ReportsHost;
class ReportsPanel;
class TForm1;

class ReportPagesWiring : public ReportPagesHost, public SlivHost, public ChartsHost, public Report1Host,
                          public MileageHost, public TravelHost, public PlannerMileage {
public:
    ReportPagesWiring(App& app, TForm1& form, ReportsPanel& panel, ReportsHost& output, MapWiring& map,
                      MonitorWiring& monitor, Program& program);
    ~ReportPagesWiring() override;

    FuelLevelReportPage& report4() { return *report4_; }
    SensorReportPage& report3() { return *report3_; }
    MovementReportPage& report1() { return *report1_; }

    // Report1Host
    ConnectionParams report1Connection() override { return connection(); }
    std::optional<Report1Request> report1Request() override;
    void fillSpeedChart(const SpeedChartData& chart) override;
    void report1ShowPlace(double lon, double lat) override { showPlace(lon, lat); }
    void report1Failed(const QString& text) override;

    // ReportPagesHost
    ConnectionParams connection() override;
    QSqlDatabase database() override;
    DataSource dataSource() override;
    TimeRule timeRule() override;
    int coordFormat() override;
    std::optional<obj> selectedObject() override;
    QString input3Name() override;
    void showPlace(double lon, double lat) override;
    void refuse(const QString& text) override;
    void reportFailed(const QString& text) override;

    // SlivHost (dataSource, coordFormat and showPlace above)
    qint32 selectedObjectId() override;
    qint32 fuelJump() override;
    bool fuelGapFilter() override;
    void eventsChanged() override;
    bool buildReport() override;
    ConnectionParams slivConnection() override { return connection(); }

    // ChartsHost
    qint32 chartObjectId() override { return selectedObjectId(); }
    bool chartTwoTanks() override;
    qint32 chartCapacity1() override;
    qint32 chartCapacity2() override;
    qint32 chartFuelJump() override { return fuelJump(); }
    const TrackPoints& chartTrackPoints() override;
    TimeRule chartTimeRule() override { return timeRule(); }
    ConnectionParams chartConnection() override { return connection(); }
    DataSource chartDataSource() override { return dataSource(); }
    void chartShowPlace(double lon, double lat) override { showPlace(lon, lat); }
    QString choosePictureFile() override;
    void printPicture(const QImage& picture) override;
    void chartMessage(const QString& text) override { reportFailed(text); }

    // MileageHost
    Objects& mileageObjects() override;
    ConnectionParams mileageConnection() override { return connection(); }
    MileageQuery mileageQuery(const obj& o) override;
    QHash<qint32, QString> groupNames() override;
    void mileageChanged(int index) override;
    void vplan() override;
    void mileageFailed(const QString& text) override { reportFailed(text); }

    // PlannerMileage: the planner's task 5, the mileage window's run
    // without its button panel.
    bool runMileage(QString* error) override;
    // btProbegClick: the recalculation window, modal.
    void btProbegClick();

    // TravelHost
    std::optional<WaybillRequest> waybillRequest() override;
    ConnectionParams travelConnection() override { return connection(); }
    QString travelFile() override;
    void travelFailed(const QString& text) override { reportFailed(text); }
    QString travelFormFile() override;
    void showWaybill(const ReportDocument& document) override;

    // btIn4Click: the input-4 chart, stay-on-top.
    void btIn4Click();

    // AdvGlowButton40Click: the fills and drains window, stay-on-top, with
    // the fills and drains of the selected object computed.
    void AdvGlowButton40Click();
    // btChargeClick: report 4 for the track's period, then the detection
    // and the map.
    void btChargeClick();

    // The main window's buttons (they go with the wiring).
    QPointer<QToolButton> AdvGlowButton40;
    QPointer<QToolButton> btCharge;
    QPointer<QToolButton> btIn4;
    QPointer<QToolButton> btProbeg;

private:
    void showFuelChart();
    void report4Built();

    App& app_;
    TForm1& form_;
    ReportsPanel& panel_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    Program& program_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<FuelLevelReportPage> report4_;
    std::unique_ptr<SensorReportPage> report3_;
    std::unique_ptr<MovementReportPage> report1_;
    std::unique_ptr<FuelChargesLayer> charges_;
    bool chargeWaiting_ = false;  // btChargeClick waits for report 4
};

}  // namespace corvane
