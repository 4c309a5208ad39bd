/*
 * Draws sensor readings as lines over a numeric or a time axis, with levels on the left and
 * voltage on the right, and shows them page by page. The constructor builds the series and axes
 * once; setData stores the points, swaps the horizontal axis when needed and plots everything,
 * then applyAxes scales the vertical axes and applyPage the horizontal one. A page is only a range
 * of the horizontal axis, counted over the points of the first series, so turning pages leaves the
 * plotted data alone.
 */
#include "analysis/windows/chart_view.h"

#include "shell/daycount.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace corvane {

namespace {

// The voltage axis: 0..30 V in the top 26 % of the plot; the level axis
// starts 30 % from the top while the voltage is shown.
constexpr double kVoltageMax = 30;
constexpr double kVoltageShare = 0.26;
constexpr double kLevelShare = 0.70;

// Rounds a fifth of the span up to 1, 2, 5 or 10 times a power of ten, so the span holds at most
// five steps. A span of 60 gives 12, rounded up to 20; an empty or negative span gives 1.
double niceStep(double span)
{
    if (span <= 0)
        return 1;
    const double raw = span / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag)
            return m * mag;
    return 10 * mag;
}

// A category axis refuses a label it already holds or a value not above the last one, so the old
// labels go first. The 1e-9 keeps the last label when the summed steps overshoot by rounding.
void relabel(QCategoryAxis* axis, double from, double to, double step)
{
    for (const QString& l : axis->categoriesLabels())
        axis->remove(l);
    for (double v = from; v <= to + 1e-9; v += step)
        axis->append(QString::number(v, 'g', 10), v);
}

// A date-time axis places points by milliseconds since the epoch, not by day counts.
qint64 msOf(double dayCount)
{
    return fromDayCount(dayCount).toMSecsSinceEpoch();
}

}  // namespace

SensorChartView::SensorChartView(const QString& title, const QStringList& seriesTitles, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    chart_ = new QChart;
    chart_->setTitle(title);
    chart_->legend()->hide();
    view = new QChartView(chart_, this);
    view->setObjectName(QStringLiteral("Chart1"));
    view->setRenderHint(QPainter::Antialiasing);
    column->addWidget(view, 1);

    auto* pages = new QHBoxLayout;
    btPrior = new QToolButton(this);
    btPrior->setObjectName(QStringLiteral("btPrior"));
    btPrior->setArrowType(Qt::LeftArrow);
    btNext = new QToolButton(this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setArrowType(Qt::RightArrow);
    navigator = new QLabel(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    pages->addWidget(btPrior);
    pages->addWidget(navigator);
    pages->addWidget(btNext);
    pages->addStretch();
    column->addLayout(pages);
    connect(btPrior, &QToolButton::clicked, this, [this] { setPage(page_ - 1); });
    connect(btNext, &QToolButton::clicked, this, [this] { setPage(page_ + 1); });

    axisX_ = new QValueAxis(this);
    axisX_->setLabelFormat(QStringLiteral("%d"));
    axisX_->setTickType(QValueAxis::TicksDynamic);
    axisX_->setTickAnchor(0);
    axisX_->setTickInterval(1);
    axisTime_ = new QDateTimeAxis(this);
    axisTime_->setFormat(QStringLiteral("dd-MM hh:mm"));
    axisLevel_ = new QCategoryAxis(this);
    axisLevel_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisVoltage_ = new QCategoryAxis(this);
    axisVoltage_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisVoltage_->setTitleText(QStringLiteral("Напряжение, Вольт"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisLevel_, Qt::AlignLeft);
    chart_->addAxis(axisVoltage_, Qt::AlignRight);

    for (int i = 0; i < seriesTitles.size(); ++i) {
        auto* s = new QLineSeries(this);
        s->setName(seriesTitles[i]);
        QPen pen = s->pen();
        pen.setWidth(i == 0 ? 2 : 3);
        pen.setColor(i == 0 ? QColor(Qt::blue) : i == 1 ? QColor(0, 150, 60) : QColor(200, 30, 30));
        s->setPen(pen);
        chart_->addSeries(s);
        s->attachAxis(axisX_);
        // The voltage is the second of two series or the third of three; applyAxes counts on its
        // being the last.
        s->attachAxis(i == 2 || (seriesTitles.size() == 2 && i == 1) ? axisVoltage_ : axisLevel_);
        // The click gives a position on the plotted line; the signal carries the nearest stored
        // point instead, whose x is still a day count when plotted by time.
        connect(s, &QLineSeries::clicked, this, [this, i](const QPointF& at) {
            if (const ChartPoint* p = pointAt(i, at))
                emit pointClicked(i, *p);
        });
        series_.push_back(s);
    }
    relabel(axisVoltage_, 0, kVoltageMax, 10);
    applyPage();
}

void SensorChartView::setTitleLines(const QStringList& lines)
{
    chart_->setTitle(lines.join(QLatin1Char('\n')));
}

void SensorChartView::setData(const std::vector<std::vector<ChartPoint>>& series, double axisMax,
                              const QString& axisTitle, double xMax, bool byTime)
{
    data_ = series;
    // One entry per series from here on: missing ones become empty, surplus ones are dropped.
    data_.resize(series_.size());
    axisMax_ = axisMax;
    xMax_ = xMax;
    byTime_ = byTime;
    axisLevel_->setTitleText(axisTitle);
    QAbstractAxis* x = byTime ? static_cast<QAbstractAxis*>(axisTime_) : axisX_;
    QAbstractAxis* other = byTime ? static_cast<QAbstractAxis*>(axisX_) : axisTime_;
    // The horizontal axis not in use leaves the chart. A series can attach only to an axis the
    // chart already holds, so below addAxis comes before attachAxis.
    if (chart_->axes(Qt::Horizontal).contains(other)) {
        for (QLineSeries* s : series_)
            s->detachAxis(other);
        chart_->removeAxis(other);
    }
    if (!chart_->axes(Qt::Horizontal).contains(x)) {
        chart_->addAxis(x, Qt::AlignBottom);
        for (QLineSeries* s : series_)
            s->attachAxis(x);
    }
    for (size_t i = 0; i < series_.size(); ++i) {
        QList<QPointF> points;
        points.reserve(qsizetype(data_[i].size()));
        for (const ChartPoint& p : data_[i])
            points.append(QPointF(byTime ? double(msOf(p.x)) : p.x, p.y));
        series_[i]->replace(points);
        series_[i]->setVisible(!points.isEmpty());
    }
    applyAxes();
    page_ = 1;
    applyPage();
}

void SensorChartView::applyAxes()
{
    const bool voltage = series_.size() > 1 && !data_.back().empty();
    // With voltage shown, a level maximum of 70 gives a range of 0 to 100, which leaves the top 30
    // % free; the labels still end at 70.
    const double top = voltage ? axisMax_ / kLevelShare : axisMax_;
    axisLevel_->setRange(0, std::max(1.0, top));
    relabel(axisLevel_, 0, axisMax_, niceStep(axisMax_));
    axisVoltage_->setVisible(voltage);
    // The range runs from about -85.4 to 30, so 0 to 30 V takes up the top 26 % of the height.
    axisVoltage_->setRange(kVoltageMax - kVoltageMax / kVoltageShare, kVoltageMax);
}

int SensorChartView::pointCount() const
{
    return data_.empty() ? 0 : int(data_.front().size());
}

int SensorChartView::pageCount() const
{
    if (perPage_ <= 0 || pointCount() == 0)
        return 1;
    // Rounds up: 45 points at 20 per page make (45 + 19) / 20 = 3 pages, the last one holding
    // indexes 40 to 44.
    return (pointCount() + perPage_ - 1) / perPage_;
}

void SensorChartView::setPointsPerPage(int n)
{
    perPage_ = std::max(0, n);
    page_ = 1;
    applyPage();
}

void SensorChartView::setPage(int page)
{
    page_ = std::clamp(page, 1, pageCount());
    applyPage();
}

QString SensorChartView::pageText() const
{
    return QStringLiteral("Страница %1 из %2").arg(page_).arg(pageCount());
}

void SensorChartView::applyPage()
{
    const int n = pointCount();
    if (n == 0) {
        axisX_->setRange(0, std::max(1.0, xMax_));
    } else {
        int first = 0, last = n - 1;
        if (perPage_ > 0) {
            first = (page_ - 1) * perPage_;
            last = std::min(n, page_ * perPage_) - 1;
        }
        const auto& pts = data_.front();
        if (byTime_) {
            const double a = pts[size_t(first)].x, b = pts[size_t(last)].x;
            // A page whose points share one moment gets a minute's width, so that the range is not
            // empty.
            axisTime_->setRange(fromDayCount(a), fromDayCount(b > a ? b : a + 1.0 / 1440));
        } else if (perPage_ > 0) {
            // Half a unit on both sides keeps the outer points off the plot's edges.
            axisX_->setRange(pts[size_t(first)].x - 0.5, pts[size_t(last)].x + 0.5);
        } else {
            axisX_->setRange(0, xMax_);
        }
        // The labels are whole numbers, so the ticks step by whole numbers too: a span of 2 gives
        // a step of 0.5, raised to 1.
        if (!byTime_)
            axisX_->setTickInterval(std::max(1.0, std::ceil(niceStep(axisX_->max() - axisX_->min()))));
    }
    navigator->setText(n > 0 ? pageText() : QString());
    btPrior->setEnabled(page_ > 1);
    btNext->setEnabled(page_ < pageCount());
}

void SensorChartView::setMarks(bool on)
{
    for (QLineSeries* s : series_) {
        s->setPointsVisible(on);
        s->setPointLabelsVisible(on);
    }
}

// Finds the nearest point by x alone; the height of the click does not count, and of equally near
// points the earlier wins. The pointer leads into data_ and holds until the next setData.
const ChartPoint* SensorChartView::pointAt(int series, const QPointF& at) const
{
    if (series < 0 || series >= int(data_.size()) || data_[size_t(series)].empty())
        return nullptr;
    const auto& pts = data_[size_t(series)];
    const double x = byTime_ ? at.x() : at.x();
    const ChartPoint* best = nullptr;
    double bestD = 0;
    for (const ChartPoint& p : pts) {
        const double px = byTime_ ? double(msOf(p.x)) : p.x;
        const double d = std::fabs(px - x);
        if (!best || d < bestD) {
            best = &p;
            bestD = d;
        }
    }
    return best;
}

QImage SensorChartView::picture(const QSize& size) const
{
    const QSize s = size.isValid() ? size : (view->size().isEmpty() ? QSize(900, 500) : view->size());
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels; the white also fills the strips left when render keeps
    // the view's proportions in another shape.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    view->render(&p, QRectF(QPointF(0, 0), QSizeF(s)));
    return img;
}

}  // namespace corvane
