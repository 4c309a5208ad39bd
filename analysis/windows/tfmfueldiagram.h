#pragma once
// "Диаграмма уровня топлива": report 4's readings as a chart of the tank
// levels and the supply voltage, spikes smoothed and, on request, averaged;
// paging by points, data labels, the summed tanks, the voltage on its own
// axis; a click on a point of any line shows its litres and moves the map
// to where the vehicle was then. Stay-on-top and not modal. A small tool
// bar (save the picture, print it) stands in for the chart pack's command
// bar and editor.
#include "analysis/position_lookup.h"
#include "analysis/windows/sensor_chart_dialog.h"
#include "shell/windows/awaited_answer.h"

class QLineEdit;

namespace corvane {

class FuelLevelReportPage;

class TfmFuelDiagram : public SensorChartDialog {
    Q_OBJECT
public:
    explicit TfmFuelDiagram(QWidget* parent = nullptr);

    void setReport(const FuelLevelReportPage* report) { report_ = report; }

    // refresh_diag: builds the chart from report 4's readings.
    void refresh_diag() override;
    void Chart1ClickSeries(int series, const ChartPoint& point) override;
    // colpagChange (also spApp, spPoints).
    void colpagChange();
    // Report 4 was built again or emptied: the series emptied.
    void clearSeries();

    const FuelChart& data() const { return data_; }

    QSpinBox* spApp = nullptr;
    QSpinBox* spPoints = nullptr;
    QCheckBox* chPlus = nullptr;
    QLineEdit* edFuel = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;  // "Строить"

private:
    const FuelLevelReportPage* report_ = nullptr;
    FuelChart data_;
    AwaitedAnswer placeWait_;  // the last click's place
    PositionLookup lookup_;  // the clicked point's place
};

}  // namespace corvane
