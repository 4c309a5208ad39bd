#pragma once
// The chart of the fuel-level and input-4 windows on Qt Charts: a level
// (or value) line with its time labels on every point, an optional second
// line, and the supply voltage on its own axis of 0-30 V in the top 26 % of
// the plot while the level axis starts at 30 % from the top; paging by a
// number of points per page with a page line "Страница %d из %d"; a click
// on a point of any line reports that point.
#include "analysis/fuel_chart.h"

#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QToolButton;
class QCategoryAxis;
class QDateTimeAxis;
class QValueAxis;

namespace corvane {

class SensorChartView : public QWidget {
    Q_OBJECT
public:
    SensorChartView(const QString& title, const QStringList& seriesTitles, QWidget* parent = nullptr);

    // The lines to show: series 0 and 1 on the level axis 0..axisMax,
    // series 2 the voltage; an empty series is hidden. `xMax` is the bottom
    // axis' end (x = 1..n) unless `byTime`.
    void setData(const std::vector<std::vector<ChartPoint>>& series, double axisMax, const QString& axisTitle,
                 double xMax, bool byTime);
    void setTitleLines(const QStringList& lines);
    // Marks and point symbols (chData).
    void setMarks(bool on);
    // Points per page (colpag), 0: one page.
    void setPointsPerPage(int n);
    int pageCount() const;
    int page() const { return page_; }
    void setPage(int page);
    QString pageText() const;

    // The picture of the chart.
    QImage picture(const QSize& size = QSize()) const;
    QChart* chart() const { return chart_; }
    QLineSeries* series(int i) const { return series_[size_t(i)]; }
    // The point nearest to a position on a series (none when it is empty).
    const ChartPoint* pointAt(int series, const QPointF& value) const;

    QChartView* view = nullptr;
    QLabel* navigator = nullptr;
    QToolButton* btPrior = nullptr;
    QToolButton* btNext = nullptr;

signals:
    void pointClicked(int series, const ChartPoint& point);

private:
    void applyAxes();
    void applyPage();
    int pointCount() const;

    QChart* chart_ = nullptr;
    std::vector<QLineSeries*> series_;
    QCategoryAxis* axisLevel_ = nullptr;
    QCategoryAxis* axisVoltage_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QDateTimeAxis* axisTime_ = nullptr;
    std::vector<std::vector<ChartPoint>> data_;
    double axisMax_ = 0;
    double xMax_ = 0;
    bool byTime_ = false;
    int perPage_ = 0;
    int page_ = 1;
};

}  // namespace corvane
