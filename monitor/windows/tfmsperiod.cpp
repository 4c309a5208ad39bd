/*
 * Gathers a sorted list of dates and two minute counts for putting an object on a schedule. The
 * list widget is itself the store: no separate vector is kept, and dates() parses the item texts
 * back when asked. The add button, a double click and a drop from the calendar end in put_dt(),
 * which reads the calendar's selected day. One event filter serves two viewports, starting the
 * drag on the day grid and judging the drop on the list. OK and Cancel only close the dialog, so
 * the dates stay until they are removed or clearDates() is called.
 */
#include "monitor/windows/tfmsperiod.h"

#include "shell/windows/dialog_buttons.h"
#include "monitor/schedule_run_plan.h"
#include "monitor/windows/drag_over.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {
namespace {

QSpinBox* minutesSpin(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // Zero cannot be entered: the lead and the delay are at least one minute and at most 100.
    s->setRange(1, 100);
    s->setValue(15);
    return s;
}

}  // namespace

TfmSPeriod::TfmSPeriod(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSPeriod"));
    setWindowTitle(QStringLiteral("Постановка/снятие объекта на расписание за период"));
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    cal = new QCalendarWidget(this);
    cal->setObjectName(QStringLiteral("cal"));
    lbList = new QListWidget(this);
    lbList->setObjectName(QStringLiteral("lbList"));
    lists->addWidget(cal);
    lists->addWidget(lbList);
    top->addLayout(lists);
    auto* edit = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(QStringLiteral("Добавить дату в список"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(QStringLiteral("Удалить дату из списка"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    edit->addWidget(AdvGlowButton1);
    edit->addWidget(AdvGlowButton2);
    top->addLayout(edit);
    auto* g = new QGridLayout;
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    spTime1 = minutesSpin(this, "spTime1");
    spTime2 = minutesSpin(this, "spTime2");
    g->addWidget(label("lbTime1", QStringLiteral("Ставить на расписание до начала рейсов, за")), 0, 0);
    g->addWidget(spTime1, 0, 1);
    g->addWidget(label("lbTime1m", QStringLiteral("минут")), 0, 2);
    g->addWidget(label("lbTime2", QStringLiteral("Снимать с расписания по окончании всех рейсов через")), 1, 0);
    g->addWidget(spTime2, 1, 1);
    g->addWidget(label("lbTime2m", QStringLiteral("минут")), 1, 2);
    top->addLayout(g);
    std::tie(btOk, btCancel)
        = addDialogButtons(this, top, "btOk", QStringLiteral("OK"), "btCancel", QStringLiteral("Отмена"), false);

    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfmSPeriod::put_dt);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &TfmSPeriod::removeSelected);
    // The signal's own date is not used; calDblClick() reads the selected day. Qt also emits
    // activated for the Enter key, so that key adds a date too.
    connect(cal, &QCalendarWidget::activated, this, [this] { calDblClick(QDate::currentDate()); });
    connect(lbList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { delete item; });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Dragging a date from the calendar's day grid onto the list.
    if (auto* days = cal->findChild<QTableView*>())
        days->viewport()->installEventFilter(this);
    // Drag events of an item view arrive at its viewport, so the filter goes there and sees them
    // before the list's own drop handling does.
    lbList->setAcceptDrops(true);
    lbList->viewport()->setAcceptDrops(true);
    lbList->viewport()->installEventFilter(this);
}

QString TfmSPeriod::dateMimeType()
{
    return QStringLiteral("application/x-corvane-calendar-date");
}

bool TfmSPeriod::acceptsDropFrom(const QObject* source) const
{
    // Walks up the parents, so the day grid inside the calendar counts as the calendar. A drag
    // from another program has a null source and is refused.
    for (const QObject* o = source; o; o = o->parent())
        if (o == cal)
            return true;
    return false;
}

void TfmSPeriod::dropOnList()
{
    put_dt();
}

// Runs the drag until the button is let go. The date in the mime data marks the drag as ours; the
// drop adds the calendar's selected day, which is the same one the drag began with.
void TfmSPeriod::startDateDrag()
{
    const QDate d = cal->selectedDate();
    if (!d.isValid())
        return;
    auto* drag = new QDrag(cal);
    auto* mime = new QMimeData;
    mime->setData(dateMimeType(), d.toString(Qt::ISODate).toLatin1());
    mime->setText(dateItemText(d));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

bool TfmSPeriod::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbList->viewport()) {
        if (answerDragOver(event, [this](const QMimeData* mime, const QObject* source) {
                return mime->hasFormat(dateMimeType()) && acceptsDropFrom(source);
            }))
            return true;
        switch (event->type()) {
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            // Both tests are needed: the format alone could come from another window of this kind,
            // and the source alone says nothing about the data.
            if (e->mimeData()->hasFormat(dateMimeType()) && acceptsDropFrom(e->source())) {
                e->acceptProposedAction();
                dropOnList();
            } else {
                e->ignore();
            }
            // Handled either way, so the list never applies its own drop, which would bypass the
            // sorting and the check for repeats.
            return true;
        }
        default:
            return QDialog::eventFilter(watched, event);
        }
    }
    // The calendar's day grid: the drag starts when the mouse moves with
    // the left button down (after the press has chosen the day).
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        pressed_ = e->button() == Qt::LeftButton;
        pressPos_ = e->position().toPoint();
        // The press is only noted and then passed on, because the calendar must still select the
        // day that startDateDrag() will read.
        break;
    }
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        break;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pressed_ && (e->buttons() & Qt::LeftButton)
            && (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag, as exec() runs its own event loop and the release that ends
            // the drag may not reach this filter. Otherwise the next move could start a second
            // drag.
            pressed_ = false;
            startDateDrag();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSPeriod::showEvent(QShowEvent* event)
{
    // Each showing starts from today, while dates already in the list stay.
    cal->setSelectedDate(QDate::currentDate());
    QDialog::showEvent(event);
}

void TfmSPeriod::put_dt()
{
    QStringList texts;
    for (int i = 0; i < lbList->count(); ++i)
        texts << lbList->item(i)->text();
    // On a refused date the list is left untouched, which also keeps its current item. After an
    // accepted one it is rebuilt from the texts and the current item is lost.
    if (!addDateItem(texts, cal->selectedDate()))
        return;
    lbList->clear();
    lbList->addItems(texts);
}

void TfmSPeriod::removeSelected()
{
    // Deleting an item takes it out of its list, and with no current item this deletes null, which
    // does nothing.
    delete lbList->currentItem();
}

void TfmSPeriod::calDblClick(const QDate& today)
{
    if (cal->selectedDate() != today)
        put_dt();
}

QVector<QDate> TfmSPeriod::dates() const
{
    // The order is that of the list, and a text that does not parse to a valid date is skipped.
    QVector<QDate> out;
    for (int i = 0; i < lbList->count(); ++i)
        if (const QDate d = dateOfItem(lbList->item(i)->text()); d.isValid())
            out << d;
    return out;
}

void TfmSPeriod::clearDates()
{
    lbList->clear();
}

}  // namespace corvane
