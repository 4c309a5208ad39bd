/*
 * Shows schedules with their points and stops in a tabbed panel, and runs the commands that add,
 * edit, delete, copy and locate them. The current schedule row drives the two lower lists: when it
 * changes, one read fetches both its points and its stops. A command that needs fresh data reads
 * it first, asks the user in a dialog, and then posts a write, after which the affected list is
 * read again whether or not the write succeeded. Rows carry their database ids, and an id of zero
 * or less means nothing is selected. The last accepted time and race flag, and the schedule marked
 * for copying stops, are remembered between commands.
 */
#include "monitor/windows/schedule_panel.h"

#include "monitor/schedule_drop.h"
#include "platform/worker_call.h"
#include "monitor/windows/drag_over.h"
#include "monitor/windows/tfmaddschedule.h"
#include "monitor/windows/tfmschedulegroup.h"
#include "monitor/windows/tfmschedulepoints.h"
#include "monitor/windows/tfmschedulepoints2.h"
#include "shell/language.h"
#include "shell/windows/pin_icon.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace corvane {
namespace {

// The database id of a row sits in column 0 under this role. The texts in the columns are for
// display only; selection, checks and commands go by the id.
constexpr int kIdRole = Qt::UserRole;

QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Constructing the item with the list as parent appends it at the end and hands its ownership to
// the list. A new row starts unchecked, so a refill loses the checks that were set before it.
QTreeWidgetItem* addRow(QTreeWidget* list, qint64 id, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(list, texts);
    item->setData(0, kIdRole, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

}  // namespace

// Returns false when there is no dialog or the user cancels, and then leaves the row untouched. On
// acceptance the whole row is replaced by what values() returns, so the dialog has to carry
// through anything the later write needs.
bool ScheduleDialogs::askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>& list)
{
    if (!add)
        return false;
    add->load(row, list);
    if (add->exec() != QDialog::Accepted)
        return false;
    row = add->values();
    return true;
}

// The race flag is mapped to the combo index both ways: 0 is false, 1 is true. With resetName the
// name box opens empty, whatever p.name holds. The position is only displayed and is not read
// back; p changes only on acceptance, so a cancelled dialog leaves the caller's values intact.
bool ScheduleDialogs::askPoint(SchedulePoint& p, bool resetName, double lon, double lat)
{
    if (!point)
        return false;
    if (resetName)
        point->edName->clear();
    else
        point->edName->setText(p.name);
    point->dtpTime->setTime(p.time);
    point->cbEndRace->setCurrentIndex(p.race ? 1 : 0);
    point->showPosition(lon, lat);
    if (point->exec() != QDialog::Accepted)
        return false;
    p.name = point->edName->text();
    p.time = point->dtpTime->time();
    p.race = point->cbEndRace->currentIndex() == 1;
    return true;
}

// Only the name is edited. As with points, the coordinates are shown but not returned, and the
// callers set them after acceptance.
bool ScheduleDialogs::askStop(ScheduleStop& s, double lon, double lat)
{
    if (!stop)
        return false;
    stop->edName->setText(s.name);
    stop->showPosition(lon, lat);
    if (stop->exec() != QDialog::Accepted)
        return false;
    s.name = stop->edName->text();
    return true;
}

void ScheduleDialogs::showGroups()
{
    if (groups)
        groups->exec();
}

// The store factory is a member used by writeForCommand; the reads construct a ScheduleStore
// directly, so replacing the factory affects writes only.
SchedulePanel::SchedulePanel(ScheduleHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      makeStore_([](const DatabaseConnection& db) { return std::make_unique<ScheduleStore>(db); })
{
    setObjectName(QStringLiteral("schedulePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("pcSchedule"));
    column->addWidget(pager);
    pager->addTab(buildBasePage(), QStringLiteral("База расписаний"));
    pageRuns = new QWidget(pager);
    pageRuns->setObjectName(QStringLiteral("tsRuns"));
    pager->addTab(pageRuns, QStringLiteral("Движение объектов"));
    pageCompleted = new QWidget(pager);
    pageCompleted->setObjectName(QStringLiteral("tsCompleted"));
    auto* completed = new QVBoxLayout(pageCompleted);
    cbSched = new QComboBox(pageCompleted);
    cbSched->setObjectName(QStringLiteral("cbSched"));
    completed->addWidget(cbSched);
    completed->addStretch();
    pager->addTab(pageCompleted, QStringLiteral("Завершенные расписания"));
    btPin = new QToolButton(pager);
    btPin->setObjectName(QStringLiteral("btPinSchedule"));
    btPin->setCheckable(true);
    btPin->setAutoRaise(true);
    btPin->setIcon(pinIcon());
    btPin->setToolTip(QStringLiteral("Закрепить панель"));
    pager->setCornerWidget(btPin, Qt::TopRightCorner);
    // Connected to clicked, which Qt emits for user clicks but not for setChecked(), so a state
    // pushed in through setPinned() does not come back as pinnedChanged.
    connect(btPin, &QToolButton::clicked, this, &SchedulePanel::pinnedChanged);
    lastPoint_.time = QTime(0, 0);
}

// The layout is created on the first call and reused afterwards, because a widget can hold only
// one layout. The page is reparented here and is then owned by the tab.
void SchedulePanel::placeRunsPage(QWidget* page)
{
    QLayout* layout = pageRuns->layout() ? pageRuns->layout() : new QVBoxLayout(pageRuns);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(pageRuns);
    layout->addWidget(page);
}

void SchedulePanel::placeCompletedPage(QWidget* page)
{
    QLayout* layout = pageCompleted->layout() ? pageCompleted->layout() : new QVBoxLayout(pageCompleted);
    // The stretch from the constructor must go, or it would share the free height with the page.
    // Going from the end keeps the remaining indexes valid after takeAt(): with the combo at 0 and
    // the stretch at 1, item 1 is removed and item 0 stays. takeAt() gives up ownership, hence the
    // delete.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (QLayoutItem* item = layout->itemAt(i); item && item->spacerItem())
            delete layout->takeAt(i);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(pageCompleted);
    layout->addWidget(page);
}

// The bar must already have a layout, which addListBlock gives it. Buttons appear in the order of
// the calls.
QToolButton* SchedulePanel::tool(QWidget* bar, const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(text);
    b->setAutoRaise(true);
    bar->layout()->addWidget(b);
    return b;
}

QWidget* SchedulePanel::buildBasePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsBase"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    note_ = new ReadNote(page);
    // One note reports on all three reads, so each place that starts, stops or finishes a read
    // must also tell the note, or its label would show a stale state.
    note_->watch(schedulesRead_);
    note_->watch(entriesRead_);
    note_->watch(commandRead_);
    lbRead = note_->label();
    column->addWidget(lbRead);
    auto* split = new QSplitter(Qt::Vertical, page);
    column->addWidget(split);
    buildSchedulesBlock(split);
    buildSchedulePointsBlock(split);
    buildStopsBlock(split);
    return page;
}

// Builds one splitter section with a button bar above a list. The list comes back through the
// reference parameter and the bar as the result, so the caller's list member is set before any
// button is connected to it. The bar's horizontal layout is also what the callers cast to when
// they add the closing stretch.
QWidget* SchedulePanel::addListBlock(QSplitter* split, const char* barName, QTreeWidget*& list, const char* listName,
                                     const QStringList& columns)
{
    auto* box = new QWidget(split);
    auto* c = new QVBoxLayout(box);
    c->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(box);
    bar->setObjectName(QString::fromLatin1(barName));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    c->addWidget(bar);
    list = makeList(box, listName, columns);
    c->addWidget(list);
    split->addWidget(box);
    return bar;
}

void SchedulePanel::addCheckTools(QWidget* bar, QTreeWidget* list, const char* all, const char* none, const char* inv,
                                  const QString& what)
{
    const struct {
        const char* name;
        QString hint;
        QString text;
    } rows[] = {{all, QStringLiteral("Выделить все ") + what, QStringLiteral("☑")},
                {none, QStringLiteral("Отменить выделение всех ") + what, QStringLiteral("☐")},
                {inv, QStringLiteral("Инвертировать выделение всех ") + what, QStringLiteral("⇄")}};
    // The array order defines the tag that setChecks() understands: 0 checks all, 1 unchecks all,
    // 2 inverts. Reordering the rows would give the buttons the wrong action. The lambda copies
    // the list pointer, so the list has to exist by now.
    for (int tag = 0; tag < 3; ++tag) {
        QToolButton* b = tool(bar, rows[tag].name, rows[tag].hint, rows[tag].text);
        b->setProperty("Tag", tag);
        connect(b, &QToolButton::clicked, this, [list, tag] { setChecks(list, tag); });
    }
}

// The schedules.
void SchedulePanel::buildSchedulesBlock(QSplitter* split)
{
    QWidget* bar = addListBlock(split, "tbSched", lvSched, "lvSched",
                                {QStringLiteral("Расписание"), QStringLiteral("Группа")});
    addCheckTools(bar, lvSched, "btSelAllSchedule", "btUnSelAllSchedule", "btSelInvSchedule",
                  QStringLiteral("расписаний"));
    connect(tool(bar, "btNewSchedule", QStringLiteral("Добавить новое расписание"), QStringLiteral("+")),
            &QToolButton::clicked, this, &SchedulePanel::btNewScheduleClick);
    connect(tool(bar, "btEditSchedule", QStringLiteral("Править выделенное расписание"), QStringLiteral("✎")),
            &QToolButton::clicked, this, &SchedulePanel::btEditScheduleClick);
    connect(tool(bar, "btDelSchedule", QStringLiteral("Удалить выделенные расписания"), QStringLiteral("✕")),
            &QToolButton::clicked, this, &SchedulePanel::btDelScheduleClick);
    connect(tool(bar, "btGroups", QStringLiteral("Справочник групп"), QStringLiteral("Группы")),
            &QToolButton::clicked, this, &SchedulePanel::btGroupsClick);
    qobject_cast<QHBoxLayout*>(bar->layout())->addStretch();
    // Both calls end in readEntries(), which loads points and stops together. readSchedules()
    // blocks this signal while it refills the list and calls readEntries() itself afterwards, so a
    // refill does not start a read for each change of the current row.
    connect(lvSched, &QTreeWidget::currentItemChanged, this, [this] {
        refresh_schedule_points();
        refresh_schedule_points2();
    });
}

// The points of the current schedule; map points are dropped on the list.
void SchedulePanel::buildSchedulePointsBlock(QSplitter* split)
{
    QWidget* bar = addListBlock(split, "tbSchedPoints", lvSchedPoints, "lvSchedPoints",
                                {QStringLiteral("Точка"), QStringLiteral("Время"), QStringLiteral("Рейс")});
    pmInsertPoint = new QMenu(this);
    pmInsertPoint->setObjectName(QStringLiteral("pmInsertPoint"));
    QAction* a = pmInsertPoint->addAction(QStringLiteral("Добавить точку в конец расписания"));
    a->setObjectName(QStringLiteral("itInsertEnd"));
    connect(a, &QAction::triggered, this, &SchedulePanel::itInsertEndClick);
    a = pmInsertPoint->addAction(QStringLiteral("Добавить точку перед выделенной"));
    a->setObjectName(QStringLiteral("itInsertPrev"));
    connect(a, &QAction::triggered, this, &SchedulePanel::itInsertPrevClick);
    QToolButton* b = tool(bar, "btNewPointSchedule", QStringLiteral("Добавить новую точку расписания"),
                          QStringLiteral("+"));
    b->setMenu(pmInsertPoint);
    // With InstantPopup a click opens the menu at once, so the button needs no click handler of
    // its own; the two menu actions do the work.
    b->setPopupMode(QToolButton::InstantPopup);
    connect(tool(bar, "btEditPointSchedule", QStringLiteral("Править выделенную точку расписания"),
                 QStringLiteral("✎")),
            &QToolButton::clicked, this, &SchedulePanel::btEditPointScheduleClick);
    connect(tool(bar, "btDelPointSchedule", QStringLiteral("Удалить выделенные точки"), QStringLiteral("✕")),
            &QToolButton::clicked, this, &SchedulePanel::btDelPointScheduleClick);
    addCheckTools(bar, lvSchedPoints, "btSelAllPointsSchedule", "btUnSelAllPointsSchedule", "btInvSelAllPointsSchedule",
           QStringLiteral("точек"));
    connect(tool(bar, "btViewPoint", QStringLiteral("Показать выбранную точку на карте"), QStringLiteral("◎")),
            &QToolButton::clicked, this, &SchedulePanel::btViewPointClick);
    qobject_cast<QHBoxLayout*>(bar->layout())->addStretch();
    lvSchedPoints->setAcceptDrops(true);
    lvSchedPoints->viewport()->setAcceptDrops(true);
    lvSchedPoints->setDragDropMode(QAbstractItemView::DropOnly);
    // Item views receive drag and drop events on their viewport, not on the list widget itself, so
    // the filter has to be installed there for eventFilter() to see them.
    lvSchedPoints->viewport()->installEventFilter(this);
}

// The intermediate points (stops).
void SchedulePanel::buildStopsBlock(QSplitter* split)
{
    QWidget* bar =
        addListBlock(split, "tbsPoints", lvsPoints, "lvsPoints", {QStringLiteral("Промежуточная точка (остановка)")});
    pmInsertPoint2 = new QMenu(this);
    pmInsertPoint2->setObjectName(QStringLiteral("pmInsertPoint2"));
    QAction* a = pmInsertPoint2->addAction(QStringLiteral("Добавить точку в конец списка"));
    a->setObjectName(QStringLiteral("MenuItem1"));
    connect(a, &QAction::triggered, this, &SchedulePanel::MenuItem1Click);
    a = pmInsertPoint2->addAction(QStringLiteral("Добавить точку перед выделенной"));
    a->setObjectName(QStringLiteral("MenuItem2"));
    connect(a, &QAction::triggered, this, &SchedulePanel::MenuItem2Click);
    QToolButton* b = tool(bar, "btNew", QStringLiteral("Добавить новую точку"), QStringLiteral("+"));
    b->setMenu(pmInsertPoint2);
    b->setPopupMode(QToolButton::InstantPopup);
    connect(tool(bar, "AdvGlowButton50", QStringLiteral("Править выделенную точку"), QStringLiteral("✎")),
            &QToolButton::clicked, this, &SchedulePanel::AdvGlowButton50Click);
    connect(tool(bar, "AdvGlowButton51", QStringLiteral("Удалить выделенные точки"), QStringLiteral("✕")),
            &QToolButton::clicked, this, &SchedulePanel::AdvGlowButton51Click);
    addCheckTools(bar, lvsPoints, "AdvGlowButton52", "AdvGlowButton53", "AdvGlowButton54", QStringLiteral("точек"));
    connect(tool(bar, "AdvGlowButton55", QStringLiteral("Показать выбранную точку на карте"), QStringLiteral("◎")),
            &QToolButton::clicked, this, &SchedulePanel::AdvGlowButton55Click);
    connect(tool(bar, "btCopyInter", QStringLiteral("Копировать список"), QStringLiteral("Копировать")),
            &QToolButton::clicked, this, &SchedulePanel::btCopyInterClick);
    connect(tool(bar, "btPasteInter", QStringLiteral("Вставить список"), QStringLiteral("Вставить")),
            &QToolButton::clicked, this, &SchedulePanel::btPasteInterClick);
    qobject_cast<QHBoxLayout*>(bar->layout())->addStretch();
}

void SchedulePanel::setPinned(bool pinned)
{
    // The button is set silently: this call reports a state decided elsewhere and must not look
    // like a change made by the user.
    const QSignalBlocker block(btPin);
    btPin->setChecked(pinned);
}

// Gives 0 when no row is current, which is why callers test for an id of zero or less before they
// start a command.
qint64 SchedulePanel::selectedId(const QTreeWidget* list)
{
    const QTreeWidgetItem* item = list->currentItem();
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

qint64 SchedulePanel::selectedSchedule() const
{
    return selectedId(lvSched);
}

// When no row has the id, the current row stays as it was. On lvSched with its signals active a
// change of row also triggers a read of the entries.
void SchedulePanel::selectRow(QTreeWidget* list, qint64 id)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, kIdRole).toLongLong() == id) {
            list->setCurrentItem(list->topLevelItem(i));
            return;
        }
}

void SchedulePanel::selectSchedule(qint64 id)
{
    selectRow(lvSched, id);
}

// Checks and the current row are independent: the delete commands take the checked rows, while
// edit, view and insert take the current one.
QVector<qint64> SchedulePanel::checkedIds(const QTreeWidget* list)
{
    QVector<qint64> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << list->topLevelItem(i)->data(0, kIdRole).toLongLong();
    return out;
}

void SchedulePanel::setChecks(QTreeWidget* list, int tag)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // For tag 2 each row is judged by its own state: rows checked, unchecked, checked become
        // unchecked, checked, unchecked. For tag 1 both conditions are false, so every row is
        // cleared.
        const bool on = tag == 0 || (tag == 2 && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

void SchedulePanel::failed(const QString& what, const QString& error)
{
    host_.statusLine(what + QStringLiteral(": ") + error);
}

void SchedulePanel::gone(const QString& what)
{
    host_.statusLine(what + QStringLiteral(" больше нет в базе данных; список обновлен"));
}

void SchedulePanel::refresh_schedule()
{
    readSchedules(selectedSchedule());
}

// Empties all three lists at once and fills them when the answers come. The id in keep is the
// schedule to make current afterwards; 0 asks for none. If the read fails, the lists stay empty
// and the error goes to the status line.
void SchedulePanel::readSchedules(qint64 keep)
{
    {
        // The rows shown are not those of the base until the read answers.
        const QSignalBlocker block(lvSched);
        lvSched->clear();
    }
    // A read of entries still under way belongs to the old selection and would otherwise put its
    // rows into the lists cleared below.
    entriesRead_.stop();
    note_->ended(entriesRead_);
    lvSchedPoints->clear();
    lvsPoints->clear();
    schedulesRead_.start(
        host_.scheduleConnection(),
        [](const DatabaseConnection& db, QString* error) {
            ScheduleStore store(db);
            QVector<ScheduleRow> rows = store.schedules();
            *error = store.lastError();
            return rows;
        },
        [this, keep](const QVector<ScheduleRow>& rows) {
            note_->ended(schedulesRead_);
            {
                const QSignalBlocker block(lvSched);
                lvSched->clear();
                cbSched->clear();
                // The first combo entry carries no id in its data, unlike the schedules after it,
                // whose ids are stored beside their names.
                cbSched->addItem(restr(606));
                for (const ScheduleRow& r : rows) {
                    addRow(lvSched, r.id, {r.name, r.groupName});
                    cbSched->addItem(r.name, r.id);
                }
                // Selecting happens while signals are still blocked, so the entries are read once,
                // by the call after this block. If the kept schedule was deleted in the meantime,
                // no row matches the id.
                if (keep > 0)
                    selectSchedule(keep);
            }
            readEntries();
        },
        [this](const QString& error, bool busy) {
            host_.statusLine(note_->failed(schedulesRead_, QStringLiteral("Расписания"), error, busy));
        });
    note_->started(schedulesRead_);
}

void SchedulePanel::refresh_schedule_points()
{
    readEntries();
}

void SchedulePanel::refresh_schedule_points2()
{
    readEntries();
}

// Loads the points and stops of the current schedule in a single read, so the two lists always
// change together. Without a current schedule it stops the pending read and clears both lists, so
// no late answer can fill them.
void SchedulePanel::readEntries()
{
    const qint64 s = selectedSchedule();
    if (s <= 0) {
        entriesRead_.stop();
        lvSchedPoints->clear();
        lvsPoints->clear();
        note_->ended(entriesRead_);
        return;
    }
    struct Entries {
        QVector<SchedulePoint> points;
        QVector<ScheduleStop> stops;
    };
    entriesRead_.start(
        host_.scheduleConnection(),
        [s](const DatabaseConnection& db, QString* error) {
            ScheduleStore store(db);
            Entries e;
            e.points = store.points(s);
            // Stops are read only if the points left no error, so the error reported is the one
            // from the first call that failed.
            if (store.lastError().isEmpty())
                e.stops = store.stops(s);
            *error = store.lastError();
            return e;
        },
        [this](const Entries& e) {
            // The current row is taken when the answer arrives, not when the read starts, so a
            // selection made while waiting is kept. After a switch to another schedule the old id
            // is normally absent from the new rows, and nothing is selected.
            const qint64 keepPoint = selectedId(lvSchedPoints);
            lvSchedPoints->clear();
            for (const SchedulePoint& p : e.points)
                addRow(lvSchedPoints, p.id,
                       {p.name, p.time.toString(QStringLiteral("HH:mm:ss")), p.race ? restr(607) : QString()});
            if (keepPoint > 0)
                selectRow(lvSchedPoints, keepPoint);
            const qint64 keepStop = selectedId(lvsPoints);
            lvsPoints->clear();
            for (const ScheduleStop& st : e.stops)
                addRow(lvsPoints, st.id, {st.name});
            if (keepStop > 0)
                selectRow(lvsPoints, keepStop);
            note_->ended(entriesRead_);
        },
        [this](const QString& error, bool busy) {
            host_.statusLine(
                note_->failed(entriesRead_, QStringLiteral("Точки и остановки расписания"), error, busy));
        });
    note_->started(entriesRead_);
}

// First half of a command: read runs against a store opened for the job, and go receives the rows
// when it succeeds. The note is closed before go, because go may open a modal dialog and the label
// would otherwise show a running read until the dialog is closed. While the program is closing go
// is skipped, so no dialog appears then; on a read error only the status line is written.
template <class Read, class Go>
void SchedulePanel::readForCommand(const QString& what, Read read, Go go)
{
    commandRead_.start(
        host_.scheduleConnection(),
        [read = std::move(read)](const DatabaseConnection& db, QString* error) {
            ScheduleStore store(db);
            auto rows = read(store);
            *error = store.lastError();
            return rows;
        },
        [this, go = std::move(go)](auto rows) {
            note_->ended(commandRead_);
            if (!programClosing())
                go(std::move(rows));
        },
        [this, what](const QString& error, bool busy) {
            host_.statusLine(note_->failed(commandRead_, what, error, busy));
        });
    note_->started(commandRead_);
}

// Second half of a command: posts the write with a store made by the factory. The write must
// capture its data by value, since the click handler has returned by the time the job runs. The
// follow-up runs after a failure too, because part of the change may have reached the database and
// the list must show what is really there; it is skipped only while the program is closing.
template <class Write, class Then>
void SchedulePanel::writeForCommand(const QString& notDone, Write write, Then then)
{
    writes_.post(
        host_.scheduleConnection(),
        [make = makeStore_, write = std::move(write)](const DatabaseConnection& db, QString* error) {
            const std::unique_ptr<ScheduleStore> store = make(db);
            const bool ok = write(*store);
            if (!ok)
                *error = store->lastError();
            return ok;
        },
        [this, notDone, then = std::move(then)](bool ok, const QString& error) {
            if (!ok)
                failed(notDone, error);
            if (!programClosing())
                then();
        });
}

void SchedulePanel::btNewScheduleClick()
{
    host_.lock_schedule();
    readForCommand(
        QStringLiteral("Группы расписаний"),
        [](ScheduleStore& store) { return store.groups(); },
        [this](const QVector<ScheduleGroup>& groups) {
            ScheduleRow row;
            // The first group is proposed for a new schedule. Without any groups the row keeps its
            // default group id and the dialog still opens.
            if (!groups.isEmpty())
                row.idGroup = groups.first().id;
            if (!ask_->askSchedule(row, groups))
                return;
            // The new id has to travel from the write job to the follow-up, and both outlive this
            // function, so they share ownership of it. If addSchedule returns 12, the follow-up
            // reads the list with schedule 12 current; if it stays 0, the list is refreshed with
            // the present selection.
            auto added = std::make_shared<std::atomic<qint64>>(0);
            writeForCommand(
                QStringLiteral("Расписание не добавлено"),
                [row, added](ScheduleStore& store) {
                    *added = store.addSchedule(row);
                    return *added > 0;
                },
                [this, added] {
                    if (*added > 0)
                        readSchedules(*added);
                    else
                        refresh_schedule();
                });
        });
}

void SchedulePanel::btEditScheduleClick()
{
    const qint64 id = selectedSchedule();
    if (id <= 0)
        return;
    host_.lock_schedule();
    struct Edit {
        std::optional<ScheduleRow> row;
        QVector<ScheduleGroup> groups;
    };
    // The schedule is read again rather than taken from the list, which shows only its name and
    // group name. If another user has deleted it meanwhile, the optional is empty, and the list is
    // refreshed instead of opening the dialog.
    readForCommand(
        QStringLiteral("Расписания"),
        [id](ScheduleStore& store) {
            Edit e;
            e.row = store.schedule(id);
            if (store.lastError().isEmpty())
                e.groups = store.groups();
            return e;
        },
        [this](Edit e) {
            if (!e.row) {
                gone(QStringLiteral("Расписания"));
                refresh_schedule();
                return;
            }
            if (!ask_->askSchedule(*e.row, e.groups))
                return;
            writeForCommand(
                QStringLiteral("Расписание не изменено"),
                [row = *e.row](ScheduleStore& store) { return store.updateSchedule(row); },
                [this] { refresh_schedule(); });
        });
}

void SchedulePanel::btDelScheduleClick()
{
    if (lvSched->topLevelItemCount() == 0)
        return;
    host_.lock_schedule();
    writeForCommand(
        QStringLiteral("Расписание не удалено"),
        [ids = checkedIds(lvSched)](ScheduleStore& store) {
            bool ok = true;
            // The delete call stands before the && so that it runs for each id even after a
            // failure. With ids 3, 5 and 7 where 5 fails, 7 is still deleted and the result is
            // false. With nothing checked the loop is skipped and only the refresh follows.
            for (qint64 id : ids)
                ok = store.deleteSchedule(id) && ok;
            return ok;
        },
        [this] { refresh_schedule(); });
}

void SchedulePanel::btGroupsClick()
{
    ask_->showGroups();
    // The schedules are read again on return because their rows show group names, which the group
    // dialog may have changed.
    refresh_schedule();
}

namespace {

// What the points page and the stops page do not share: the list, the
// store's calls for their rows, the refresh and the status texts.
template <class Row>
struct EntryPage {
    using Entry = Row;
    QTreeWidget* list;
    // Pointers to members name the operation without tying it to an object, so the jobs can apply
    // it to the store they open for themselves.
    QVector<Row> (ScheduleStore::*read)(qint64 scheduleId);
    bool (ScheduleStore::*append)(qint64 scheduleId, const Row& row);
    bool (ScheduleStore::*insertBefore)(qint64 scheduleId, qint64 beforeId, const Row& row);
    bool (ScheduleStore::*update)(const Row& row);
    bool (ScheduleStore::*remove)(const QVector<qint64>& ids);
    void (SchedulePanel::*refresh)();
    // These texts point to string literals, which live as long as the program, so an EntryPage can
    // be copied into a delayed callback without owning them.
    const char16_t* kind;  // "Точки" / "Остановки": what is gone
    const char16_t* notAdded;
    const char16_t* notInserted;
    const char16_t* notChanged;
    const char16_t* notDeleted;
};

// The values are matched to the fields by position. The five texts have the same type, so a swap
// among them would still compile and show the wrong message.
EntryPage<SchedulePoint> pointsPage(SchedulePanel& panel)
{
    return {panel.lvSchedPoints,
            &ScheduleStore::points,
            &ScheduleStore::appendPoint,
            &ScheduleStore::insertPointBefore,
            &ScheduleStore::updatePoint,
            &ScheduleStore::deletePoints,
            &SchedulePanel::refresh_schedule_points,
            u"Точки",
            u"Точка не добавлена",
            u"Точка не вставлена, список прежний",
            u"Точка не изменена",
            u"Точки не удалены"};
}

EntryPage<ScheduleStop> stopsPage(SchedulePanel& panel)
{
    return {panel.lvsPoints,
            &ScheduleStore::stops,
            &ScheduleStore::appendStop,
            &ScheduleStore::insertStopBefore,
            &ScheduleStore::updateStop,
            &ScheduleStore::deleteStops,
            &SchedulePanel::refresh_schedule_points2,
            u"Остановки",
            u"Остановка не добавлена",
            u"Остановка не вставлена, список прежний",
            u"Остановка не изменена",
            u"Остановки не удалены"};
}

}  // namespace

// Remembers the time and race flag of the accepted point, whether it was added, edited or dropped,
// as the proposal for the next one. Name, id and position are not remembered, and a cancelled
// dialog changes nothing.
bool SchedulePanel::askEntry(SchedulePoint& p, bool resetName)
{
    if (!ask_->askPoint(p, resetName, host_.curLon(), host_.curLat()))
        return false;
    lastPoint_.time = p.time;
    lastPoint_.race = p.race;
    return true;
}

// The flag is ignored because a new stop is passed in with its default name anyway; it exists so
// that the shared templates can call either overload.
bool SchedulePanel::askEntry(ScheduleStop& s, bool)
{
    return ask_->askStop(s, host_.curLon(), host_.curLat());
}

// Proposes the last time but never the race flag: after a point at 08:30 with race set, the next
// one starts at 08:30 without it.
SchedulePoint SchedulePanel::freshPoint() const
{
    SchedulePoint p = lastPoint_;
    p.race = false;
    return p;
}

template <class Page>
void SchedulePanel::appendEntry(const Page& page, qint64 scheduleId, typename Page::Entry e)
{
    // The position is read from the host after the dialog has been accepted and replaces whatever
    // the entry held. The entry is a by-value parameter, so the caller's copy is not changed.
    e.lon = host_.curLon();
    e.lat = host_.curLat();
    writeForCommand(
        QString::fromUtf16(page.notAdded),
        [append = page.append, scheduleId, e](ScheduleStore& store) { return (store.*append)(scheduleId, e); },
        [this, refresh = page.refresh] { (this->*refresh)(); });
}

template <class Page>
void SchedulePanel::insertEntryBefore(const Page& page, typename Page::Entry e)
{
    // Both ids are fixed before the dialog opens. A list refresh that finishes while the dialog is
    // open may change the current row, but the entry still goes before the one the user chose.
    const qint64 s = selectedSchedule();
    const qint64 before = selectedId(page.list);
    if (s <= 0 || before <= 0)
        return;
    host_.lock_schedule();
    if (!askEntry(e, true))
        return;
    e.lon = host_.curLon();
    e.lat = host_.curLat();
    writeForCommand(
        QString::fromUtf16(page.notInserted),
        [insert = page.insertBefore, s, before, e](ScheduleStore& store) { return (store.*insert)(s, before, e); },
        [this, refresh = page.refresh] { (this->*refresh)(); });
}

template <class Page>
void SchedulePanel::editEntry(const Page& page)
{
    const qint64 s = selectedSchedule();
    const qint64 id = selectedId(page.list);
    if (s <= 0 || id <= 0)
        return;
    host_.lock_schedule();
    // The page is usually a temporary of the calling click handler and is gone when the read
    // answers, so the callbacks copy it or its fields instead of keeping the reference.
    readForCommand(
        QString::fromUtf16(page.kind), [read = page.read, s](ScheduleStore& store) { return (store.*read)(s); },
        [this, page, id](const QVector<typename Page::Entry>& entries) {
            // The row is searched by id in a fresh read, because the list holds only display
            // texts. An entry deleted meanwhile is reported, and the list is refreshed without
            // opening the dialog.
            std::optional<typename Page::Entry> found;
            for (const auto& e : entries)
                if (e.id == id)
                    found = e;
            if (!found) {
                gone(QString::fromUtf16(page.kind));
                (this->*page.refresh)();
                return;
            }
            typename Page::Entry e = *found;
            if (!askEntry(e, false))
                return;
            // Accepting an edit also moves the entry: its stored position is overwritten with the
            // host's current one, even if only the name or time was changed.
            e.lon = host_.curLon();
            e.lat = host_.curLat();
            writeForCommand(
                QString::fromUtf16(page.notChanged),
                [update = page.update, e](ScheduleStore& store) { return (store.*update)(e); },
                [this, refresh = page.refresh] { (this->*refresh)(); });
        });
}

template <class Page>
void SchedulePanel::deleteEntries(const Page& page)
{
    if (selectedSchedule() <= 0)
        return;
    host_.lock_schedule();
    // The checked ids are collected now, on the click, so checks changed later do not affect the
    // job. An empty set is passed on to the store as it is.
    writeForCommand(
        QString::fromUtf16(page.notDeleted),
        [remove = page.remove, ids = checkedIds(page.list)](ScheduleStore& store) { return (store.*remove)(ids); },
        [this, refresh = page.refresh] { (this->*refresh)(); });
}

template <class Page>
void SchedulePanel::viewEntry(const Page& page)
{
    const qint64 s = selectedSchedule();
    const qint64 id = selectedId(page.list);
    if (s <= 0 || id <= 0)
        return;
    // The list does not hold coordinates, so they are read before the map is moved. Nothing is
    // written here, and unlike the editing commands this one does not call lock_schedule().
    readForCommand(
        QString::fromUtf16(page.kind), [read = page.read, s](ScheduleStore& store) { return (store.*read)(s); },
        [this, page, id](const QVector<typename Page::Entry>& entries) {
            for (const auto& e : entries)
                if (e.id == id) {
                    host_.showOnMap(e.lon, e.lat);
                    return;
                }
            gone(QString::fromUtf16(page.kind));
            (this->*page.refresh)();
        });
}

void SchedulePanel::itInsertEndClick()
{
    if (selectedSchedule() <= 0)
        return;
    host_.lock_schedule();
    SchedulePoint p = freshPoint();
    if (askEntry(p, true))
        appendEntry(pointsPage(*this), selectedSchedule(), p);
}

void SchedulePanel::itInsertPrevClick()
{
    insertEntryBefore(pointsPage(*this), freshPoint());
}

void SchedulePanel::btEditPointScheduleClick()
{
    editEntry(pointsPage(*this));
}

void SchedulePanel::btDelPointScheduleClick()
{
    deleteEntries(pointsPage(*this));
}

void SchedulePanel::btViewPointClick()
{
    viewEntry(pointsPage(*this));
}

// Accepts a single bookmark with a valid id; one with children is ignored, as is a drop without a
// current schedule. The map is sent to the bookmark before the dialog opens, since both the dialog
// and appendEntry() take the position from the host and not from the bookmark.
void SchedulePanel::dropBookmark(const BookmarkDrag& b)
{
    if (selectedSchedule() <= 0 || b.id <= 0 || b.hasChildren)
        return;
    host_.lock_schedule();
    host_.showOnMap(b.lon, b.lat);
    // Unlike freshPoint() this keeps the remembered race flag along with the time. The name comes
    // from the bookmark, so the dialog is asked not to clear it.
    SchedulePoint p = lastPoint_;
    p.name = b.name;
    if (askEntry(p, false))
        appendEntry(pointsPage(*this), selectedSchedule(), p);
}

void SchedulePanel::MenuItem1Click()
{
    const qint64 s = selectedSchedule();
    if (s <= 0)
        return;
    host_.lock_schedule();
    ScheduleStop st;
    if (askEntry(st, true))
        appendEntry(stopsPage(*this), s, st);
}

void SchedulePanel::MenuItem2Click()
{
    insertEntryBefore(stopsPage(*this), ScheduleStop());
}

void SchedulePanel::AdvGlowButton50Click()
{
    editEntry(stopsPage(*this));
}

void SchedulePanel::AdvGlowButton51Click()
{
    deleteEntries(stopsPage(*this));
}

void SchedulePanel::AdvGlowButton55Click()
{
    viewEntry(stopsPage(*this));
}

void SchedulePanel::btCopyInterClick()
{
    // Copying without a current schedule empties the clipboard, so a later paste does nothing
    // instead of using an older copy.
    interClipboard_ = -1;
    const qint64 s = selectedSchedule();
    if (s <= 0)
        return;
    host_.lock_schedule();
    // Only the schedule's id is remembered, not its stops. The store looks them up when pasting,
    // so changes made to the source after copying are included. The id is not cleared by a paste
    // and can be used again.
    interClipboard_ = s;
}

void SchedulePanel::btPasteInterClick()
{
    const qint64 s = selectedSchedule();
    if (interClipboard_ <= 0 || s <= 0)
        return;
    host_.lock_schedule();
    writeForCommand(
        QStringLiteral("Список остановок вставлен не полностью"),
        [from = interClipboard_, s](ScheduleStore& store) { return store.pasteStops(from, s); },
        [this] { refresh_schedule_points2(); });
}

void SchedulePanel::hideEvent(QHideEvent* event)
{
    // Stops a command that is still waiting for its data, so that no dialog opens for a panel the
    // user has hidden. Posted writes and the list reads are left to finish.
    commandRead_.stop();
    note_->ended(commandRead_);
    QWidget::hideEvent(event);
}

bool SchedulePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvSchedPoints->viewport()) {
        // Drag moves are accepted only while a schedule is current and the data passes the
        // bookmark check. Returning true keeps the tree widget's own drag handling from answering
        // the same event.
        if (answerDragOver(event, [this](const QMimeData* mime, const QObject* source) {
                return selectedSchedule() > 0 && acceptedBookmarkDrop(mime, source, bookmarkTree_);
            }))
            return true;
        switch (event->type()) {
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const std::optional<BookmarkDrag> b = acceptedBookmarkDrop(e->mimeData(), e->source(), bookmarkTree_);
            // The payload is checked again at the drop, since this is a separate event with its
            // own data. A refused drop is still reported as handled, so the list does not try to
            // insert the data itself.
            if (!b) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            // The dialog opens after the drag has ended.
            QMetaObject::invokeMethod(this, [this, drop = *b] { dropBookmark(drop); }, Qt::QueuedConnection);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
