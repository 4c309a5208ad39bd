/*
 * Lists the fuel events detected in report 4's readings and lets the user print, export or locate
 * them. detect() finds the events and passes them to places_; the answer arrives in placed(),
 * which stores them in events_ and has fill() write the grid and the totals. When report 4 has no
 * readings, the host is asked to build it and to call detect() afterwards. placesWait_ decides
 * whether an answer is still wanted, and clearing the list or hiding the window gives it up. Grid
 * row j shows events_[j], which the map click depends on.
 */
#include "analysis/windows/tfmsliv.h"

#include "analysis/csv_export.h"
#include "analysis/grid_print.h"
#include "analysis/windows/report4_page.h"
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/xlsx_export.h"
#include "shell/grid_sizing.h"
#include "shell/language_headers.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace corvane {

namespace {

QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TfmSliv::TfmSliv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSliv"));
    setWindowTitle(QStringLiteral("Отчет по заправкам и сливам топлива"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    resize(640, 480);
    auto* column = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    btPrint = captionButton(this, "btPrint", QStringLiteral("Печать"));
    btExcel = captionButton(this, "btExcel", QStringLiteral("В Excel"));
    AdvGlowButton1 = captionButton(this, "AdvGlowButton1", QStringLiteral("Строить"));
    AdvGlowButton2 = captionButton(this, "AdvGlowButton2", QStringLiteral("Закрыть"));
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(btPrint);
    buttons->addWidget(btExcel);
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton2);
    column->addLayout(buttons);

    rich1 = new QTextEdit(this);
    rich1->setObjectName(QStringLiteral("rich1"));
    rich1->setReadOnly(true);
    rich1->setLineWrapMode(QTextEdit::NoWrap);
    rich1->setMaximumHeight(130);
    column->addWidget(rich1);

    PanelRep4 = new QFrame(this);
    PanelRep4->setObjectName(QStringLiteral("PanelRep4"));
    PanelRep4->setFrameShape(QFrame::StyledPanel);
    auto* busy = new QVBoxLayout(PanelRep4);
    auto* wait = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), PanelRep4);
    wait->setObjectName(QStringLiteral("PanelRep4Label"));
    busy->addWidget(wait);
    pbrep4 = new QProgressBar(PanelRep4);
    pbrep4->setObjectName(QStringLiteral("pbrep4"));
    busy->addWidget(pbrep4);
    PanelRep4->hide();
    column->addWidget(PanelRep4);

    // FormCreate: the headings.
    sgSliv = new QTableWidget(1, 5, this);
    sgSliv->setObjectName(QStringLiteral("sgSliv"));
    sgSliv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSliv->verticalHeader()->hide();
    sgSliv->verticalHeader()->setDefaultSectionSize(18);
    sgSliv->setHorizontalHeaderLabels(gridHeaderTexts(QStringLiteral("fmSliv.sgSliv")));
    column->addWidget(sgSliv, 1);

    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    itExcel1 = pmExport->addAction(QStringLiteral("Прямой экспорт в Excel"));
    itExcel1->setObjectName(QStringLiteral("itExcel1"));
    itExcel2 = pmExport->addAction(QStringLiteral("Сохранить в CSV-файл"));
    itExcel2->setObjectName(QStringLiteral("itExcel2"));

    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { close(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btExcel, &QPushButton::clicked, this,
            [this] { pmExport->popup(btExcel->mapToGlobal(QPoint(0, btExcel->height()))); });
    connect(itExcel1, &QAction::triggered, this, [this] { itExcel1Click(); });
    connect(itExcel2, &QAction::triggered, this, [this] { itExcel2Click(); });
    // The current row is -1 when the grid has no current cell. Valid rows are shifted by one
    // because sgSlivSelectCell() counts the title row as 0.
    connect(sgSliv, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (r >= 0)
            sgSlivSelectCell(r + 1);
    });
    // A click on the cell that is already current does not change it, so this second connection
    // lets the user centre the map on the same event again.
    connect(sgSliv, &QTableWidget::cellClicked, this, [this](int r, int) { sgSlivSelectCell(r + 1); });
    connect(&places_, &FuelEventPlaces::placed, this, &TfmSliv::placed);
    placesWait_.setControl(AdvGlowButton1);
}

void TfmSliv::hideEvent(QHideEvent* event)
{
    // Closed: the places awaited are not listed when they come.
    if (!event->spontaneous())
        dropPlaces();
    QDialog::hideEvent(event);
}

void TfmSliv::dropPlaces()
{
    placesWait_.drop();
    PanelRep4->hide();
}

// Also gives up a lookup in progress, otherwise its answer would fill the list just emptied. The
// header text is written back without the totals, which belonged to the old events.
void TfmSliv::clearList()
{
    const bool had = !events_.empty();
    events_.clear();
    dropPlaces();
    setHeaderLines(*rich1, headerLines_);
    // The host redraws the map on eventsChanged(), so it is told only if there were events to
    // remove.
    emptyReportGrid(*sgSliv);
    if (had && host_)
        host_->eventsChanged();
}

void TfmSliv::reportChanged()
{
    // Taken before clearList(), which writes headerLines_ into rich1.
    headerLines_ = report_ ? report_->headerLines() : QStringList();
    clearList();
}

void TfmSliv::AdvGlowButton1Click()
{
    // buildReport() starts work, so it stands last and is reached only when the readings are
    // empty. If it returns true, the list stays empty until the host calls detect(); if false,
    // detection runs on what is there.
    if (report_ && host_ && report_->readings().empty() && host_->buildReport()) {
        clearList();
        return;
    }
    detect();
}

void TfmSliv::detect()
{
    // Comes before the check below, so a window without report or host shows an empty list rather
    // than old events.
    clearList();
    if (!report_ || !host_)
        return;
    std::vector<FuelEvent> found =
        detectFuelEvents(fuelLevelRows(report_->readings()), host_->fuelJump(), host_->fuelGapFilter());
    if (!found.empty()) {
        // An equal minimum and maximum make the bar a busy indicator, as the lookup reports no
        // progress.
        pbrep4->setRange(0, 0);
        PanelRep4->show();
        // found is moved away here; events_ stays empty until placed() receives the events back,
        // so fuelEvents() returns none in between.
        placesWait_.await(places_.place(host_->slivConnection(), host_->dataSource(), host_->selectedObjectId(),
                                        host_->coordFormat(), std::move(found)));
        return;
    }
    // With nothing to look up, the totals are written at once. The host needs no call, since
    // clearList() has already reported the removal of old events.
    fill();
}

void TfmSliv::placed(quint64 ticket, const std::vector<FuelEvent>& events)
{
    // Refuses the answer to a lookup that was dropped, so it cannot overwrite a newer list.
    if (!placesWait_.take(ticket))
        return;
    PanelRep4->hide();
    events_ = events;
    fill();
    // Called after events_ is set, because the host reads the events from this window when it
    // redraws.
    if (!events_.empty() && host_)
        host_->eventsChanged();
}

void TfmSliv::fill()
{
    sgSliv->clearContents();
    // The grid keeps at least one row: no events give one blank row, three events give three.
    sgSliv->setRowCount(std::max<int>(1, int(events_.size())));
    for (size_t j = 0; j < events_.size(); ++j) {
        // Events are numbered from 1 while grid rows start at 0, so events_[0] is number 1 in row
        // 0.
        const QStringList cells = fuelEventCells(int(j) + 1, events_[j]);
        for (int c = 0; c < cells.size(); ++c)
            sgSliv->setItem(int(j), c, new QTableWidgetItem(cells[c]));
    }
    auto_size(sgSliv);
    // The totals go into rich1 alone and headerLines_ stays without them. Printing reads rich1 and
    // so includes them; both exports pass headerLines_.
    setHeaderLines(*rich1, headerLines_ + fuelTotalsLines(fuelTotals(events_)));
}

void TfmSliv::sgSlivSelectCell(int row)
{
    // With two events, row 2 selects events_[1] and row 3 is ignored. The blank row of an empty
    // list arrives as row 1 and is refused too, as 1 is greater than 0.
    if (row < 1 || row > int(events_.size()) || !host_)
        return;
    const FuelEvent& e = events_[size_t(row - 1)];
    // An event whose place was not found has no position to show, so the map stays where it is.
    if (e.placed)
        host_->showPlace(e.lon, e.lat);
}

void TfmSliv::btPrintClick()
{
    if (!output_)
        return;
    const TextReport report =
        gridReport(QStringLiteral("fmSliv.fr4"), headerLinesOf(*rich1), gridOf(*sgSliv));
    // This window stays on top and could cover the preview. hide() also passes through
    // hideEvent(), so places still awaited are dropped; the report was taken from the grid before
    // that.
    hide();
    output_->showReport(report);
    show();
}

void TfmSliv::itExcel1Click()
{
    if (!output_)
        return;
    const QString path = newReportXlsxPath(output_->exportsFolder());
    QString error;
    // On failure the host gets the reason and the file is not opened.
    if (!writeXlsx(path, fuelEventsSheet(headerLines_, gridOf(*sgSliv)), &error)) {
        output_->exportFailed(error);
        return;
    }
    output_->openFile(path);
}

void TfmSliv::itExcel2Click()
{
    if (!output_)
        return;
    hide();
    const QString path = output_->chooseCsvFile();
    // Shown again before the path is tested, so the window also comes back when no file was
    // chosen.
    show();
    if (path.isEmpty())
        return;
    QString error;
    if (!export_tocsv(path, headerLines_, gridOf(*sgSliv), true, &error))
        output_->exportFailed(error);
    else
        output_->csvSaved(path);
}

}  // namespace corvane
