/*
 * Builds the report pager, the driver list and the menus of the dock panel, and moves report
 * periods between the pickers and day counts. The constructor fills the tags of each Page first,
 * because buildPage names widgets and wires handlers from them. A page has two tags: the period
 * tag finds its pickers, the export tag its print and export, and the two numberings overlap
 * without agreeing. The menus are shared by the pages, so opening one stores the tag that the
 * chosen item reads later. A change of object takes two calls, objectChanging to empty the grids
 * and objectChanged to load the drivers.
 */
#include "analysis/windows/reports_panel.h"

#include "shell/windows/tool_buttons.h"

#include "analysis/windows/report_grid_view.h"
#include "shell/daycount.h"
#include "shell/language_headers.h"
#include "shell/windows/section_typing.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

QToolButton* smallButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

// A report page in a scroll area that asks for no more width than its
// least: the page's wish for its whole width would widen the dock as its
// least width did.
class PageScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The width is whatever buildPage sets as the minimum, so that call decides the dock's
    // preferred width too; the height stays Qt's own.
    QSize sizeHint() const override { return {minimumWidth(), QScrollArea::sizeHint().height()}; }
};

// Taken at midnight, so the time of day comes from timeFraction alone and is not counted twice.
double dateDays(const QDateEdit* e)
{
    return toDayCount(QDateTime(e->date(), QTime(0, 0)));
}

double timeFraction(const QTimeEdit* e)
{
    // Milliseconds since midnight over the 86400000 of a day: 06:00:00 is 21600000 ms and gives
    // 0.25.
    return e->time().msecsSinceStartOfDay() / 86400000.0;
}

void setDateDays(QDateEdit* e, double t)
{
    // The floor drops any time part, so a full moment such as 45000.75 may be passed and selects
    // day 45000.
    e->setDate(fromDayCount(std::floor(t)).date());
}

void setTimeFraction(QTimeEdit* e, double t)
{
    // Subtracting the floor keeps the fraction in 0..1 for negative counts as well: -0.25 gives
    // 0.75.
    const double f = t - std::floor(t);
    // A fraction just below 1 can round up to 86400000, which is no valid QTime; the clamp holds
    // it at 23:59:59.999.
    e->setTime(QTime::fromMSecsSinceStartOfDay(int(std::clamp<qint64>(std::llround(f * 86400000.0), 0, 86399999))));
}

}  // namespace

ReportsPanel::ReportsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    paReportsCaptionBtn = smallButton(this, QStringLiteral("paReportsCaptionBtn"), QString(),
                                      QStyle::SP_TitleBarNormalButton);
    paReportsCaptionBtn->setCheckable(true);
    bar->addWidget(paReportsCaptionBtn);
    column->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    AdvOfficePager3 = new QTabWidget(split);
    AdvOfficePager3->setObjectName(QStringLiteral("AdvOfficePager3"));
    lbDrivers = new QListWidget(split);
    lbDrivers->setObjectName(QStringLiteral("lbDrivers"));
    split->addWidget(AdvOfficePager3);
    split->addWidget(lbDrivers);
    // Extra width is shared 4 to 1 between the pager and the driver list.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);

    // The four values are the period tag, the export tag, the print object and the print column
    // count; the widget pointers stay null until buildPage. The array order is also the tab order,
    // and objectChanged relies on index 0 being the first tab.
    pages_[0] = Page{4, 1, QStringLiteral("fr1"), 6};
    pages_[1] = Page{2, 4, QStringLiteral("fr4"), 6};
    pages_[2] = Page{3, 3, QStringLiteral("fr3"), 4};
    pages_[3] = Page{5, 5, QStringLiteral("fr7"), 0};
    buildPage(pages_[0], QStringLiteral("За период"), 6, "sgRep1", "richrep1", "AdvGlowButton10", "AdvGlowButton11",
              "PanelRep1", "pbrep1");
    buildPage(pages_[1], QStringLiteral("По уровню топлива"), 6, "sgRep4", "richRep4", "AdvGlowButton31",
              "AdvGlowButton34", "PanelRep4", "pbRep4");
    buildPage(pages_[2], QStringLiteral("По сработке датчиков"), 5, "sgRep3", "richrep3", "btprn3",
              "AdvGlowButton32", "panelrep3", "pbRep3");
    buildPage(pages_[3], QStringLiteral("Сводный"), 1, "sgRep5", nullptr, "btPrint5", "btExcel5", "PanelRep5",
              "pbRep51");
    buildMenus();
    // A click has already flipped the checkable button when this runs; setPinned then sets the
    // check from the panel's own state, so the two agree. setChecked emits no clicked signal, so
    // this does not loop.
    connect(paReportsCaptionBtn, &QToolButton::clicked, this, [this] { setPinned(!pinned_); });
}

// Fills the widget pointers of `p`, whose tags must be set already. The name arguments become
// object names, and a null `header` makes a page without a header box.
void ReportsPanel::buildPage(Page& p, const QString& caption, int columns, const char* grid, const char* header,
                             const char* print, const char* excel, const char* processing, const char* progress)
{
    p.page = new QWidget(AdvOfficePager3);
    auto* column = new QVBoxLayout(p.page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* period = new QGridLayout;
    // Picker and button names are built from the period tag, not the page index: the first page
    // has tag 4, so its start date is dt4_1.
    const QString n = QString::number(p.periodTag);
    p.date1 = new QDateEdit(p.page);
    p.time1 = new QTimeEdit(p.page);
    p.date2 = new QDateEdit(p.page);
    p.time2 = new QTimeEdit(p.page);
    p.date1->setObjectName(QStringLiteral("dt%1_1").arg(n));
    p.time1->setObjectName(QStringLiteral("tm%1_1").arg(n));
    p.date2->setObjectName(QStringLiteral("dt%1_2").arg(n));
    p.time2->setObjectName(QStringLiteral("tm%1_2").arg(n));
    for (QDateEdit* d : {p.date1, p.date2}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {p.time1, p.time2})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QDateTimeEdit* e : std::initializer_list<QDateTimeEdit*>{p.date1, p.time1, p.date2, p.time2})
        SectionTyping::install(e);
    p.btDate1 = smallButton(p.page, QStringLiteral("btDate%1_1").arg(n), QStringLiteral("Установить дату"),
                            QStyle::SP_FileDialogContentsView);
    p.btTime1 = smallButton(p.page, QStringLiteral("btTime%1_1").arg(n),
                            QStringLiteral("Установить начальное время"), QStyle::SP_BrowserReload);
    p.btDate2 = smallButton(p.page, QStringLiteral("btDate%1_2").arg(n), QStringLiteral("Установить дату"),
                            QStyle::SP_FileDialogContentsView);
    p.btTime2 = smallButton(p.page, QStringLiteral("btTime%1_2").arg(n),
                            QStringLiteral("Установить конечное время"), QStyle::SP_BrowserReload);
    for (QToolButton* b : {p.btDate1, p.btTime1, p.btDate2, p.btTime2})
        b->setProperty("Tag", p.periodTag);
    period->addWidget(p.date1, 0, 0);
    period->addWidget(p.btDate1, 0, 1);
    period->addWidget(p.time1, 0, 2);
    period->addWidget(p.btTime1, 0, 3);
    period->addWidget(p.date2, 1, 0);
    period->addWidget(p.btDate2, 1, 1);
    period->addWidget(p.time2, 1, 2);
    period->addWidget(p.btTime2, 1, 3);
    period->setColumnStretch(4, 1);
    column->addLayout(period);

    auto* buttons = new QHBoxLayout;
    // Only the page with period tag 4 gets this button, which is why it is a member of the panel
    // and not of Page.
    if (p.periodTag == 4) {
        AdvGlowButton9 = textToolButton(p.page, "AdvGlowButton9", QStringLiteral("Диаграмма скорости"));
        buttons->addWidget(AdvGlowButton9);
    }
    p.btPrint = textToolButton(p.page, print, QStringLiteral("Печать"));
    p.btExcel = textToolButton(p.page, excel, QStringLiteral("В Excel"));
    // This is the export tag, while the period buttons above carry the period tag under the same
    // property name.
    p.btExcel->setProperty("Tag", p.exportTag);
    buttons->addWidget(p.btPrint);
    buttons->addWidget(p.btExcel);
    buttons->addStretch();
    column->addLayout(buttons);

    // Without a name p.header stays null, so code that touches the header box has to test it
    // first.
    if (header) {
        p.header = new QTextEdit(p.page);
        p.header->setObjectName(QLatin1String(header));
        p.header->setReadOnly(true);
        p.header->setLineWrapMode(QTextEdit::NoWrap);
        p.header->setMaximumHeight(110);
        column->addWidget(p.header);
    }

    p.processing = new QFrame(p.page);
    p.processing->setObjectName(QLatin1String(processing));
    p.processing->setFrameShape(QFrame::StyledPanel);
    auto* busy = new QVBoxLayout(p.processing);
    auto* wait = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), p.processing);
    wait->setObjectName(QLatin1String(processing) + QStringLiteral("Label"));
    busy->addWidget(wait);
    p.progress = new QProgressBar(p.processing);
    p.progress->setObjectName(QLatin1String(progress));
    busy->addWidget(p.progress);
    // A hidden widget takes no room in the layout, so the grid has the space until the frame is
    // shown.
    p.processing->hide();
    column->addWidget(p.processing);

    p.grid = new ReportGridView(1, columns, p.page);
    p.grid->setObjectName(QLatin1String(grid));
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->verticalHeader()->setDefaultSectionSize(18);
    // The title row in the current language (refresh_sgs rewrites it on a
    // switch).
    if (const QStringList titles = gridHeaderTexts(p.grid->objectName()); !titles.isEmpty())
        p.grid->setHorizontalHeaderLabels(titles);
    column->addWidget(p.grid, 1);

    // A page wider than the panel scrolls across (the movement report's
    // options take about 680 px): the panel asks only for the room of the
    // period's pickers, so that the map beside it keeps its width on a
    // laptop's screen whatever panels share the dock.
    auto* scroll = new PageScroll(AdvOfficePager3);
    scroll->setObjectName(QLatin1String(grid) + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the panel; the scroll bars appear once the panel is smaller than the
    // page's minimum size.
    scroll->setWidgetResizable(true);
    // The scroll area takes over ownership of the page here, so the page is deleted with it.
    scroll->setWidget(p.page);
    const QMargins margins = column->contentsMargins();
    // Must follow the filling of the `period` layout, whose minimum it measures. With pickers
    // needing 300 px, margins of 2 and 2 and a 16 px scroll bar, the minimum is 320 px.
    scroll->setMinimumWidth(period->minimumSize().width() + margins.left() + margins.right()
                            + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    AdvOfficePager3->addTab(scroll, caption);

    // The tags are copied so that the handlers hold plain numbers and not a reference to the
    // parameter `p`.
    const int tag = p.periodTag;
    const int exportTag = p.exportTag;
    connect(p.btTime1, &QToolButton::clicked, this, [this, tag] { btTime1_1Click(tag); });
    connect(p.btTime2, &QToolButton::clicked, this, [this, tag] { btTime1_2Click(tag); });
    connect(p.btDate1, &QToolButton::clicked, this, [this, tag] { btDate1_1Click(tag); });
    connect(p.btDate2, &QToolButton::clicked, this, [this, tag] { btDate4_2Click(tag); });
    connect(p.btExcel, &QToolButton::clicked, this, [this, exportTag] { AdvGlowButton11Click(exportTag); });
    connect(p.btPrint, &QToolButton::clicked, this, [this, exportTag] { printClick(exportTag); });
}

// One set of menus serves the four pages. The handlers capture `this` and read the stored tag when
// an item is triggered, not when the menu is built, so the tag must be set before a menu opens.
void ReportsPanel::buildMenus()
{
    const auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // Creates the action, names it and ties it to its PeriodItem; the page it acts on is known
    // only at the click.
    const auto item = [this](QMenu* m, const char* name, const QString& caption, PeriodItem what) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, what] { periodItemClick(what, periodMenuTag_); });
        return a;
    };
    pmBegin_ = menu("pmBegin_");
    it1 = item(pmBegin_, "it1", QStringLiteral("Начало суток"), PeriodItem::it1);
    it2 = item(pmBegin_, "it2", QStringLiteral("Текущее время"), PeriodItem::it2);
    it_3 = item(pmBegin_, "it_3", QStringLiteral("С календаря выборки"), PeriodItem::it_3);
    pmEnd_ = menu("pmEnd_");
    it3 = item(pmEnd_, "it3", QStringLiteral("Конец суток"), PeriodItem::it3);
    it4 = item(pmEnd_, "it4", QStringLiteral("Текущее время"), PeriodItem::it4);
    it_5 = item(pmEnd_, "it_5", QStringLiteral("С календаря выборки"), PeriodItem::it_5);
    pmBegin_2 = menu("pmBegin_2");
    itt1 = item(pmBegin_2, "itt1", QStringLiteral("Текущая дата"), PeriodItem::itt1);
    itt2 = item(pmBegin_2, "itt2", QStringLiteral("С календаря выборки"), PeriodItem::itt2);
    pmEnd_2 = menu("pmEnd_2");
    itt3 = item(pmEnd_2, "itt3", QStringLiteral("Текущая дата"), PeriodItem::itt3);
    itt4 = item(pmEnd_2, "itt4", QStringLiteral("С календаря выборки"), PeriodItem::itt4);

    pmExport = menu("pmExport");
    itExcel1 = pmExport->addAction(QStringLiteral("Прямой экспорт в Excel"));
    itExcel1->setObjectName(QStringLiteral("itExcel1"));
    itExcel2 = pmExport->addAction(QStringLiteral("Сохранить в CSV-файл"));
    itExcel2->setObjectName(QStringLiteral("itExcel2"));
    connect(itExcel1, &QAction::triggered, this, [this] { itExcel1Click(exportMenuTag_); });
    connect(itExcel2, &QAction::triggered, this, [this] { itExcel2Click(exportMenuTag_); });
}

// The pointer leads into the panel's own array, so it stays good for the panel's life. Do not pass
// an export tag: 4 is the first page here but the second in pageOfExportTag.
const ReportsPanel::Page* ReportsPanel::pageOfPeriodTag(int tag) const
{
    for (const Page& p : pages_)
        if (p.periodTag == tag)
            return &p;
    return nullptr;
}

const ReportsPanel::Page* ReportsPanel::pageOfExportTag(int exportTag) const
{
    for (const Page& p : pages_)
        if (p.exportTag == exportTag)
            return &p;
    return nullptr;
}

ReportPeriod ReportsPanel::period(int tag) const
{
    const Page* p = pageOfPeriodTag(tag);
    // An unknown tag gives a default period rather than an error, so callers that need a real page
    // must check the tag themselves.
    if (!p)
        return {};
    return {dateDays(p->date1), timeFraction(p->time1), dateDays(p->date2), timeFraction(p->time2)};
}

// Each date and time goes to its own picker, so the date fields supply only whole days and the
// time fields only fractions. An unknown tag changes nothing.
void ReportsPanel::setPeriod(int tag, const ReportPeriod& period)
{
    const Page* p = pageOfPeriodTag(tag);
    if (!p)
        return;
    setDateDays(p->date1, period.date1);
    setTimeFraction(p->time1, period.time1);
    setDateDays(p->date2, period.date2);
    setTimeFraction(p->time2, period.time2);
}

void ReportsPanel::resetPeriods(double now)
{
    for (const Page& p : pages_)
        setPeriod(p.periodTag, todayPeriod(now));
}

void ReportsPanel::setHeader(int tag, const QStringList& lines)
{
    // The summary page has no header box, so its lines are dropped here without notice.
    if (const Page* p = pageOfPeriodTag(tag); p && p->header)
        setHeaderLines(*p->header, lines);
}

void ReportsPanel::periodItemClick(PeriodItem item, int tag)
{
    // Without a host the sources hold only the current time.
    const PeriodSources from = host_ ? host_->periodSources() : PeriodSources{Now()};
    ReportPeriod p = period(tag);
    // The pickers are rewritten only when applyPeriodItem returns true and the tag has a page;
    // shiftDate_ is handed over for the tag that has none here.
    if (applyPeriodItem(item, tag, from, p, shiftDate_) && pageOfPeriodTag(tag))
        setPeriod(tag, p);
}

void ReportsPanel::popup(QMenu* menu, int tag, QWidget* button)
{
    // Stored before the menu opens, because QMenu::popup returns at once and the item's handler
    // reads the tag later.
    periodMenuTag_ = tag;
    // The menu wants screen coordinates: it opens 8 px in from the button's left edge, just under
    // its bottom.
    menu->popup(button->mapToGlobal(QPoint(8, button->height())));
}

void ReportsPanel::btTime1_1Click(int tag)
{
    if (const Page* p = pageOfPeriodTag(tag))
        popup(pmBegin_, tag, p->btTime1);
}

void ReportsPanel::btTime1_2Click(int tag)
{
    if (const Page* p = pageOfPeriodTag(tag))
        popup(pmEnd_, tag, p->btTime2);
}

// The date buttons have menus of their own, apart from those of the time buttons, but share the
// same tag mechanism.
void ReportsPanel::btDate1_1Click(int tag)
{
    if (const Page* p = pageOfPeriodTag(tag))
        popup(pmBegin_2, tag, p->btDate1);
}

// Serves the end date button of whichever page the tag names, not just the one with tag 4.
void ReportsPanel::btDate4_2Click(int tag)
{
    if (const Page* p = pageOfPeriodTag(tag))
        popup(pmEnd_2, tag, p->btDate2);
}

void ReportsPanel::AdvGlowButton11Click(int exportTag)
{
    // Kept apart from periodMenuTag_ since the numberings differ; itExcel1 and itExcel2 read it
    // when chosen.
    exportMenuTag_ = exportTag;
    if (const Page* p = pageOfExportTag(exportTag))
        pmExport->popup(p->btExcel->mapToGlobal(QPoint(3, p->btExcel->height())));
}

// Call before the new object's data is loaded, since it would wipe grids filled earlier.
void ReportsPanel::objectChanging()
{
    for (const Page& p : pages_) {
        if (p.exportTag == 5)
            continue;  // the summary's grid belongs to its objects, not to one
        emptyReportGrid(*p.grid);
        if (p.header)
            p.header->clear();
    }
    reportHeaderLines.clear();
}

void ReportsPanel::objectChanged(const QStringList& drivers, const QList<bool>& ticked)
{
    lbDrivers->clear();
    for (int i = 0; i < drivers.size(); ++i) {
        // Giving the list as parent both appends the item and makes the list its owner, so clear()
        // above deletes the old ones.
        auto* item = new QListWidgetItem(drivers[i], lbDrivers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flags are matched by position, and a driver beyond the end of `ticked` is unticked:
        // three drivers with one true flag leave only the first ticked. Setting the state also
        // makes the check box appear.
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    AdvOfficePager3->setCurrentIndex(0);
}

// Reads the check boxes at the moment of the call, so ticks the user changed since objectChanged
// count.
QStringList ReportsPanel::tickedDrivers() const
{
    QStringList out;
    for (int i = 0; i < lbDrivers->count(); ++i)
        if (lbDrivers->item(i)->checkState() == Qt::Checked)
            out.append(lbDrivers->item(i)->text());
    return out;
}

void ReportsPanel::setPinned(bool pinned)
{
    // Done before the early return, so the button is put right even when the state does not
    // change.
    paReportsCaptionBtn->setChecked(pinned);
    if (pinned == pinned_)
        return;
    // Stored before the signal, so a slot that asks isPinned gets the new value; setting the same
    // state again emits nothing.
    pinned_ = pinned;
    emit pinnedChanged(pinned);
}

}  // namespace corvane
