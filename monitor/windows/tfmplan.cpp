/*
 * Shows planned events in a tree grouped by status or by object, and lets the user add, edit,
 * complete, delete and print them. Reads and writes are handed over as pairs: a function that
 * opens its own store on a database connection, and a reply that updates the dialog. The reply to
 * a read fills items_, and the tree is built from that list, so regrouping needs no new read. A
 * write is followed by a new read instead of a change to the tree. Editing and completing act on
 * the row last clicked, deleting and printing on the ticked rows. setup() has to come first, since
 * the actions do nothing without the store and the host.
 */
#include "monitor/windows/tfmplan.h"
#include "platform/worker_call.h"

#include "monitor/service_plan_store.h"
#include "monitor/windows/tfmaddplan.h"
#include "monitor/windows/tfmplancomplete.h"
#include "shell/language.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <optional>

namespace corvane {
namespace {

// The order must match the header labels and widths set in the constructor. The first column also
// carries the item's id under kIdRole, the second its status under kStatusRole; group headings
// carry neither.
enum Column { ColCheck = 0, ColStatus, ColObject, ColCondition, ColDescription, ColPreview };
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kStatusRole = Qt::UserRole + 2;

// The status line: the item's HTML drawn by a text document.
class HtmlDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works in two layers: the style draws the cell with its text removed, which gives the
    // background and the selection, and the document then draws the formatted text over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString html = o.text;
        // Left in place, the text would be drawn by the style as raw markup under the formatted
        // version.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        QTextDocument doc;
        doc.setDefaultFont(o.font);
        doc.setHtml(html);
        // The document draws from its own origin, so the painter is moved to the cell, and the
        // clip is given in the moved coordinates. The painter is shared with other cells, hence
        // the save and restore.
        painter->save();
        painter->translate(o.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), o.rect.size()));
        doc.drawContents(painter);
        painter->restore();
    }
    // No text width is set, so lines are not wrapped and the height follows from the breaks in the
    // markup itself.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setHtml(index.data().toString());
        return QSize(int(doc.idealWidth()), int(doc.size().height()));
    }
};

// A circle of 12 in a pixmap of 14 leaves a one pixel margin, so the outline is not cut off.
QIcon statusIcon(int status)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(planPrintColour(status));
    p.setPen(Qt::darkGray);
    p.drawEllipse(1, 1, 12, 12);
    return QIcon(pm);
}

}  // namespace

TfmPlan::TfmPlan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPlan"));
    setWindowTitle(QStringLiteral("Календарь событий"));
    resize(1100, 600);
    auto* top = new QVBoxLayout(this);
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setHeaderLabels({QString(), QStringLiteral("Статус"), QStringLiteral("Объект"),
                         QStringLiteral("Условие наступления"), QStringLiteral("Описание события"),
                         QStringLiteral("Статус")});
    lv->setColumnWidth(ColCheck, 60);
    lv->setColumnWidth(ColStatus, 50);
    lv->setColumnWidth(ColObject, 180);
    lv->setColumnWidth(ColCondition, 350);
    lv->setColumnWidth(ColDescription, 350);
    // A view does not take ownership of a delegate; having lv as parent is what gets it deleted.
    lv->setItemDelegateForColumn(ColPreview, new HtmlDelegate(lv));
    // The HTML column can need more than one line, so the view must ask for the height of each
    // row.
    lv->setUniformRowHeights(false);
    note_ = new ReadNote(this);
    lbRead = note_->label();
    top->addWidget(lbRead);
    top->addWidget(lv, 1);

    pa = new QFrame(this);
    pa->setObjectName(QStringLiteral("pa"));
    pa->setFrameShape(QFrame::StyledPanel);
    auto* paLayout = new QVBoxLayout(pa);
    auto* paText = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), pa);
    paText->setObjectName(QStringLiteral("lbPa"));
    paLayout->addWidget(paText);
    pb = new QProgressBar(pa);
    pb->setObjectName(QStringLiteral("pb"));
    paLayout->addWidget(pb);
    top->addWidget(pa);
    pa->hide();

    // The event buttons above; the tree's view and the closing below (one row
    // of all of them is wider than a laptop's screen).
    auto* events = new QHBoxLayout;
    // The lambda holds bar by reference. Pointing bar at a new layout further down makes later
    // buttons go to the second row, with no change to the lambda.
    auto* bar = events;
    auto button = [this, &bar](const char* name, const QString& hint, const QString& text = QString()) {
        auto* b = new QPushButton(text.isEmpty() ? hint : text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    AdvGlowButton2 = button("AdvGlowButton2", QStringLiteral("Завершить выбранное событие"), QStringLiteral("Завершить"));
    TeButton26 = button("TeButton26", QStringLiteral("Добавить событие"), QStringLiteral("Добавить"));
    TeButton201 = button("TeButton201", QStringLiteral("Редактировать событие"), QStringLiteral("Редактировать"));
    TeButton181 = button("TeButton181", QStringLiteral("Удалить выбранные события"), QStringLiteral("Удалить"));
    TeButton151 = button("TeButton151", QStringLiteral("Выделить все события"), QStringLiteral("Выделить все"));
    TeButton161 = button("TeButton161", QStringLiteral("Отменить выделение всех событий"), QStringLiteral("Снять выделение"));
    TeButton171 = button("TeButton171", QStringLiteral("Инвертировать выделение всех событий"), QStringLiteral("Инвертировать"));
    btPrint = button("btPrint", QStringLiteral("Вывести на печать выделенные события"), QStringLiteral("Печать"));
    events->addStretch();
    top->addLayout(events);
    bar = new QHBoxLayout;
    AdvGlowButton1 = button("AdvGlowButton1", QStringLiteral("Развернуть все"));
    TeButton2 = button("TeButton2", QStringLiteral("Свернуть все"));
    rb1 = new QRadioButton(QStringLiteral("Группировать по статусу"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("Группировать по объектам"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    // Set before the toggled signals are connected, so building the dialog does not trigger
    // showItems. The two radio buttons exclude each other because they share a parent.
    rb1->setChecked(true);
    bar->addWidget(rb1);
    bar->addWidget(rb2);
    bar->addStretch();
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    bar->addWidget(TeButton1);
    top->addLayout(bar);

    connect(AdvGlowButton2, &QPushButton::clicked, this, &TfmPlan::AdvGlowButton2Click);
    connect(TeButton26, &QPushButton::clicked, this, &TfmPlan::TeButton26Click);
    connect(TeButton201, &QPushButton::clicked, this, &TfmPlan::TeButton201Click);
    connect(TeButton181, &QPushButton::clicked, this, &TfmPlan::TeButton181Click);
    connect(TeButton151, &QPushButton::clicked, this, [this] { TeButton151Click(1); });
    connect(TeButton161, &QPushButton::clicked, this, [this] { TeButton151Click(0); });
    connect(TeButton171, &QPushButton::clicked, this, [this] { TeButton151Click(2); });
    connect(btPrint, &QPushButton::clicked, this, &TfmPlan::btPrintClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(0); });
    connect(TeButton2, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(1); });
    // A switch makes both buttons emit toggled; reacting only to the one turned on rebuilds the
    // tree once, from the items already read.
    connect(rb1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showItems(items_);
    });
    connect(rb2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showItems(items_);
    });
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(lv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvItemClick(item); });
}

// Only the pointers are kept, so the four objects must outlive their use here. The methods below
// test store_ for null but do their database work through stores opened on the host's
// planConnection().
void TfmPlan::setup(ServicePlanStore* store, PlanHost* host, TfmAddPlan* add, TfmPlanComplete* complete)
{
    store_ = store;
    host_ = host;
    add_ = add;
    complete_ = complete;
}

// When execDialog is set it answers in place of the modal loop, and its result counts as accepted
// or not.
bool TfmPlan::run(QDialog& d)
{
    return execDialog ? execDialog(d) : d.exec() == QDialog::Accepted;
}

void TfmPlan::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfmPlan::hideEvent(QHideEvent* event)
{
    // The read is stopped before the note is told of its end. Writes already posted are not
    // stopped here.
    read_.stop();
    note_->ended(read_);
    QDialog::hideEvent(event);
}

void TfmPlan::FormShow()
{
    // A selection from an earlier showing is dropped, so edit and complete do nothing until a row
    // is clicked again.
    selectedPlanId = 0;
    refresh_plan();
}

// With id 7, name Truck and plate AB12 this gives 7: "Truck" (AB12), or the same without the
// quotes.
QString TfmPlan::objectText(const PlanObject& o, bool quoted)
{
    const QString name = quoted ? u'"' + o.name + u'"' : o.name;
    return QString::number(o.id) + QStringLiteral(": ") + name + QStringLiteral(" (") + o.plate + u')';
}

// The entries for the add and edit dialog are written differently from objectText: 7: Truck, AB12,
// and without the comma when the plate is empty.
QStringList TfmPlan::objectItems()
{
    QStringList items;
    if (host_)
        for (const PlanObject& o : host_->planObjects())
            items << QString::number(o.id) + QStringLiteral(": ") + o.name
                    + (o.plate.isEmpty() ? QString() : QStringLiteral(", ") + o.plate);
    return items;
}

std::optional<PlanObject> TfmPlan::objectOf(qint32 id)
{
    if (host_)
        for (const PlanObject& o : host_->planObjects())
            if (o.id == id)
                return o;
    return std::nullopt;
}

// Builds one detached row; the caller must add it to a group, which then owns it. Status,
// condition and preview are computed from the same odometer and the same now, so they agree with
// each other. If the object is not in the list the odometer counts as 0 and the object column
// shows just the id and a colon.
QTreeWidgetItem* TfmPlan::itemRow(const PlanItem& p, const QVector<PlanObject>& objects, double now)
{
    std::optional<PlanObject> object;
    for (const PlanObject& o : objects)
        if (o.id == p.idObj)
            object = o;
    const double c = object ? object->odometer : 0;
    const int status = planStatus(p, c, now);
    auto* item = new QTreeWidgetItem;
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    item->setCheckState(ColCheck, Qt::Unchecked);
    item->setIcon(ColStatus, statusIcon(status));
    // Kept as data because showItems picks the group from it.
    item->setData(ColStatus, kStatusRole, status);
    item->setText(ColObject, object ? objectText(*object, false) : QString::number(p.idObj) + QStringLiteral(": "));
    item->setText(ColCondition, plan_condition_text(p, c, now));
    item->setText(ColDescription, p.descriptions);
    item->setText(ColPreview, plan_item_html(p, c, now));
    item->setData(ColCheck, kIdRole, p.id);
    return item;
}

void TfmPlan::refresh_plan()
{
    // Tree and list are emptied before the read begins, so nothing stale can be clicked or edited
    // while it runs. Ticks are lost with the rows, but selectedPlanId stays; listedItem later
    // finds out whether that event still exists.
    lv->clear();
    items_.clear();
    if (!store_ || !host_) {
        read_.stop();
        note_->ended(read_);
        return;
    }
    read_.start(
        host_->planConnection(),
        [](const DatabaseConnection& db, QString* error) {
            // The work uses the connection it is given and captures nothing from the dialog. The
            // error text is taken after all() and passed out through the pointer, as the store
            // ends with this function.
            ServicePlanStore store(db);
            QVector<PlanItem> items = store.all();
            *error = store.lastError();
            return items;
        },
        [this](QVector<PlanItem> items) {
            note_->ended(read_);
            items_ = std::move(items);
            showItems(items_);
        },
        [this](const QString& error, bool busy) {
            const QString text = note_->failed(read_, QStringLiteral("События"), error, busy);
            // host_ is tested again because this reply comes later than the test at the top.
            if (host_)
                host_->planReadFailed(text);
        });
    note_->started(read_);
}

void TfmPlan::showItems(const QVector<PlanItem>& items)
{
    lv->clear();
    if (!host_)
        return;
    // Objects and time are fetched once, so that the rows are judged by the same odometers and the
    // same moment.
    const QVector<PlanObject> objects = host_->planObjects();
    const double now = host_->now();
    if (!rb2->isChecked()) {
        const QString titles[] = {restr(1255), restr(1256), restr(1257), restr(1258)};
        // The array index is the status, so planStatus must give 0 to 3: an event with status 2
        // goes under groups[2], titled restr(1257). The four headings appear even when empty.
        QTreeWidgetItem* groups[4];
        for (int s = 0; s < 4; ++s) {
            groups[s] = new QTreeWidgetItem(QStringList{titles[s]});
            lv->addTopLevelItem(groups[s]);
            // Spanning works only for an item already in the tree, hence after addTopLevelItem.
            groups[s]->setFirstColumnSpanned(true);
        }
        for (const PlanItem& p : items) {
            QTreeWidgetItem* row = itemRow(p, objects, now);
            groups[row->data(ColStatus, kStatusRole).toInt()]->addChild(row);
        }
    } else {
        // A heading is made when the first event of an object turns up, so objects without events
        // get none. Events whose object is not in the host's list do not appear in this grouping,
        // while the status grouping shows them.
        for (const PlanObject& o : objects) {
            QTreeWidgetItem* group = nullptr;
            for (const PlanItem& p : items) {
                if (p.idObj != o.id)
                    continue;
                if (!group) {
                    group = new QTreeWidgetItem(QStringList{objectText(o, true)});
                    lv->addTopLevelItem(group);
                    group->setFirstColumnSpanned(true);
                }
                group->addChild(itemRow(p, objects, now));
            }
        }
    }
    lv->collapseAll();
}

// Searches the list of the last read and returns a copy, which stays valid when a refresh empties
// items_.
std::optional<PlanItem> TfmPlan::listedItem(qint64 id) const
{
    for (const PlanItem& p : items_)
        if (p.id == id)
            return p;
    return std::nullopt;
}

void TfmPlan::lvItemClick(QTreeWidgetItem* item)
{
    // Only event rows have a parent. A click on a group heading leaves the earlier selection as it
    // is.
    if (item && item->parent())
        selectedPlanId = item->data(ColCheck, kIdRole).toLongLong();
}

// Relies on the tree having exactly two levels, groups and events, and gives the rows from top to
// bottom.
QVector<QTreeWidgetItem*> TfmPlan::itemRows() const
{
    QVector<QTreeWidgetItem*> out;
    for (int g = 0; g < lv->topLevelItemCount(); ++g)
        for (int i = 0; i < lv->topLevelItem(g)->childCount(); ++i)
            out << lv->topLevelItem(g)->child(i);
    return out;
}

QVector<qint64> TfmPlan::tickedIds() const
{
    QVector<qint64> out;
    for (QTreeWidgetItem* item : itemRows())
        if (item->checkState(ColCheck) == Qt::Checked)
            out << item->data(ColCheck, kIdRole).toLongLong();
    return out;
}

void TfmPlan::TeButton26Click()
{
    if (!store_ || !host_ || !add_)
        return;
    add_->setObjects(objectItems());
    add_->resetForAdd(host_->now());
    if (!run(*add_))
        return;
    // The values are captured by copy, so the write does not depend on the dialog's later state.
    // The time is taken after the dialog was accepted, not when it opened, and an id of 0 from
    // add() counts as failure.
    change([item = add_->value(), now = host_->now()](ServicePlanStore& store) { return store.add(item, now) != 0; });
}

void TfmPlan::TeButton201Click()
{
    if (!store_ || !host_ || !add_ || selectedPlanId <= 0)
        return;
    const std::optional<PlanItem> item = listedItem(selectedPlanId);
    if (!item)
        return;
    add_->setObjects(objectItems());
    add_->showItem(*item, host_->now());
    if (!run(*add_))
        return;
    PlanItem changed = add_->value();
    // The id comes from the selection, so the update goes to the event that was opened whatever id
    // value() carries.
    changed.id = selectedPlanId;
    change([changed](ServicePlanStore& store) { return store.update(changed); });
}

void TfmPlan::AdvGlowButton2Click()
{
    if (!store_ || !host_ || !complete_ || selectedPlanId <= 0)
        return;
    const std::optional<PlanItem> item = listedItem(selectedPlanId);
    if (!item)
        return;
    const std::optional<PlanObject> object = objectOf(item->idObj);
    // For an object the host does not list, the title still shows the id, with empty name and
    // plate, and the odometer passed on is 0.
    PlanObject shown;
    shown.id = item->idObj;
    if (object)
        shown = *object;
    complete_->setup(*item, objectText(shown, true), object ? object->odometer : 0, host_->now());
    if (!run(*complete_))
        return;
    change([id = selectedPlanId, completion = complete_->completion(), probeg = complete_->probeg()](
               ServicePlanStore& store) { return store.completeItem(id, completion, probeg); });
}

void TfmPlan::TeButton181Click()
{
    if (!store_ || !host_)
        return;
    const QVector<qint64> ids = tickedIds();
    // With nothing ticked the button merely reads the list again.
    if (ids.isEmpty()) {
        refresh_plan();
        return;
    }
    // One deletion per item, in list order; the bar moves as each lands. A
    // failure keeps the items after it (they are not deleted) and is said.
    pb->setRange(0, int(ids.size()));
    pb->setValue(0);
    pa->show();
    // Set on the first failure: the deletions after it are not made.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < ids.size(); ++i) {
        writes_.post(
            host_->planConnection(),
            [id = ids[i], stopped](const DatabaseConnection& db, QString* error) {
                // False without an error text marks a deletion that was skipped; the reply below
                // tells it from a real failure by that empty text.
                if (*stopped)
                    return false;
                ServicePlanStore store(db);
                const bool ok = store.remove(id);
                if (!ok) {
                    *error = store.lastError();
                    *stopped = true;
                }
                return ok;
            },
            [this, stopped, last = i + 1 == ids.size()](bool ok, const QString& error) {
                // With three events of which the second fails, the first reply moves the bar to 1,
                // the second reports the error, hides the panel and reads again, and the third
                // returns quietly. When they succeed, only the reply marked last goes on to hide
                // the panel and refresh. isHidden() is about the panel's own hide(), so the test
                // also holds when the whole dialog is closed.
                if (ok) {
                    pb->setValue(pb->value() + 1);
                    if (!last)
                        return;
                } else if (error.isEmpty() || pa->isHidden()) {
                    return;  // after a failure that was said
                } else {
                    *stopped = true;
                    host_->planFailed(error);
                }
                pa->hide();
                if (!programClosing())
                    refresh_plan();
            });
    }
}

// Write takes a ServicePlanStore reference and returns whether it succeeded. It is captured in a
// lambda that is not mutable, so it must be callable as const, and it should hold its values by
// copy because it may run after the calling handler has returned. The template is defined in this
// source file, so it can be used only here.
template <class Write>
void TfmPlan::change(Write write)
{
    writes_.post(
        host_->planConnection(),
        [write = std::move(write)](const DatabaseConnection& db, QString* error) {
            ServicePlanStore store(db);
            // lastError() must be read from this same store, before it goes out of scope.
            const bool ok = write(store);
            if (!ok)
                *error = store.lastError();
            return ok;
        },
        [this](bool ok, const QString& error) {
            if (!ok)
                host_->planFailed(error);
            // The list is read again after a failure too, so the tree shows what the database
            // really holds; this is skipped while the program is closing.
            if (!programClosing())
                refresh_plan();
        });
}

void TfmPlan::TeButton151Click(int tag)
{
    for (QTreeWidgetItem* row : itemRows()) {
        const bool checked = row->checkState(ColCheck) == Qt::Checked;
        // Tag 1 ticks, 0 clears, and other values, here 2, invert each row on its own.
        const bool want = tag == 1 ? true : tag == 0 ? false : !checked;
        row->setCheckState(ColCheck, want ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmPlan::btPrintClick()
{
    if (!store_ || !host_)
        return;
    const QVector<qint64> ids = tickedIds();
    // A range of 0 to 0 would turn the bar into an endless busy indicator, so the maximum is at
    // least 1 even with nothing ticked.
    pb->setRange(0, std::max(1, int(ids.size())));
    pb->setValue(0);
    pa->show();
    const QVector<PlanObject> objects = host_->planObjects();
    const double now = host_->now();
    QVector<PlanPrintRow> rows;
    for (QTreeWidgetItem* row : itemRows()) {
        if (row->checkState(ColCheck) != Qt::Checked)
            continue;
        const std::optional<PlanItem> item = listedItem(row->data(ColCheck, kIdRole).toLongLong());
        if (item) {
            // As in itemRow, an object that is not found counts with an odometer of 0.
            double c = 0;
            for (const PlanObject& o : objects)
                if (o.id == item->idObj)
                    c = o.odometer;
            PlanPrintRow r;
            // Object, condition and description are copied from the row as displayed, whereas the
            // status is computed afresh with the present time and can differ from the icon if the
            // tree has stood open for a while.
            r.object = row->text(ColObject);
            r.condition = row->text(ColCondition);
            // Each break character becomes one space, so a carriage return with a line feed leaves
            // two; the description stays on a single line.
            r.description = row->text(ColDescription).replace(u'\n', u' ').replace(u'\r', u' ');
            r.statusText = plan_item_print_text(*item, c, now);
            r.status = planStatus(*item, c, now);
            rows << r;
        }
        // Counts ticked rows, including one without a listed item, so the bar reaches its end.
        pb->setValue(pb->value() + 1);
    }
    pa->hide();
    host_->printPlan(planPrintLines(rows));
}

void TfmPlan::AdvGlowButton1Click(int tag)
{
    if (tag == 0)
        lv->expandAll();
    else
        lv->collapseAll();
}

}  // namespace corvane
