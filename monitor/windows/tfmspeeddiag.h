#pragma once
// The speed chart of the selected object ("Диаграмма скорости движения"):
// one line series over the shown local time, paged by `colpag` points with
// a page navigator, data labels on `chData`, a click that moves the map to
// the clicked point's position, and the chart saved as a bitmap or printed.
// What it shows is put in by fill() (the movement report, or the loaded
// track until the report is there).
#include "monitor/speed_chart.h"
#include "monitor/speed_chart_lookup.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class QChart;
class QChartView;
class QLineSeries;
class QDateTimeAxis;
class QValueAxis;

namespace corvane {

// What the chart click needs of the program.
class SpeedChartHost {
public:
    virtual ~SpeedChartHost() = default;
    // The selected object (get_select_object) with the lookup's settings
    // and connection; none when no object is selected.
    virtual std::optional<SpeedChartLookup> chartLookup() = 0;
    virtual bool speedInKmh() = 0;
    // curLon, curLat and refresh_screen.
    virtual void centreOn(double lon, double lat) = 0;
    // A failing lookup query (the application's error handler).
    virtual void lookupFailed(const QString& message) = 0;
};

class TfmSpeedDiag : public QDialog {
    Q_OBJECT
public:
    explicit TfmSpeedDiag(QWidget* parent = nullptr);

    void setHost(SpeedChartHost* host) { host_ = host; }

    // The report's fill: the series, the axis title and the title lines.
    void fill(const SpeedChartData& data);
    const SpeedChartData& data() const { return data_; }

    // Chart1ClickSeries for the point at `index` of the whole series: the
    // speed shown at once, the map moved when the position is read (only
    // the last click's position moves it).
    void Chart1ClickSeries(int index);
    // A click's position is being read.
    bool lookingUp() const { return awaitedLookup_ != 0; }
    void chDataClick();
    void colpagChange();
    // The page shown (0-based) and the number of pages.
    int page() const { return page_; }
    int pages() const;
    void showPage(int page);
    // The points of the page shown.
    int shownPoints() const;
    // savepic: the chart as a bitmap; false when it could not be written.
    bool savePicture(const QString& path);
    void savepic();
    void printChart();

    // AdvGlowButton9Click: on top and shown (speedDiagOnTop).
    void showOnTop();
    bool onTop() const { return speedDiagOnTop_; }

    // The file dialog `save`; empty when cancelled.
    std::function<QString()> chooseFile;

    QChartView* Chart1 = nullptr;
    QLineSeries* Series1 = nullptr;
    QLineEdit* edSpeed = nullptr;
    QCheckBox* chData = nullptr;
    QSpinBox* colpag = nullptr;
    QSpinBox* navigator = nullptr;
    QLabel* pageText = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void seriesClicked(const QPointF& point);
    void placeAnswered(quint64 ticket, bool found, double lon, double lat, const QString& error);

    SpeedChartHost* host_ = nullptr;
    SpeedChartPlaceLookup lookup_;
    quint64 awaitedLookup_ = 0;
    SpeedChartData data_;
    QDateTimeAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    int page_ = 0;
    bool speedDiagOnTop_ = false;
};

}  // namespace corvane
