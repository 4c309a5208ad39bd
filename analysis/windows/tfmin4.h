#pragma once
// "Диаграмма входа №4": the raw values of analogue input 4 (code-7
// messages of the loaded track) and the supply voltage as a chart, with
// paging, data labels and a click showing the clicked value. Stay-on-top
// and not modal.
#include "analysis/windows/sensor_chart_dialog.h"

class QLineEdit;

namespace corvane {

class TfmIn4 : public SensorChartDialog {
    Q_OBJECT
public:
    explicit TfmIn4(QWidget* parent = nullptr);

    // refresh_diag: builds the chart from the loaded track.
    void refresh_diag() override;
    void Chart1ClickSeries(int series, const ChartPoint& point) override;

    const In4Chart& data() const { return data_; }

    QLineEdit* edSpeed = nullptr;

private:
    In4Chart data_;
};

}  // namespace corvane
