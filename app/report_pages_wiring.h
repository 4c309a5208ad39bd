#pragma once
// Reports 3 and 4 on their pages of the reports panel in the running
// program: the workers connect with the program's parameters, the selected
// object of the main tree is the report's object, a click moves the map,
// the fuel chart button shows the fuel chart window, and the change of
// object forgets the readings and intervals and reads the new object's
// sensor list (refresh_devices).
#include "analysis/windows/report3_page.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/report_pages_host.h"

#include <memory>

class QObject;

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class Program;
class ReportsPanel;

class ReportPagesWiring : public ReportPagesHost {
public:
    ReportPagesWiring(App& app, ReportsPanel& panel, MapWiring& map, MonitorWiring& monitor, Program& program);
    ~ReportPagesWiring() override;

    FuelLevelReportPage& report4() { return *report4_; }
    SensorReportPage& report3() { return *report3_; }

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

private:
    void showFuelChart();

    App& app_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    Program& program_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<FuelLevelReportPage> report4_;
    std::unique_ptr<SensorReportPage> report3_;
};

}  // namespace corvane
