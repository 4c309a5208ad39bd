/*
 * Lays out a chart dialog on top of SensorChartDialog and fills it from the track points the host
 * supplies. refresh_diag rebuilds data_ from the host and the check boxes, then pushes both
 * curves, the scale and the view options into Chart1. A click on a point travels back through
 * Chart1ClickSeries into the read-only edSpeed box.
 */
#include "analysis/windows/tfmin4.h"

#include "shell/windows/named_widget.h"

#include "analysis/windows/chart_view.h"
#include "shell/language.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TfmIn4::TfmIn4(QWidget* parent)
    : SensorChartDialog(QStringLiteral("fmIn4"), QStringLiteral("Диаграмма входа №4"), QSize(960, 560), parent)
{
    auto* column = new QVBoxLayout(this);
    auto* heading = named(new QLabel(QStringLiteral("Диаграмма сообщений с аналогового входа №4"), this), "lbHeading");
    column->addWidget(heading);
    addToolBar(column);

    Chart1 = new SensorChartView(QStringLiteral("Динамика значений со входа №4"),
                                 {QStringLiteral("Условные еденицы"), QStringLiteral("Бортовое напряжение")}, this);
    column->addWidget(Chart1, 1);

    auto* controls = new QGridLayout;
    colpag = named(new QSpinBox(this), "colpag");
    colpag->setRange(0, 1000);
    controls->addWidget(named(new QLabel(QStringLiteral("Количество точек на странице:"), this), "lbColpag"), 0, 0);
    controls->addWidget(colpag, 0, 1);
    chTime = named(new QCheckBox(QStringLiteral("Масштабировать график по времени"), this), "chTime");
    chData = named(new QCheckBox(QStringLiteral("Подписи данных"), this), "chData");
    chUb = named(new QCheckBox(QStringLiteral("Показать диаграмму бортового напряжения"), this), "chUb");
    chUb->setChecked(true);
    controls->addWidget(chTime, 0, 2);
    controls->addWidget(chData, 1, 2);
    controls->addWidget(chUb, 2, 2);
    edSpeed = named(new QLineEdit(this), "edSpeed");
    edSpeed->setReadOnly(true);
    controls->addWidget(edSpeed, 1, 0, 1, 2);
    AdvGlowButton1 = named(new QPushButton(QStringLiteral("Закрыть"), this), "AdvGlowButton1");
    controls->addWidget(AdvGlowButton1, 2, 3);
    controls->setColumnStretch(2, 1);
    column->addLayout(controls);

    connect(chTime, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    connect(chUb, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    connect(chData, &QCheckBox::clicked, this, [this] { refresh_diag(); });
    // A new page size goes straight to the chart, because the points do not depend on it; the
    // check boxes above run a full rebuild.
    connect(colpag, &QSpinBox::valueChanged, this, [this](int n) { Chart1->setPointsPerPage(n); });
    connectCommon();
}

void TfmIn4::refresh_diag()
{
    // Emptied first, so that without a host the chart is cleared instead of keeping the previous
    // track.
    data_ = In4Chart();
    if (host_)
        data_ = buildIn4Chart(host_->chartTrackPoints(), host_->chartTimeRule(), chTime->isChecked(),
                              chUb->isChecked());
    // Only data_.values sets the top; the voltage curve does not count. Values 120, 340 and 95
    // give 340. No points, or none above zero, leave 0, and 1 is passed instead so the scale is
    // not empty.
    double top = 0;
    for (const ChartPoint& p : data_.values)
        top = std::max(top, p.y);
    Chart1->setData({data_.values, data_.voltage}, top > 0 ? top : 1, restr(1105), data_.xMax,
                    chTime->isChecked());
    Chart1->setMarks(chData->isChecked());
    Chart1->setPointsPerPage(colpag->value());
}

void TfmIn4::Chart1ClickSeries(int, const ChartPoint& point)
{
    // The series index is ignored, so a click on either curve is worded by the same function.
    edSpeed->setText(in4PointText(point));
}

}  // namespace corvane
