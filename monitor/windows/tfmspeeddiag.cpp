/*
 * Draws a speed chart one page at a time and turns a click on the line into a place on the map.
 * fill copies the data, and a change of page, page size or language leads to showPage, which
 * rebuilds the series from that copy. A click is mapped back to an index in the full data; the
 * host supplies the lookup, and the place arrives later in placeAnswered, where a ticket decides
 * whether it still counts. Saving and printing grab the chart widget as a picture while the window
 * is hidden.
 */
#include "monitor/windows/tfmspeeddiag.h"

#include "shell/daycount.h"
#include "shell/language.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace corvane {
namespace {

// A local day count as the chart axis' milliseconds (the fields shown as they are).
qint64 axisMs(double local)
{
    // Rebuilding the value from its date and time makes it local time, which is how the axis
    // prints it. Converting the original directly could shift the labels if it carried another
    // time zone.
    const QDateTime fields = fromDayCount(local);
    return QDateTime(fields.date(), fields.time()).toMSecsSinceEpoch();
}

QToolButton* toolButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

}  // namespace

TfmSpeedDiag::TfmSpeedDiag(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSpeedDiag"));
    setWindowTitle(QStringLiteral("Диаграмма скорости движения"));
    resize(828, 585);
    connect(&lookup_, &SpeedChartPlaceLookup::answered, this, &TfmSpeedDiag::placeAnswered);
    // Replaceable, so that a path can be supplied without a dialog. An empty string means
    // cancelled.
    chooseFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Сохранение диаграммы в файл"), QString(),
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QToolButton* save = toolButton("btSave", QStringLiteral("Сохранить"), this);
    QToolButton* print = toolButton("btPrint", QStringLiteral("Печать"), this);
    connect(save, &QToolButton::clicked, this, [this] { savepic(); });
    connect(print, &QToolButton::clicked, this, [this] { printChart(); });
    tools->addWidget(save);
    tools->addWidget(print);
    edSpeed = new QLineEdit(this);
    edSpeed->setObjectName(QStringLiteral("edSpeed"));
    edSpeed->setReadOnly(true);
    tools->addWidget(edSpeed, 1);
    chData = new QCheckBox(QStringLiteral("Подписи данных"), this);
    chData->setObjectName(QStringLiteral("chData"));
    connect(chData, &QCheckBox::clicked, this, [this] { chDataClick(); });
    tools->addWidget(chData);
    QToolButton* close = toolButton("AdvGlowButton1", QStringLiteral("Закрыть"), this);
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    tools->addWidget(close);
    layout->addLayout(tools);

    auto* chart = new QChart;
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    QPen pen = Series1->pen();
    pen.setWidth(3);
    Series1->setPen(pen);
    chart->addSeries(Series1);
    chart->legend()->hide();
    axisX_ = new QDateTimeAxis(chart);
    axisX_->setFormat(QStringLiteral("dd-MM HH:mm:ss"));
    axisY_ = new QValueAxis(chart);
    axisY_->setTitleText(QStringLiteral("км/ч"));
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    // A series can be attached only to an axis already added to its chart, so this follows both
    // addAxis calls.
    Series1->attachAxis(axisX_);
    Series1->attachAxis(axisY_);
    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(Chart1, 1);
    connect(Series1, &QLineSeries::clicked, this, [this](const QPointF& p) { seriesClicked(p); });

    auto* paging = new QHBoxLayout;
    auto* navLabel = new QLabel(QStringLiteral("Навигация по страницам:"), this);
    navLabel->setObjectName(QStringLiteral("Label1"));
    paging->addWidget(navLabel);
    navigator = new QSpinBox(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    // Set before the connection: raising the initial 0 to 1 emits valueChanged, and showPage would
    // then run before pageText and colpag exist.
    navigator->setRange(1, 1);
    // The navigator counts from 1 and showPage from 0, so 3 in the box shows page 2.
    connect(navigator, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    paging->addWidget(navigator);
    // The page-number text follows the language itself (restr1422).
    pageText = new QLabel(this);
    paging->addWidget(pageText);
    paging->addStretch();
    auto* perPageLabel = new QLabel(QStringLiteral("Количество точек на странице:"), this);
    perPageLabel->setObjectName(QStringLiteral("Label2"));
    paging->addWidget(perPageLabel);
    colpag = new QSpinBox(this);
    colpag->setObjectName(QStringLiteral("colpag"));
    colpag->setRange(0, 1000);
    connect(colpag, &QSpinBox::valueChanged, this, [this] { colpagChange(); });
    paging->addWidget(colpag);
    layout->addLayout(paging);
    connect(&Language::instance(), &Language::languageChanged, this, [this] { showPage(page_); });
    // Comes last because showPage uses the navigator, the page text and colpag. With no data yet
    // it just fills in the page text and range.
    showPage(0);
}

void TfmSpeedDiag::fill(const SpeedChartData& data)
{
    data_ = data;
    axisY_->setTitleText(data.axisTitle);
    Chart1->chart()->setTitle(data.titleLines.join(QStringLiteral("<br>")));
    // Reset first, because colpagChange redraws whatever page_ says.
    page_ = 0;
    colpagChange();
}

int TfmSpeedDiag::pages() const
{
    return speedChartPages(int(data_.points.size()), colpag->value());
}

// Counts the points on the page drawn, not those in the whole data.
int TfmSpeedDiag::shownPoints() const
{
    return Series1->count();
}

void TfmSpeedDiag::showPage(int page)
{
    const int n = int(data_.points.size());
    const auto [first, count] = speedChartPage(n, colpag->value(), page);
    // std::clamp requires its lower bound not to exceed the upper one, so pages() must be at least
    // 1 even without points.
    page_ = std::clamp(page, 0, pages() - 1);
    QList<QPointF> shown;
    shown.reserve(count);
    // Both limits start at 0, so the speed axis includes zero even when the page holds only high
    // speeds.
    double low = 0, high = 0;
    for (int i = first; i < first + count; ++i) {
        const QPointF& p = data_.points[i];
        shown.push_back(QPointF(double(axisMs(p.x())), p.y()));
        high = std::max(high, p.y());
        low = std::min(low, p.y());
    }
    // One replace instead of separate appends lets the chart update once.
    Series1->replace(shown);
    if (count > 0) {
        // Takes the first and last points as the time limits, so the points must be in time order.
        // A single point gets an extra 1000 ms, as the range would otherwise have no width.
        axisX_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(shown.front().x())),
                         QDateTime::fromMSecsSinceEpoch(qint64(shown.back().x()) + (count == 1 ? 1000 : 0)));
        // Leaves 5 percent of headroom: speeds up to 80 give an axis from 0 to 84. If every speed
        // is 0, the axis runs from 0 to 1 instead of collapsing.
        axisY_->setRange(low, high > low ? high * 1.05 : low + 1);
    }
    pageText->setText(restr(1422)
                          .replace(QStringLiteral("[PAGE#]"), QString::number(page_ + 1))
                          .replace(QStringLiteral("[TOTALPAGES#]"), QString::number(pages())));
    // Without the blocker, setting the range or value would emit valueChanged and call showPage
    // again from within itself.
    const QSignalBlocker block(navigator);
    navigator->setRange(1, pages());
    navigator->setValue(page_ + 1);
}

void TfmSpeedDiag::colpagChange()
{
    // The current page is kept, not reset; showPage limits it to the pages that now exist.
    showPage(page_);
    chDataClick();
}

void TfmSpeedDiag::chDataClick()
{
    const bool on = chData->isChecked();
    Series1->setPointLabelsVisible(on);
    Series1->setPointLabelsFormat(QStringLiteral("@yPoint"));
    Series1->setPointsVisible(on);
}

void TfmSpeedDiag::seriesClicked(const QPointF& point)
{
    // The nearest point of the page shown.
    const auto [first, count] = speedChartPage(int(data_.points.size()), colpag->value(), page_);
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        // Only the distance in time counts, since a click may land on the line between two points.
        // With points at 1000 and 3000 ms, a click at 1800 is 800 and 1200 away and picks the
        // first.
        const double d = std::abs(Series1->at(i).x() - point.x());
        // The strict comparison keeps the earlier point on a tie.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // best counts within the page, so the page's first index is added: 3 on a page starting at 50
    // is point 53. An empty page leaves -1 and the click does nothing.
    if (best >= 0)
        Chart1ClickSeries(first + best);
}

void TfmSpeedDiag::Chart1ClickSeries(int index)
{
    if (!host_ || index < 0 || index >= data_.points.size())
        return;
    // Without a lookup the click is dropped entirely, and the text field keeps its previous
    // content.
    const std::optional<SpeedChartLookup> lookup = host_->chartLookup();
    if (!lookup)
        return;
    const QPointF p = data_.points[index];
    edSpeed->setText(speedPointText(p.x(), p.y(), host_->speedInKmh()));
    // The search uses the original day count, not the axis milliseconds. Storing the new ticket
    // makes answers to earlier clicks stale.
    awaitedLookup_ = lookup_.find(*lookup, p.x());
}

void TfmSpeedDiag::placeAnswered(quint64 ticket, bool found, double lon, double lat, const QString& error)
{
    if (ticket != awaitedLookup_)
        return;  // an earlier click's place
    awaitedLookup_ = 0;
    if (!host_)
        return;
    // An error takes precedence over a found place. With neither, the map stays where it is.
    if (!error.isEmpty())
        host_->lookupFailed(error);
    else if (found)
        host_->centreOn(lon, lat);
}

bool TfmSpeedDiag::savePicture(const QString& path)
{
    // grab renders the widget even while the window is hidden, which savepic and printChart rely
    // on.
    const QPixmap picture = Chart1->grab();
    return picture.save(path, "BMP");
}

void TfmSpeedDiag::savepic()
{
    // Remembered so that a window already hidden before the call is not shown afterwards.
    const bool wasVisible = isVisible();
    hide();
    QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty()) {
        // "chart" becomes "chart.bmp", "chart.BMP" is kept, and "chart.png" becomes
        // "chart.png.bmp", matching the format always written.
        if (!path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            path += QStringLiteral(".bmp");
        savePicture(path);
    }
    if (wasVisible)
        show();
}

void TfmSpeedDiag::printChart()
{
    const bool wasVisible = isVisible();
    hide();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, parentWidget());
    // The preview may ask for painting repeatedly, for instance after a change of page setup, so
    // each call draws everything afresh.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        QPainter painter(p);
        const QRect page = painter.viewport();
        const QPixmap picture = Chart1->grab();
        // Fits the picture without distortion: 800 by 400 on a 2000 by 1500 page becomes 2000 by
        // 1000.
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(page.topLeft(), size), picture);
    });
    // Blocks until the preview closes, so the local printer outlives its use.
    preview.exec();
    if (wasVisible)
        show();
}

void TfmSpeedDiag::showOnTop()
{
    speedDiagOnTop_ = true;
    // Changing a window flag hides a visible window in Qt, so show() has to follow.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
}

void TfmSpeedDiag::closeEvent(QCloseEvent* event)
{
    // Only closing clears the mark; the temporary hide() during saving and printing does not pass
    // through here.
    speedDiagOnTop_ = false;
    QDialog::closeEvent(event);
}

}  // namespace corvane
