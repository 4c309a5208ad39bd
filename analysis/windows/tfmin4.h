#pragma once
// "Диаграмма входа №4": the raw values of analogue input 4 (code-7
// messages of the loaded track) and the supply voltage as a chart, with
// paging, data labels and a click showing the clicked value. Stay-on-top
// and not modal.
#include "analysis/fuel_chart.h"
#include "analysis/windows/charts_host.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace corvane {

class SensorChartView;

class TfmIn4 : public QDialog {
    Q_OBJECT
public:
    explicit TfmIn4(QWidget* parent = nullptr);

    void setHost(ChartsHost* host) { host_ = host; }

    // refresh_diag: builds the chart from the loaded track.
    void refresh_diag();
    void Chart1ClickSeries(int series, const ChartPoint& point);
    bool savepic();

    const In4Chart& data() const { return data_; }

    SensorChartView* Chart1 = nullptr;
    QSpinBox* colpag = nullptr;
    QCheckBox* chTime = nullptr;
    QCheckBox* chData = nullptr;
    QCheckBox* chUb = nullptr;
    QLineEdit* edSpeed = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Закрыть"
    QToolButton* btSave = nullptr;
    QToolButton* btPrint = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ChartsHost* host_ = nullptr;
    In4Chart data_;
};

}  // namespace corvane
