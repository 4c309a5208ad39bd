#pragma once
// The page "За период" of the reports panel run as the movement report
// (report 1): the build button `btRep1`, the option boxes that shape the
// event table and its print, the trips controls, the report built on a
// worker (the build button disabled and the processing panel shown
// meanwhile, both restored on every path), the grid painted by row state
// and a click on a row moving the map to its place. A run that fails
// leaves the previous report on screen and writes one status-log line.
#include "analysis/report1.h"
#include "analysis/report1_print.h"
#include "analysis/report_run.h"
#include "analysis/windows/reports_panel.h"

#include <QObject>

#include <optional>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace corvane {

class ReportsPanel;

// What report 1 needs of the rest of the program.
class Report1Host {
public:
    virtual ~Report1Host() = default;
    virtual ConnectionParams report1Connection() = 0;
    // The request filled from the selected object and the settings (object,
    // time rule, speed and fuel settings, filter, stops, coordinate format);
    // none when no object is selected. The page adds the period, the
    // drivers and its options.
    virtual std::optional<Report1Request> report1Request() = 0;
    // The speed chart window gets the report's chart.
    virtual void fillSpeedChart(const SpeedChartData& chart) = 0;
    // curLon, curLat and the map redrawn.
    virtual void report1ShowPlace(double lon, double lat) = 0;
    // One line in the status log.
    virtual void report1Failed(const QString& text) = 0;
};

class MovementReportPage : public QObject, public ReportPageOutput {
    Q_OBJECT
public:
    static constexpr int kTag = 4;  // the page's period Tag
    static constexpr int kExportTag = 1;

    MovementReportPage(ReportsPanel& panel, Report1Host& host, QObject* parent = nullptr);
    ~MovementReportPage() override;

    // btRaceContrClick: the trips between the two chosen control points
    // appended to the report text; the trips controls stay disabled until
    // the next build.
    void btRaceContrClick();

    // The print and the sheet with the row colours (ReportPageOutput).
    TextReport pagePrint(const QStringList& headerLines, const ReportGrid& grid) const override;
    SheetBlock pageSheet(const QStringList& headerLines, const ReportGrid& grid) const override;
    Report1PrintOptions printOptions() const;

    // btRep1Click: builds the report (nothing while one is built).
    void refresh_report1();
    // sgRep1ClickCell: `row` counts the grid's rows with the title row as 0.
    void sgRep1ClickCell(int row, int column);
    // The selection of another object: the report forgotten.
    void clear();

    // The option boxes' rules.
    void chRunClick();
    void chRunControlClick();
    void chBlockClick();
    Report1TableOptions options() const;

    const Report1& report() const { return report_; }
    const std::vector<rep1Row>& rep1Rows() const { return report_.rows; }
    // The waybill's fuel figures.
    qint32 totalFuelUsed() const { return totalFuelUsed_; }
    qint32 sensorFuelUsed() const { return sensorFuelUsed_; }

    bool isBusy() const { return run_.isBusy(); }
    bool waitIdle(int timeoutMs = 60000) { return run_.waitIdle(timeoutMs); }

    QToolButton* btRep1 = nullptr;
    QToolButton* btTravel = nullptr;  // "Сформировать путевой лист"
    QCheckBox* chStops = nullptr;
    QCheckBox* chP = nullptr;
    QCheckBox* chStopControl = nullptr;
    QCheckBox* chRun = nullptr;
    QCheckBox* chRunControl = nullptr;
    QCheckBox* chBlock = nullptr;
    QCheckBox* chPointsRep1 = nullptr;
    QCheckBox* chColorRep1 = nullptr;
    QToolButton* btRaceContr = nullptr;
    QComboBox* cbControl1 = nullptr;
    QComboBox* cbControl2 = nullptr;
    QCheckBox* chOnePoint = nullptr;

signals:
    // A run ended (built, emptied or failed).
    void built();
    // btTravelClick: the waybill window is wanted (shown modally).
    void travelRequested();

private:
    void finished(const Report1& report, const QString& connectionError);
    void fill();
    void enableTrips(bool on);

    ReportsPanel& panel_;
    Report1Host& host_;
    ReportRun run_;
    Report1 report_;
    TimeRule rule_;
    qint32 totalFuelUsed_ = 0;
    qint32 sensorFuelUsed_ = 0;
};

}  // namespace corvane
