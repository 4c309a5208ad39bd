#pragma once
// What the sensor chart dialogs share: they stay on top and are not modal;
// a small tool bar (save the picture, print it) stands in for the chart
// pack's command bar; the picture is saved with the dialog hidden; the
// chart is built again when the dialog is shown and when the language
// changes. Each dialog lays out its own controls and builds its own chart.
#include "analysis/fuel_chart.h"
#include "analysis/windows/charts_host.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class SensorChartView;

class SensorChartDialog : public QDialog {
    Q_OBJECT
public:
    void setHost(ChartsHost* host) { host_ = host; }

    // refresh_diag: builds the chart.
    virtual void refresh_diag() = 0;
    // Chart1ClickSeries: a point of a line was clicked.
    virtual void Chart1ClickSeries(int series, const ChartPoint& point) = 0;
    // savepic: the picture into a file; false when it could not be written.
    bool savepic();
    void printChart();

    SensorChartView* Chart1 = nullptr;
    QSpinBox* colpag = nullptr;
    QCheckBox* chTime = nullptr;
    QCheckBox* chData = nullptr;
    QCheckBox* chUb = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Закрыть"
    QToolButton* btSave = nullptr;
    QToolButton* btPrint = nullptr;

protected:
    SensorChartDialog(const QString& name, const QString& title, QSize size, QWidget* parent);

    // The tool bar (btSave, btPrint) as the next row of `column`.
    void addToolBar(QVBoxLayout* column);
    // Once the dialog's controls are laid: close, save, print, the point
    // clicks and the chart texts of the current language.
    void connectCommon();

    void showEvent(QShowEvent* event) override;

    ChartsHost* host_ = nullptr;
};

}  // namespace corvane
