/*
 * Lists the shifts of the selected object from a start date on, recomputes them day by day, prints
 * and exports them, and edits the shift settings. Reads are asked of store_ and answered later by
 * its signals; a ticket ties each answer to its question, and an answer nobody waits for any more
 * is ignored. The rows read are kept in rows_ and feed the grid, its marks, the clicks, the print
 * and the exports. A recompute holds running_ from the button click to endRecompute, which reads
 * the shifts again.
 */
#include "analysis/windows/shifts_panel.h"
#include "platform/worker_call.h"

#include "analysis/csv_export.h"
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/xlsx_export.h"
#include "data/selected_object.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "shell/windows/pin_icon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

// Midnight at the start of the date as a day count, so the result carries no time of day.
double dayOf(const QDate& d)
{
    return toDayCount(QDateTime(d, QTime(0, 0)));
}

// The time of day as a part of a day, the form in which the settings keep shift times: 06:00 is
// 21600000 / 86400000 = 0.25.
double fractionOf(const QTimeEdit* t)
{
    return t->time().msecsSinceStartOfDay() / 86400000.0;
}

void setFraction(QTimeEdit* t, double f)
{
    // Taking off the floor leaves a value from 0 up to 1, also for negative input: 2.25 becomes
    // 0.25 and -0.25 becomes 0.75.
    f -= std::floor(f);
    // A fraction just under 1 can round up to 86400000 ms, a full day; the remainder turns that
    // into 0, so the editor shows 00:00:00.
    t->setTime(QTime(0, 0).addMSecs(int(std::llround(f * 86400000.0)) % 86400000));
}

// sgRacesDrawCell: the highlighted shift with a vertical gradient, the
// others white; the text right-aligned 4 pixels inside the cell, at its
// top; in column 0 of a second row the shift number and the power and
// signal marks.
class RacesDelegate : public QStyledItemDelegate {
public:
    // The delegate only refers to the panel and reads the selection and the marks from it at each
    // paint, so the panel must outlive it. It starts without a parent; buildShiftsPage gives it
    // one.
    explicit RacesDelegate(const ShiftsPanel& panel) : QStyledItemDelegate(nullptr), panel_(panel) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Grid rows are counted from 1 below the titles and two rows make one shift: view rows 0
        // and 1 are grid rows 1 and 2 and give k = 1, view rows 2 and 3 give k = 2. The odd grid
        // row is the upper one of the pair.
        const int gridRow = index.row() + 1;
        const int k = (gridRow + 1) / 2;
        const bool first = gridRow % 2 == 1;
        const QRect r = option.rect.adjusted(-1, 0, 1, 0);
        p->save();
        // A selected record of 0 means that no shift is highlighted.
        if (k == panel_.racesSelectedRecord() && k > 0) {
            const QColor light(210, 224, 243);
            const QColor dark(162, 195, 236);
            // The upper row runs from light to dark and the lower one from dark to light, so the
            // colours meet at the shared edge and the pair looks like one band.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, first ? light : dark);
            g.setColorAt(1, first ? dark : light);
            p->fillRect(r, g);
        } else {
            p->fillRect(r, Qt::white);
        }
        p->setPen(Qt::black);
        const std::vector<ShiftsPanel::RowFlags>& flags = panel_.racesRowFlags();
        // The marks take the place of the cell's own text. The size check matters while the grid
        // has rows without marks; such cells fall through to the plain text below.
        if (index.column() == 0 && !first && k >= 1 && k <= int(flags.size())) {
            const ShiftsPanel::RowFlags& f = flags[size_t(k - 1)];
            QRect cell = option.rect;
            // 0x2160 is the Unicode Roman numeral one and the next numerals follow it, so smena 1
            // gives Ⅰ and smena 3 gives 0x2162, Ⅲ.
            p->drawText(cell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        QStringLiteral("%1").arg(QString(QChar(0x2160 + f.smena - 1))));
            if (f.power) {
                p->setPen(QColor(200, 0, 0));
                p->drawText(cell.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("⚡"));
            }
            // The signal mark has its own offset of 36 pixels, so it stays in the same place
            // whether or not the power mark is drawn at 18.
            if (f.signal) {
                p->setPen(QColor(200, 120, 0));
                p->drawText(cell.adjusted(36, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("✕"));
            }
        } else {
            p->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignTop,
                        index.data().toString());
        }
        // Gives back the pen saved at the start; otherwise a red or orange pen would carry over
        // into whatever is painted next.
        p->restore();
    }

private:
    const ShiftsPanel& panel_;
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

// The settings are held by reference and written by TeButton18Click, so they must outlive the
// panel. The pages are built before the store's signals are connected, because the handlers use
// the widgets of both pages.
ShiftsPanel::ShiftsPanel(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("paRacesContents"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AdvOfficePager2 = new QTabWidget(this);
    AdvOfficePager2->setObjectName(QStringLiteral("AdvOfficePager2"));
    layout->addWidget(AdvOfficePager2);
    paRacesCaptionBtn = new QToolButton(AdvOfficePager2);
    paRacesCaptionBtn->setObjectName(QStringLiteral("paRacesCaptionBtn"));
    paRacesCaptionBtn->setCheckable(true);
    paRacesCaptionBtn->setAutoRaise(true);
    paRacesCaptionBtn->setIcon(pinIcon());
    paRacesCaptionBtn->setToolTip(QStringLiteral("Закрепить панель"));
    AdvOfficePager2->setCornerWidget(paRacesCaptionBtn, Qt::TopRightCorner);
    connect(paRacesCaptionBtn, &QToolButton::clicked, this, &ShiftsPanel::pinClicked);
    buildShiftsPage();
    buildSettingsPage();
    connect(&store_, &ShiftsStore::racesRead, this, &ShiftsPanel::racesRead);
    connect(&store_, &ShiftsStore::lossesRead, this, &ShiftsPanel::lossesRead);
    connect(&store_, &ShiftsStore::raceRead, this, &ShiftsPanel::raceRead);
    connect(&store_, &ShiftsStore::recomputeStarted, this, &ShiftsPanel::recomputeStarted);
    connect(&store_, &ShiftsStore::dayComputed, this, &ShiftsPanel::dayComputed);
}

void ShiftsPanel::buildShiftsPage()
{
    AdvOfficePage4 = new QWidget;
    AdvOfficePage4->setObjectName(QStringLiteral("AdvOfficePage4"));
    AdvOfficePager2->addTab(AdvOfficePage4, QStringLiteral("Смены по выбранному объекту"));
    auto* v = new QVBoxLayout(AdvOfficePage4);

    buildShiftsBar(v);
    // Shown when the recompute is asked for with no shift applied.
    lbNoShifts = new QLabel(QStringLiteral("Не выбрана ни одна смена. Отметьте смены на вкладке «Настройки смен» "
                                           "этой панели и нажмите «Применить»."),
                            AdvOfficePage4);
    lbNoShifts->setObjectName(QStringLiteral("lbNoShifts"));
    lbNoShifts->setWordWrap(true);
    lbNoShifts->hide();
    v->addWidget(lbNoShifts);

    auto* top = new QHBoxLayout;
    richrep2 = new QTextEdit(AdvOfficePage4);
    richrep2->setObjectName(QStringLiteral("richrep2"));
    richrep2->setReadOnly(true);
    richrep2->setMaximumHeight(110);
    lbDrivers2 = new QListWidget(AdvOfficePage4);
    lbDrivers2->setObjectName(QStringLiteral("lbDrivers2"));
    lbDrivers2->setMaximumHeight(110);
    lbDrivers2->setMaximumWidth(160);
    // Ticking a driver only rebuilds the header, not the shifts. During a recompute the tick is
    // kept, and the header picks it up when it is next built.
    connect(lbDrivers2, &QListWidget::itemChanged, this, [this] {
        if (!running_)
            refresh_report2();
    });
    top->addWidget(richrep2, 1);
    top->addWidget(lbDrivers2);
    v->addLayout(top);

    pRaces = new QFrame(AdvOfficePage4);
    pRaces->setObjectName(QStringLiteral("pRaces"));
    pRaces->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QHBoxLayout(pRaces);
    auto* waiting = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), pRaces);
    waiting->setObjectName(QStringLiteral("lbWaitRaces"));
    pl->addWidget(waiting);
    pbRaces = new QProgressBar(pRaces);
    pbRaces->setObjectName(QStringLiteral("pbRaces"));
    pl->addWidget(pbRaces, 1);
    btBreak2 = new QPushButton(QStringLiteral("Прервать"), pRaces);
    btBreak2->setObjectName(QStringLiteral("btBreak2"));
    // The button only asks for a stop. nextDay looks at the request between two days, so the day
    // being computed is finished first.
    connect(btBreak2, &QPushButton::clicked, this, [this] {
        if (host_)
            host_->requestBreak();
    });
    pl->addWidget(btBreak2);
    pRaces->hide();
    v->addWidget(pRaces);

    sgRaces = new QTableWidget(1, 7, AdvOfficePage4);
    sgRaces->setObjectName(QStringLiteral("sgRaces"));
    sgRaces->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRaces->setSelectionMode(QAbstractItemView::NoSelection);
    sgRaces->verticalHeader()->hide();
    sgRaces->setItemDelegate(new RacesDelegate(*this));
    // setItemDelegate does not take ownership; with the grid as parent the delegate is deleted
    // together with it.
    sgRaces->itemDelegate()->setParent(sgRaces);
    // Qt counts rows from 0 below the titles, while the handler counts the title row as 0, hence
    // the added 1.
    connect(sgRaces, &QTableWidget::cellClicked, this, [this](int row, int) { sgRacesClickCell(row + 1); });
    v->addWidget(sgRaces, 1);
    // This grid is in no layout and stays hidden; export_races fills it.
    sgRac = new QTableWidget(1, 7, AdvOfficePage4);
    sgRac->setObjectName(QStringLiteral("sgRac"));
    sgRac->hide();
    emptyGrid();
}

// The recompute date, print and export, over the shifts.
void ShiftsPanel::buildShiftsBar(QVBoxLayout* v)
{
    AdvPanel2 = new QWidget(AdvOfficePage4);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    auto* bar = new QHBoxLayout(AdvPanel2);
    bar->setContentsMargins(0, 0, 0, 0);
    AdvGlowButton12 = toolButton(AdvPanel2, "AdvGlowButton12", QStringLiteral("Пересчитать смены за период c"));
    dt1_1 = new QDateEdit(AdvPanel2);
    dt1_1->setObjectName(QStringLiteral("dt1_1"));
    dt1_1->setCalendarPopup(true);
    dt1_1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Set before dateChanged is connected below, so the first value does not start a read.
    dt1_1->setDate(QDate::currentDate());
    btDateRaces = toolButton(AdvPanel2, "btDateRaces", QStringLiteral("..."));
    btDateRaces->setToolTip(QStringLiteral("Установить текущую дату"));
    btDateRaces->setProperty("tag", 1);
    pmBegin_2 = new QMenu(btDateRaces);
    pmBegin_2->setObjectName(QStringLiteral("pmBegin_2"));
    QAction* itt1 = pmBegin_2->addAction(QStringLiteral("Текущая дата"));
    QAction* itt2 = pmBegin_2->addAction(QStringLiteral("С календаря выборки"));
    connect(itt1, &QAction::triggered, this, [this] { btDateRacesItem(true); });
    connect(itt2, &QAction::triggered, this, [this] { btDateRacesItem(false); });
    // The menu opens at a fixed offset from the button's corner, turned into screen coordinates
    // because a popup is placed on the screen.
    connect(btDateRaces, &QToolButton::clicked, this,
            [this] { pmBegin_2->popup(btDateRaces->mapToGlobal(QPoint(26, 6))); });
    AdvGlowButton28 = toolButton(AdvPanel2, "AdvGlowButton28", QStringLiteral("Печать"));
    AdvGlowButton29 = toolButton(AdvPanel2, "AdvGlowButton29", QStringLiteral("В Excel"));
    pmReport2 = new QMenu(AdvGlowButton29);
    pmReport2->setObjectName(QStringLiteral("pmReport2"));
    QMenu* compact = pmReport2->addMenu(QStringLiteral("Компактный"));
    QMenu* expanded = pmReport2->addMenu(QStringLiteral("Развёрнутый"));
    compact->setObjectName(QStringLiteral("pmRacesCompact"));
    expanded->setObjectName(QStringLiteral("pmRacesExpanded"));
    compact->menuAction()->setObjectName(QStringLiteral("itRacesCompact"));
    expanded->menuAction()->setObjectName(QStringLiteral("itRacesExpanded"));
    Excel1 = compact->addAction(QStringLiteral("Прямой экспорт в Excel"));
    CSV1 = compact->addAction(QStringLiteral("Сохранить в CSV-файл"));
    Excel2 = expanded->addAction(QStringLiteral("Прямой экспорт в Excel"));
    CSV2 = expanded->addAction(QStringLiteral("Сохранить в CSV-файл"));
    Excel1->setObjectName(QStringLiteral("Excel1"));
    CSV1->setObjectName(QStringLiteral("CSV1"));
    Excel2->setObjectName(QStringLiteral("Excel2"));
    CSV2->setObjectName(QStringLiteral("CSV2"));
    // The two flags of export_races are compact and csv, in this order; the four actions cover
    // their four combinations.
    connect(Excel1, &QAction::triggered, this, [this] { export_races(true, false); });
    connect(CSV1, &QAction::triggered, this, [this] { export_races(true, true); });
    connect(Excel2, &QAction::triggered, this, [this] { export_races(false, false); });
    connect(CSV2, &QAction::triggered, this, [this] { export_races(false, true); });
    connect(AdvGlowButton29, &QToolButton::clicked, this,
            [this] { pmReport2->popup(AdvGlowButton29->mapToGlobal(QPoint(8, 55))); });
    connect(AdvGlowButton28, &QToolButton::clicked, this, [this] { TeButton9Click(); });
    connect(AdvGlowButton12, &QToolButton::clicked, this, [this] { AdvGlowButton12Click(); });
    // A new date reads the shifts again at once. During a recompute the read is left out, and
    // endRecompute makes it later with the date chosen by then.
    connect(dt1_1, &QDateEdit::dateChanged, this, [this] {
        if (!running_)
            show_races();
    });
    for (QWidget* w : {static_cast<QWidget*>(AdvGlowButton12), static_cast<QWidget*>(dt1_1),
                       static_cast<QWidget*>(btDateRaces), static_cast<QWidget*>(AdvGlowButton28),
                       static_cast<QWidget*>(AdvGlowButton29)})
        bar->addWidget(w);
    bar->addStretch();
    v->addWidget(AdvPanel2);
}

void ShiftsPanel::buildSettingsPage()
{
    AdvOfficePage5 = new QWidget;
    AdvOfficePage5->setObjectName(QStringLiteral("AdvOfficePage5"));
    AdvOfficePager2->addTab(AdvOfficePage5, QStringLiteral("Настройки смен"));
    auto* v = new QVBoxLayout(AdvOfficePage5);
    auto* g = new QGridLayout;
    static const char* const captions[] = {"Смена I:", "Смена II:", "Смена III:"};
    for (int i = 0; i < 3; ++i) {
        chSmena[i] = new QCheckBox(QString::fromUtf8(captions[i]), AdvOfficePage5);
        chSmena[i]->setObjectName(QStringLiteral("chSmena%1").arg(i + 1));
        dtB[i] = new QTimeEdit(AdvOfficePage5);
        dtB[i]->setObjectName(QStringLiteral("dtB%1").arg(i + 1));
        dtB[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        dtE[i] = new QTimeEdit(AdvOfficePage5);
        dtE[i]->setObjectName(QStringLiteral("dtE%1").arg(i + 1));
        dtE[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        g->addWidget(chSmena[i], i, 0);
        g->addWidget(dtB[i], i, 1);
        g->addWidget(dtE[i], i, 2);
        connect(chSmena[i], &QCheckBox::clicked, this, [this] { chSmenaClick(); });
    }
    v->addLayout(g);
    chSmen = new QCheckBox(QStringLiteral("Время начала и конца смены устанавливать по графику смен"), AdvOfficePage5);
    chSmen->setObjectName(QStringLiteral("chSmen"));
    chPathZero = new QCheckBox(QStringLiteral("Показывать смены с нулевым пробегом"), AdvOfficePage5);
    chPathZero->setObjectName(QStringLiteral("chPathZero"));
    v->addWidget(chSmen);
    v->addWidget(chPathZero);

    // The control-point criteria of a new trip: stored, shown nowhere.
    lbNewRace = new QLabel(QStringLiteral("Признаки нового рейса:"), AdvOfficePage5);
    lbNewRace->setObjectName(QStringLiteral("lbNewRace"));
    gbContr = new QGroupBox(QStringLiteral("По одной или двум выбранным контрольным точкам"), AdvOfficePage5);
    gbContr->setObjectName(QStringLiteral("gbContr"));
    auto* cl = new QGridLayout(gbContr);
    chContr1 = new QCheckBox(gbContr);
    chContr1->setObjectName(QStringLiteral("chContr1"));
    chContr2 = new QCheckBox(gbContr);
    chContr2->setObjectName(QStringLiteral("chContr2"));
    cbContr1 = new QComboBox(gbContr);
    cbContr1->setObjectName(QStringLiteral("cbContr1"));
    cbContr2 = new QComboBox(gbContr);
    cbContr2->setObjectName(QStringLiteral("cbContr2"));
    cl->addWidget(chContr1, 0, 0);
    cl->addWidget(cbContr1, 0, 1);
    cl->addWidget(chContr2, 1, 0);
    cl->addWidget(cbContr2, 1, 1);
    gbAContr = new QGroupBox(QStringLiteral("По одной или двум любым контрольным точкам"), AdvOfficePage5);
    gbAContr->setObjectName(QStringLiteral("gbAContr"));
    auto* al = new QVBoxLayout(gbAContr);
    chAContr1 = new QCheckBox(gbAContr);
    chAContr1->setObjectName(QStringLiteral("chAContr1"));
    chAContr2 = new QCheckBox(gbAContr);
    chAContr2->setObjectName(QStringLiteral("chAContr2"));
    al->addWidget(chAContr1);
    al->addWidget(chAContr2);
    // The control-point widgets are hidden but must exist: TeButton18Click reads their states into
    // the settings and setControlPointNames fills their lists.
    for (QWidget* w : {static_cast<QWidget*>(lbNewRace), static_cast<QWidget*>(gbContr),
                       static_cast<QWidget*>(gbAContr)}) {
        v->addWidget(w);
        w->hide();
    }
    connect(chContr1, &QCheckBox::clicked, this, [this] { chContr1Click(); });
    connect(chContr2, &QCheckBox::clicked, this, [this] { chContr2Click(); });
    connect(chAContr2, &QCheckBox::clicked, this, [this] { chAContr2Click(); });

    TeButton18 = toolButton(AdvOfficePage5, "TeButton18", QStringLiteral("Применить"));
    connect(TeButton18, &QToolButton::clicked, this, [this] { TeButton18Click(); });
    v->addWidget(TeButton18);
    v->addStretch();

    // The settings as stored until the window state restores them.
    const bool on[3] = {settings_.shift1On, settings_.shift2On, settings_.shift3On};
    // Start and end are fractions of a day, as fractionOf writes them.
    const double start[3] = {settings_.shift1Start, settings_.shift2Start, settings_.shift3Start};
    const double end[3] = {settings_.shift1End, settings_.shift2End, settings_.shift3End};
    for (int i = 0; i < 3; ++i) {
        chSmena[i]->setChecked(on[i]);
        setFraction(dtB[i], start[i]);
        setFraction(dtE[i], end[i]);
    }
    chSmen->setChecked(settings_.shiftTimesFromSchedule);
    chPathZero->setChecked(settings_.showZeroMileageShifts);
    // setChecked does not emit clicked, so the time editors would keep the wrong enabled state
    // without this direct call.
    chSmenaClick();
}

double ShiftsPanel::startDate() const
{
    return dayOf(dt1_1->date());
}

// The time of day is cut off first. A day that gives no valid date leaves the editor alone, and a
// date that differs from the shown one starts a read through dateChanged.
void ShiftsPanel::setStartDate(double day)
{
    const QDateTime t = fromDayCount(std::trunc(day));
    if (t.isValid())
        dt1_1->setDate(t.date());
}

// Collects the display settings afresh on each call, so a changed setting takes effect the next
// time a grid is built. Without a host the time rule keeps its default, which lets the constructor
// ask for the column titles before a host is set.
RacesView ShiftsPanel::view() const
{
    RacesView v;
    v.speedInKmh = settings_.speedInKmh;
    v.avgSpeedWithStops = settings_.avgSpeedWithStops;
    v.engineHoursByIgnition = settings_.engineHoursByIgnition;
    if (host_)
        v.rule = host_->shiftsTimeRule();
    return v;
}

// Both sources may carry a time of day; setStartDate keeps only the date.
void ShiftsPanel::btDateRacesItem(bool today)
{
    if (!host_)
        return;
    setStartDate(today ? host_->nowLocal() : host_->selectionStartDate());
}

// The titles come from racesGrid with no shifts, whose row 0 holds them, so an empty grid and a
// filled one take their titles from the same place.
void ShiftsPanel::emptyGrid()
{
    emptyReportGrid(*sgRaces);
    const ReportGrid titles = racesGrid({}, view());
    sgRaces->setHorizontalHeaderLabels(titles.rows[0]);
}

// Row 0 of the report grid holds the titles, so the table gets one row fewer and report row r
// lands in table row r - 1: 5 report rows give 4 table rows. At least one blank row is kept.
void ShiftsPanel::fillGrid(const ReportGrid& grid)
{
    sgRaces->setColumnCount(grid.columns);
    sgRaces->setHorizontalHeaderLabels(grid.rows[0]);
    sgRaces->setRowCount(std::max(1, grid.rowCount() - 1));
    // setItem hands the new item to the table, which deletes the item it replaces.
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columns; ++c)
            sgRaces->setItem(r - 1, c, new QTableWidgetItem(grid.cell(r, c)));
    // Columns 0 to 5 are fitted to their texts; later ones keep their width.
    for (int c = 0; c < 6; ++c)
        sgRaces->resizeColumnToContents(c);
}

// Comes before objectChanged. The three waits are dropped first, then the rows, marks and
// highlight are cleared together, because the delegate and the clicks use them as one set.
void ShiftsPanel::objectChanging()
{
    // What the previous object's reads answer is not shown.
    racesWait_.drop();
    headerWait_.drop();
    clickWait_.drop();
    object_.reset();
    rows_.clear();
    flags_.clear();
    selected_ = 0;
    emptyGrid();
}

void ShiftsPanel::objectChanged(const std::optional<obj>& object)
{
    {
        // Adding an item and setting its check state emit itemChanged, and each signal would start
        // a header read from a half-filled list. The block ends with this scope, before the shifts
        // are read.
        const QSignalBlocker block(lbDrivers2);
        lbDrivers2->clear();
        if (object)
            for (const driv& d : object->drivers) {
                auto* item = new QListWidgetItem(d.name, lbDrivers2);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(d.selected ? Qt::Checked : Qt::Unchecked);
            }
    }
    show_races();
}

// True while an answer is still awaited or a recompute runs.
bool ShiftsPanel::reading() const
{
    return running_ || racesWait_.waiting() || headerWait_.waiting() || clickWait_.waiting();
}

// Only asks for the shifts; racesRead fills the grid when the answer comes. With no object
// selected the wait is dropped, so a late answer cannot bring back shifts of the earlier one.
void ShiftsPanel::show_races()
{
    if (!host_)
        return;
    object_ = host_->shiftsObject();
    if (!object_) {
        racesWait_.drop();
        return;
    }
    // The read starts at the beginning of the chosen day, turned by the time rule into the form in
    // which times are stored.
    const double from = storedBound(std::trunc(startDate()), view().rule);
    racesWait_.await(
        store_.readRaces(host_->shiftsConnection(), object_->id_obj, from, settings_.showZeroMileageShifts));
}

void ShiftsPanel::racesRead(quint64 ticket, bool ok, const std::vector<RaceRow>& rows, const QString& error)
{
    // Only the answer to the latest question is shown: after two quick date changes the first
    // answer is passed over.
    if (!racesWait_.take(ticket))
        return;
    // A failed read empties the grid as before, and says why.
    if (!ok && host_)
        host_->statusLine(QStringLiteral("Смены не прочитаны: ") + error);
    rows_ = rows;
    flags_.clear();
    selected_ = 0;
    emptyGrid();
    if (rows_.empty())
        return;
    const int n = int(rows_.size());
    for (int k = 1; k <= n; ++k) {
        // Marks are stored in grid order, which is the reverse of rows_: with 3 rows, record 1
        // belongs to rows_[2] and record 3 to rows_[0]. sgRacesClickCell uses the same n - k, so
        // the two must change together.
        const RaceRow& r = rows_[size_t(n - k)];
        flags_.push_back({r.battery, r.signal, r.smena});
    }
    // The first shift shown is highlighted, but its time window is not loaded; that takes a click.
    selected_ = 1;
    fillGrid(racesGrid(rows_, view()));
    refresh_report2();
}

// Clears the header and drops an unanswered question before asking anew, so an old header never
// stands beside new choices. lossesRead builds the text once the losses are known.
void ShiftsPanel::refresh_report2()
{
    header_.clear();
    richrep2->clear();
    headerWait_.drop();
    if (!host_)
        return;
    const std::optional<obj> o = host_->shiftsObject();
    if (!o)
        return;
    QStringList drivers;
    // Only ticked drivers go into the header; with none ticked the list stays empty.
    for (int i = 0; i < lbDrivers2->count(); ++i)
        if (lbDrivers2->item(i)->checkState() == Qt::Checked)
            drivers << lbDrivers2->item(i)->text();
    const TimeRule rule = host_->shiftsTimeRule();
    const double now = host_->nowLocal();
    // The date, time, object and drivers are kept as they are at the moment of asking. The header
    // is built from them later, so it fits the losses read even if the user changes something
    // meanwhile.
    headerAsked_ = {startDate(), now, {o->id_obj, o->name, o->gos_number}, drivers};
    // From the stored start date to now + tzOffset.
    const PeriodBounds bounds{storedBound(std::trunc(startDate()), rule), now + rule.tzOffset};
    headerWait_.await(store_.readLosses(host_->shiftsConnection(), host_->shiftsDataSource(), o->id_obj, bounds));
}

void ShiftsPanel::lossesRead(quint64 ticket, const std::optional<SignalLosses>& losses, const QString& error)
{
    if (!headerWait_.take(ticket))
        return;
    // Counts that could not be read are not shown as none: the header stays
    // empty and the log says why.
    if (!losses) {
        if (host_)
            host_->statusLine(QStringLiteral("Заголовок смен не построен: ") + error);
        return;
    }
    const HeaderAsked& a = headerAsked_;
    // The lines are kept in header_ for printing as well as shown; the exports take them from the
    // text box.
    header_ = racesHeader(a.startDate, a.now, a.object, a.drivers, *losses);
    setHeaderLines(*richrep2, header_);
}

// Both rows of a shift lead to the same record: grid rows 3 and 4 give k = 2, and with 5 shifts
// that is rows_[3]. The blank row of an empty grid gives k = 1 with n = 0 and is ignored.
void ShiftsPanel::sgRacesClickCell(int gridRow)
{
    if (gridRow <= 0 || !host_)
        return;
    const int k = (gridRow + 1) / 2;
    const int n = int(rows_.size());
    if (k < 1 || k > n)
        return;
    selected_ = k;
    // The highlight is drawn by the delegate from selected_, not by Qt's selection, so the grid
    // has to be repainted by hand.
    sgRaces->viewport()->update();
    // The shift is read again by its id, so the window opens with the times stored now and not
    // those of the last listing.
    clickWait_.await(store_.readRace(host_->shiftsConnection(), rows_[size_t(n - k)].id));
}

void ShiftsPanel::raceRead(quint64 ticket, const std::optional<RaceRow>& row)
{
    // A row deleted meanwhile stops the click quietly.
    if (!clickWait_.take(ticket) || !row || !host_)
        return;
    const TimeRule rule = host_->shiftsTimeRule();
    // The stored times are turned into display times with the time rule in force now, since
    // loadWindow is given displayed times.
    host_->loadWindow(displayTime(row->begin, rule), displayTime(row->end, rule));
}

// Gathers everything the run needs into one request, starts it and returns; the days are computed
// later through the store's answers. A second click during a run does nothing.
void ShiftsPanel::AdvGlowButton12Click()
{
    if (!host_ || running_)
        return;
    // Without a shift there is nothing to compute: say where one is chosen.
    if (!settings_.shift1On && !settings_.shift2On && !settings_.shift3On) {
        lbNoShifts->show();
        host_->shiftsNotice(lbNoShifts->text());
        return;
    }
    const std::optional<obj> o = host_->shiftsObject();
    if (!o)
        return;
    const SelectedObject sel = selectedFrom(*o);
    RacesRequest req;
    WindowRequest& w = req.window;
    w.source = host_->shiftsDataSource();
    w.idObj = o->id_obj;
    w.filter = host_->shiftsFilter();
    w.rule = host_->shiftsTimeRule();
    w.fuelCoef = sel.selFuelCoef;
    w.chargeFuel = sel.selChargeFuel;
    w.idleFuel = sel.selIdleFuel;
    w.tank1 = tank1Of(*o);
    w.tank2 = tank2Of(*o);
    w.boundsFromWindow = settings_.shiftTimesFromSchedule;
    // The last value is the number of the shift, 1 to 3; before it stand its switch and its start
    // and end as fractions of a day.
    req.shifts[0] = {settings_.shift1On, settings_.shift1Start, settings_.shift1End, 1};
    req.shifts[1] = {settings_.shift2On, settings_.shift2Start, settings_.shift2End, 2};
    req.shifts[2] = {settings_.shift3On, settings_.shift3Start, settings_.shift3End, 3};
    req.startDate = startDate();
    req.now = host_->nowLocal();

    // Set before the store is asked. From here date changes and driver ticks start no reads, until
    // endRecompute clears the flag.
    running_ = true;
    runFinished_ = false;
    AdvGlowButton12->setEnabled(false);
    host_->longOperation(true);
    recomputeTicket_ = store_.startRecompute(host_->shiftsConnection(), req);
}

// Takes the answer to startRecompute and sets the day loop going. A refusal without an error text
// ends the run with no line in the log.
void ShiftsPanel::recomputeStarted(quint64 ticket, bool started, int dayCount, const QString& error)
{
    if (ticket != recomputeTicket_)
        return;
    if (!started) {
        if (!error.isEmpty() && host_)
            host_->statusLine(QStringLiteral("Пересчет смен не выполнен: ") + error);
        endRecompute();
        return;
    }
    // The bar goes to dayCount - 1: 10 days give 0 to 9. The lower limit of 1 is for a single day,
    // since a range of 0 to 0 would turn the bar into a busy indicator.
    pbRaces->setRange(0, std::max(1, dayCount - 1));
    pbRaces->setValue(0);
    pRaces->show();
    // With no days to compute the run counts as finished, and nextDay closes it without asking the
    // store.
    runFinished_ = dayCount <= 0;
    nextDay();
}

// One turn of the loop: it either ends the run or asks for one more day, and dayComputed calls it
// again with the result. Between days control returns to the event loop, so the window stays
// usable and a break can be noticed.
void ShiftsPanel::nextDay()
{
    if (runFinished_ || !host_ || host_->breakRequested() || programClosing()) {
        pRaces->hide();
        endRecompute();
        return;
    }
    // Every day gets a ticket of its own, so recomputeTicket_ must follow it or dayComputed would
    // pass over the answer.
    recomputeTicket_ = store_.computeDay(host_->shiftsConnection());
}

void ShiftsPanel::dayComputed(quint64 ticket, bool ok, int daysDone, bool finished, const QString& error)
{
    if (ticket != recomputeTicket_)
        return;
    // A failed day stops the whole run; the days after it are not tried.
    if (!ok) {
        if (host_)
            host_->statusLine(QStringLiteral("Пересчет смен остановлен: ") + error);
        pRaces->hide();
        endRecompute();
        return;
    }
    // The bar ends one below the day count, so the last day is held at the maximum: with 10 days
    // both 9 and 10 show as 9.
    pbRaces->setValue(std::min(daysDone, pbRaces->maximum()));
    runFinished_ = finished;
    nextDay();
}

// The single way out of a run, whether it was refused, failed, stopped or finished. It undoes what
// AdvGlowButton12Click set: the ticket, the host's long operation, the disabled button and
// running_.
void ShiftsPanel::endRecompute()
{
    recomputeTicket_ = 0;
    if (host_)
        host_->longOperation(false);
    AdvGlowButton12->setEnabled(true);
    running_ = false;
    // The state above is put back even when the program closes; only the new reads are left out.
    if (!host_ || programClosing())
        return;  // the program is ending
    show_races();
    host_->reloadMessages();
}

// Prints the texts standing in the grid now, with the header kept by lossesRead. Until that answer
// has come header_ is empty.
void ShiftsPanel::TeButton9Click()
{
    if (output_)
        output_->showReport(racesPrint(header_, gridOf(*sgRaces), rows_));
}

QString ShiftsPanel::excelPath() const
{
    return newReportXlsxPath(output_ ? output_->exportsFolder() : QString());
}

// Builds the grid once for both file kinds, then writes it as CSV to a chosen file or as a
// workbook to a path made by excelPath.
void ShiftsPanel::export_races(bool compact, bool csv)
{
    if (!output_)
        return;
    // The compact form starts from the texts shown in the grid, the expanded one is built from
    // rows_ with the present display settings.
    const ReportGrid grid = compact ? racesCompact(gridOf(*sgRaces), rows_) : racesExpanded(rows_, view());
    // sgRac: the source of the export as a grid of its own.
    sgRac->setColumnCount(grid.columns);
    sgRac->setHorizontalHeaderLabels(grid.rows[0]);
    // Row 0 went into the titles, so the table holds one row fewer than the report grid.
    sgRac->setRowCount(grid.rowCount() - 1);
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columns; ++c)
            sgRac->setItem(r - 1, c, new QTableWidgetItem(grid.cell(r, c)));
    const QStringList header = headerLinesOf(*richrep2);
    QString error;
    if (csv) {
        // No chosen file ends the export quietly, with neither a message nor a file.
        const QString path = output_->chooseCsvFile();
        if (path.isEmpty())
            return;
        if (!export_tocsv(path, header, grid, true, &error))
            output_->exportFailed(error);
        else
            output_->csvSaved(path);
        return;
    }
    const QString path = excelPath();
    // The workbook is opened only after it was written, so a failed write never leads to opening a
    // missing or half-written file.
    if (!writeXlsx(path, racesSheet(header, grid, compact), &error)) {
        output_->exportFailed(error);
        return;
    }
    output_->openFile(path);
}

// Ticks and times on the settings page take effect only here: they are copied into the settings,
// saved through the host, and the shifts are read again. Nothing is recomputed; stored shifts keep
// their times until AdvGlowButton12Click runs.
void ShiftsPanel::TeButton18Click()
{
    Settings& s = settings_;
    s.shiftsConfigured = 1;
    s.shift1On = chSmena[0]->isChecked();
    s.shift2On = chSmena[1]->isChecked();
    s.shift3On = chSmena[2]->isChecked();
    // Once a shift is applied the notice about a missing shift no longer holds.
    if (s.shift1On || s.shift2On || s.shift3On)
        lbNoShifts->hide();
    s.shiftTimesFromSchedule = chSmen->isChecked();
    s.shift1Start = fractionOf(dtB[0]);
    s.shift2Start = fractionOf(dtB[1]);
    s.shift3Start = fractionOf(dtB[2]);
    s.shift1End = fractionOf(dtE[0]);
    s.shift2End = fractionOf(dtE[1]);
    s.shift3End = fractionOf(dtE[2]);
    s.shiftCtrlPoint1On = chContr1->isChecked();
    s.shiftCtrlPoint2On = chContr2->isChecked();
    // Qt gives -1 as the current index of an empty list, so -1 is stored while no control points
    // are known.
    s.shiftCtrlPoint1 = cbContr1->currentIndex();
    s.shiftCtrlPoint2 = cbContr2->currentIndex();
    s.shiftAnyPoint1On = chAContr1->isChecked();
    s.shiftAnyPoint2On = chAContr2->isChecked();
    s.showZeroMileageShifts = chPathZero->isChecked();
    if (host_)
        host_->saveParams();
    // Needed because the choice about shifts with zero mileage is part of the read itself, not a
    // filter on rows_.
    show_races();
}

// A shift that is switched off keeps its times, but they cannot be edited until it is ticked
// again.
void ShiftsPanel::chSmenaClick()
{
    for (int i = 0; i < 3; ++i) {
        dtB[i]->setEnabled(chSmena[i]->isChecked());
        dtE[i]->setEnabled(chSmena[i]->isChecked());
    }
}

void ShiftsPanel::chContr1Click()
{
    cbContr1->setEnabled(chContr1->isChecked());
}

void ShiftsPanel::chContr2Click()
{
    // The second point can be ticked only while the first one is. The tick is taken back with
    // setChecked, which does not emit clicked, so the handler is not entered again.
    if (!chContr1->isChecked())
        chContr2->setChecked(false);
    cbContr2->setEnabled(chContr2->isChecked());
}

// The same rule for the pair without lists: a second point needs the first.
void ShiftsPanel::chAContr2Click()
{
    if (!chAContr1->isChecked())
        chAContr2->setChecked(false);
}

// Replaces both lists and goes back to the first name, so an earlier choice is not kept. With no
// names the boxes stay empty and have no current entry.
void ShiftsPanel::setControlPointNames(const QStringList& names)
{
    for (QComboBox* box : {cbContr1, cbContr2}) {
        box->clear();
        box->addItems(names);
        if (box->count() > 0)
            box->setCurrentIndex(0);
    }
}

}  // namespace corvane
