/*
 * Gives the sensor chart windows their common behaviour around a chart that the derived class
 * builds in refresh_diag. Chart1, AdvGlowButton1 and the two buttons of addToolBar must exist
 * before connectCommon is called, because it connects to all four pointers. From then on clicks,
 * show events and language changes lead into the methods here, and save and print requests go out
 * through host_.
 */
#include "analysis/windows/sensor_chart_dialog.h"

#include "analysis/windows/chart_view.h"
#include "shell/language.h"
#include "shell/language_headers.h"
#include "shell/windows/named_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

SensorChartDialog::SensorChartDialog(const QString& name, const QString& title, QSize size, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    resize(size);
}

void SensorChartDialog::addToolBar(QVBoxLayout* column)
{
    auto* bar = new QHBoxLayout;
    btSave = named(new QToolButton(this), "btSave");
    btSave->setText(QStringLiteral("Сохранить"));
    btSave->setToolTip(QStringLiteral("Сохранение диаграммы в файл"));
    btSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btPrint = named(new QToolButton(this), "btPrint");
    btPrint->setText(QStringLiteral("Печать"));
    btPrint->setToolTip(QStringLiteral("Печать диаграммы"));
    btPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    bar->addWidget(btSave);
    bar->addWidget(btPrint);
    bar->addStretch();
    column->addLayout(bar);
}

void SensorChartDialog::connectCommon()
{
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { close(); });
    connect(btSave, &QToolButton::clicked, this, [this] { savepic(); });
    connect(btPrint, &QToolButton::clicked, this, [this] { printChart(); });
    connect(Chart1, &SensorChartView::pointClicked, this,
            [this](int series, const ChartPoint& p) { Chart1ClickSeries(series, p); });

    // The chart texts in the current language: the tool bar's hints, and a
    // shown chart built again with its axis title.
    Language::instance().addCaptionHook(Language::Captions::Charts, this, [this] {
        // The texts are looked up by the object name given to the constructor. A list too short to
        // reach ChartPrint leaves the old hints in place.
        const QStringList texts = chartTexts(objectName());
        if (texts.size() > ChartPrint) {
            btSave->setToolTip(texts[ChartSave]);
            btPrint->setToolTip(texts[ChartPrint]);
        }
        if (isVisible())
            refresh_diag();
    });
}

void SensorChartDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; the chart built earlier is kept then.
    if (!event->spontaneous())
        refresh_diag();
}

bool SensorChartDialog::savepic()
{
    if (!host_)
        return false;
    // The window stays on top, so it could cover the file dialog if it were not hidden first.
    hide();
    const QString path = host_->choosePictureFile();
    bool ok = true;
    if (!path.isEmpty()) {
        ok = Chart1->picture().save(path);
        if (!ok)
            host_->chartMessage(QStringLiteral("Не удалось сохранить диаграмму в файл ") + path);
    }
    // This show is not spontaneous, so showEvent builds the chart again, whether the file was
    // saved, failed or was not chosen.
    show();
    return ok;
}

void SensorChartDialog::printChart()
{
    if (host_)
        host_->printPicture(Chart1->picture());
}

}  // namespace corvane
