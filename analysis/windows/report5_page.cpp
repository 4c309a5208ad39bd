/*
 * Builds the summary report for the checked objects and manages the check list shared with the
 * driver pages. refresh_report5 copies all inputs into run_; askNext hands store_ one request at a
 * time, and computed adds the answered object's rows and calls askNext again until finishRun shows
 * the grid. A nonzero ticket_ means a run is in progress, and answers with another ticket are
 * dropped. Separately, AdvOfficePager3Change and objectChanging switch the list between drivers
 * and objects, keeping the hidden mode's checks in otherChecks_.
 */
#include "analysis/windows/report5_page.h"
#include "platform/worker_call.h"

#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

namespace corvane {

namespace {

// sgRep5DrawCell in the brief layout: the two rows of odd objects RGB 253,
// 253, 184, of even objects RGB 219, 253, 254; the text right-aligned 4
// pixels inside the cell, at its top.
class BriefDelegate : public QStyledItemDelegate {
public:
    BriefDelegate(const Report5Page& page, QObject* parent) : QStyledItemDelegate(parent), page_(page) {}

    // The layout is asked at each paint, so switching it needs no new delegate. The brief branch
    // bypasses the base painting, selection highlight included.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!page_.brief()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // Model rows start at 0 below the titles, two to an object: rows 0 and 1 give k = 1, rows
        // 2 and 3 give k = 2.
        const int k = index.row() / 2 + 1;
        p->fillRect(option.rect, k % 2 == 1 ? QColor(253, 253, 184) : QColor(219, 253, 254));
        p->setPen(Qt::black);
        p->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignTop, index.data().toString());
    }

private:
    const Report5Page& page_;
};

QToolButton* button(QWidget* parent, const char* name, const QString& caption, int tag = -1)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(caption);
    if (tag >= 0)
        b->setProperty("Tag", tag);
    return b;
}

}  // namespace

Report5Page::Report5Page(ReportsPanel& panel, Settings& settings, Report5Host& host, QObject* parent)
    : QObject(parent), panel_(panel), settings_(settings), host_(host)
{
    const ReportsPanel::Page& p = panel.page(kPage);
    auto* row = new QHBoxLayout;
    rbRep5_1 = new QRadioButton(QStringLiteral("Развернутый"), p.page);
    rbRep5_1->setObjectName(QStringLiteral("rbRep5_1"));
    rbRep5_1->setChecked(true);
    rbRep5_2 = new QRadioButton(QStringLiteral("Краткий"), p.page);
    rbRep5_2->setObjectName(QStringLiteral("rbRep5_2"));
    btRep5 = button(p.page, "btRep5", QStringLiteral("Построить (обновить) отчет"));
    btS1 = button(p.page, "btS1", QStringLiteral("Выделить все объекты"), 0);
    btS2 = button(p.page, "btS2", QStringLiteral("Отменить все объекты"), 1);
    btS3 = button(p.page, "btS3", QStringLiteral("Инвертировать выделение"), 2);
    // The kind and the build button above, the choice of objects below: one
    // row of all six would keep the panel beside the map too wide for a
    // laptop's screen.
    for (QWidget* w : {static_cast<QWidget*>(rbRep5_1), static_cast<QWidget*>(rbRep5_2),
                       static_cast<QWidget*>(btRep5)})
        row->addWidget(w);
    row->addStretch();
    auto* choice = new QHBoxLayout;
    for (QWidget* w : {btS1, btS2, btS3})
        choice->addWidget(w);
    choice->addStretch();
    if (auto* column = qobject_cast<QVBoxLayout*>(p.page->layout())) {
        column->insertLayout(2, row);
        column->insertLayout(3, choice);
    }

    pbRep51 = p.progress;
    // The two extra bars exist only if the processing panel has a layout, so their users must
    // allow for null, as askNext does.
    if (QLayout* busy = p.processing->layout()) {
        pbRep52 = new QProgressBar(p.processing);
        pbRep52->setObjectName(QStringLiteral("pbRep52"));
        pbRep53 = new QProgressBar(p.processing);
        pbRep53->setObjectName(QStringLiteral("pbRep53"));
        busy->addWidget(pbRep52);
        busy->addWidget(pbRep53);
    }
    // A view does not take ownership of its delegate, so the grid is also made its parent.
    p.grid->setItemDelegate(new BriefDelegate(*this, p.grid));

    connect(rbRep5_1, &QRadioButton::clicked, this, [this] { rbRep5_1Click(); });
    connect(rbRep5_2, &QRadioButton::clicked, this, [this] { rbRep5_1Click(); });
    connect(btRep5, &QToolButton::clicked, this, [this] { btRep5Click(); });
    for (QToolButton* b : {btS1, btS2, btS3})
        connect(b, &QToolButton::clicked, this, [this, b] { btS3Click(b->property("Tag").toInt()); });
    connect(panel.AdvOfficePager3, &QTabWidget::currentChanged, this,
            [this](int page) { AdvOfficePager3Change(page); });
    // Gives the first page change the page really shown to compare with.
    lastPage_ = panel.AdvOfficePager3->currentIndex();
    connect(&store_, &SummaryStore::computed, this, &Report5Page::computed);
    rbRep5_1Click();
}

bool Report5Page::brief() const
{
    return rbRep5_2->isChecked();
}

// Works on a copy: the padding row must not get into run_.grid, whose row count tells finishRun
// whether any object was added.
void Report5Page::showGrid(const ReportGrid& grid)
{
    ReportGridView* g = panel_.page(kPage).grid;
    ReportGrid shown = grid;
    if (shown.rowCount() < 2)
        shown.addRow({});  // at least one (empty) row under the titles
    g->gridModel().setGrid(std::move(shown));
    g->viewport()->update();
}

// A report on screen is not converted: the grid is emptied in the chosen layout and the report has
// to be built again.
void Report5Page::rbRep5_1Click()
{
    panel_.summaryBrief = brief();
    showGrid(report5EmptyGrid(brief()));
}

void Report5Page::btRep5Click()
{
    refresh_report5();
}

// Copies everything the run needs, so changes to settings, period or check marks made meanwhile do
// not reach the objects still waiting.
void Report5Page::refresh_report5()
{
    if (running())
        return;
    const bool isBrief = brief();
    panel_.summaryBrief = isBrief;
    const ReportsPanel::Page& p = panel_.page(kPage);
    QListWidget* list = panel_.lbDrivers;
    const std::vector<obj> objects = host_.summaryObjects();
    const TimeRule rule = host_.summaryTimeRule();
    const PeriodBounds bounds = periodBounds(panel_.period(kTag), rule);
    const DataSource source = host_.summaryDataSource();
    const FilterContext filter = host_.summaryFilter();
    run_ = Run();
    run_.view.brief = isBrief;
    run_.view.speedInKmh = settings_.speedInKmh;
    run_.view.avgSpeedWithStops = settings_.avgSpeedWithStops;
    run_.view.engineHoursByIgnition = settings_.engineHoursByIgnition;
    run_.params = host_.summaryConnection();
    // Rows and objects are paired by position, so the list must be in object mode and in the order
    // of summaryObjects.
    for (int i = 0; i < list->count() && i < int(objects.size()); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            const obj& o = objects[size_t(i)];
            run_.items.push_back({i, o, report5Request(o, settings_, source, bounds, rule, filter)});
        }
    run_.grid.columns = isBrief ? 5 : 9;
    run_.grid.addRow(report5Titles(isBrief));

    // The layout stays the run's until it ends: the grid is built in it and
    // the print and the sheet read it.
    btRep5->setEnabled(false);
    rbRep5_1->setEnabled(false);
    rbRep5_2->setEnabled(false);
    // The maximum is at least 1, because a range of 0 to 0 would turn the bar into a busy
    // indicator.
    pbRep51->setRange(0, std::max(1, list->count()));
    pbRep51->setValue(1);
    p.processing->show();
    showGrid(report5EmptyGrid(isBrief));
    // With nothing checked this ends the run at once and the empty grid stays.
    askNext();
}

void Report5Page::askNext()
{
    if (pbRep52)
        pbRep52->setValue(1);
    if (run_.next >= run_.items.size() || programClosing()) {
        finishRun();
        return;
    }
    ticket_ = store_.compute(run_.params, run_.items[run_.next].request);
}

void Report5Page::computed(quint64 ticket, bool ok, const WindowFigures& figures, const QString& error)
{
    // Between runs ticket_ is 0, so an answer numbered 0 would match without the second test.
    if (ticket != ticket_ || ticket == 0)
        return;
    const RunItem& item = run_.items[run_.next];
    // The first failure ends the run without asking for the remaining objects; finishRun still
    // shows the rows collected so far.
    if (!ok) {
        host_.summaryFailed(QStringLiteral("Сводный отчет остановлен на объекте ") + QString::number(item.object.id_obj)
                            + QStringLiteral(": ") + error);
        finishRun();
        return;
    }
    addReport5Rows(run_.grid, item.object, figures, run_.view);
    // The bar follows the object's row in the whole list, unchecked rows included. With 10
    // objects, row 3 sets it to 5, and row 9 would give 11 and is held at 10.
    pbRep51->setValue(std::min(item.row + 2, pbRep51->maximum()));
    ++run_.next;
    askNext();
}

void Report5Page::finishRun()
{
    ticket_ = 0;
    btRep5->setEnabled(true);
    rbRep5_1->setEnabled(true);
    rbRep5_2->setEnabled(true);
    if (programClosing())
        return;  // the program is ending
    const ReportsPanel::Page& p = panel_.page(kPage);
    p.processing->hide();
    // A count of 1 means the titles alone; the empty grid shown at the start then stays.
    if (run_.grid.rowCount() > 1)
        showGrid(run_.grid);
    p.grid->resizeColumnsToContents();
}

void Report5Page::btS3Click(int tag)
{
    QListWidget* list = panel_.lbDrivers;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool on = tag == 0 ? true : tag == 1 ? false : item->checkState() != Qt::Checked;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QList<bool> Report5Page::checks() const
{
    QList<bool> out;
    const QListWidget* list = panel_.lbDrivers;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->checkState() == Qt::Checked);
    return out;
}

// Objects start unchecked, drivers with their own selected flag; AdvOfficePager3Change lays saved
// states over these. Driver mode without a selected object leaves the list empty.
void Report5Page::fillList(bool objectMode)
{
    QListWidget* list = panel_.lbDrivers;
    list->clear();
    auto add = [list](const QString& text, bool on) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    if (objectMode) {
        for (const obj& o : host_.summaryObjects())
            add(report5ObjectItem(o), false);
    } else if (const std::optional<obj> o = host_.summarySelected()) {
        for (const driv& d : o->drivers)
            add(d.name, d.selected);
    }
}

// Must run before the panel refills the list, while the checks on this page still belong to the
// objects.
void Report5Page::objectChanging()
{
    if (panel_.AdvOfficePager3->currentIndex() != kPage)
        return;
    // The panel fills the drivers and turns to page 0: keep the objects'
    // states for the way back.
    otherChecks_ = checks();
    // The page change that follows must not swap the lists, or the new drivers' checks would
    // replace the states just saved. The flag is used up by that one change.
    skipSwitch_ = true;
}

void Report5Page::AdvOfficePager3Change(int page)
{
    if (skipSwitch_) {
        skipSwitch_ = false;
        lastPage_ = page;
        return;
    }
    const bool wasObjects = lastPage_ == kPage;
    const bool isObjects = page == kPage;
    if (wasObjects != isObjects && page >= 0) {
        // The checks are read before fillList clears them, and otherChecks_ is replaced after the
        // loop has used it. Going from page 3 to page 1 restores the drivers' states and stores
        // the objects'. While otherChecks_ is still empty, fillList's defaults stand.
        const QList<bool> saved = checks();
        fillList(isObjects);
        QListWidget* list = panel_.lbDrivers;
        for (int i = 0; i < list->count() && i < otherChecks_.size(); ++i)
            list->item(i)->setCheckState(otherChecks_[i] ? Qt::Checked : Qt::Unchecked);
        otherChecks_ = saved;
    }
    lastPage_ = page;
}

}  // namespace corvane
