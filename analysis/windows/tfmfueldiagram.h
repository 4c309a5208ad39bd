#pragma once
// "Диаграмма уровня топлива": report 4's readings as a chart of the tank
// levels and the supply voltage, spikes smoothed and, on request, averaged;
// paging by points, data labels, the summed tanks, the voltage on its own
// axis; a click on a point of any line shows its litres and moves the map
// to where the vehicle was then. Stay-on-top and not modal. A small tool
// bar (save the picture, print it) stands in for the chart pack's command
// bar and editor.
#include "analysis/fuel_chart.h"
#include "analysis/windows/charts_host.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace corvane {

class FuelLevelReportPage;
class SensorChartView;

class TfmFuelDiagram : public QDialog {
    Q_OBJECT
public:
    explicit TfmFuelDiagram(QWidget* parent = nullptr);

    void setHost(ChartsHost* host) { host_ = host; }
    void setReport(const FuelLevelReportPage* report) { report_ = report; }

    // refresh_diag: builds the chart from report 4's readings.
    void refresh_diag();
    // Chart1ClickSeries.
    void Chart1ClickSeries(int series, const ChartPoint& point);
    // colpagChange (also spApp, spPoints).
    void colpagChange();
    // savepic: the picture into a file; false when it could not be written.
    bool savepic();
    void printChart();
    // Report 4 was built again or emptied: the series emptied.
    void clearSeries();

    const FuelChart& data() const { return data_; }

    SensorChartView* Chart1 = nullptr;
    QSpinBox* spApp = nullptr;
    QSpinBox* spPoints = nullptr;
    QSpinBox* colpag = nullptr;
    QCheckBox* chTime = nullptr;
    QCheckBox* chData = nullptr;
    QCheckBox* chPlus = nullptr;
    QCheckBox* chUb = nullptr;
    QLineEdit* edFuel = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;  // "Строить"
    QPushButton* AdvGlowButton1 = nullptr;  // "Закрыть"
    QToolButton* btSave = nullptr;
    QToolButton* btPrint = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ChartsHost* host_ = nullptr;
    const FuelLevelReportPage* report_ = nullptr;
    FuelChart data_;
};

}  // namespace corvane
