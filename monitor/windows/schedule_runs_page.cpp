/*
 * Lists the open runs and the points of the selected one, and turns the buttons into questions
 * followed by writes through the control. A command asks through ask_, then gives the control a
 * write for the store and a callback for its result. Both work on captured copies, and the
 * callback holds the page by QPointer because the answer can come after the page is gone. Rows are
 * tied to runs and points by position alone, so both lists must keep the order of activeRuns and
 * of each run's points.
 */
#include "monitor/windows/schedule_runs_page.h"

#include "data/windows/read_note.h"
#include "monitor/schedule_runs_control.h"
#include "platform/worker_call.h"
#include "monitor/windows/tfmsperiod.h"
#include "monitor/windows/tfmstopschedule.h"
#include "monitor/windows/tfmtimepoint.h"
#include "shell/language.h"

#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

// Fills `c` only after the dialog was accepted; without the dialog, or on cancel, it returns false
// and leaves `c` as it was.
bool RunsDialogs::askPutOn(PutOnChoice& c, const QStringList& objects, const QVector<ScheduleGroupChoice>& groups,
                           bool timesAllowed, double now)
{
    if (!add)
        return false;
    add->setup(objects, groups, timesAllowed, now, period);
    if (add->exec() != QDialog::Accepted)
        return false;
    c.objectId = add->objectId;
    c.objectCaption = add->objectCaption;
    c.scheduleId = add->schedule.id;
    c.scheduleName = add->schedule.name;
    c.startValue = add->startValue;
    c.stopValue = add->stopValue;
    // The period counts only when its dialog exists, since the dates are taken from there;
    // otherwise the dates stay empty and the choice is a single put-on.
    c.byPeriod = add->byPeriod && period;
    c.dates = c.byPeriod ? period->dates() : QVector<QDate>();
    return true;
}

bool RunsDialogs::askTakeOff(double base, bool timesAllowed, double* stopValue)
{
    if (!stop)
        return false;
    stop->setup(base, timesAllowed);
    if (stop->exec() != QDialog::Accepted)
        return false;
    *stopValue = stop->stopValue();
    return true;
}

// An unset function counts as a cancelled comment, so the test must come before the call.
bool RunsDialogs::askComment(QString* text)
{
    return comment && comment(text);
}

bool RunsDialogs::askPassTime(double* when)
{
    if (!time)
        return false;
    if (time->exec() != QDialog::Accepted)
        return false;
    *when = time->value();
    return true;
}

ScheduleRunsPage::ScheduleRunsPage(ScheduleRunsControl& control, RunsPageHost& host, QWidget* parent)
    : QWidget(parent), control_(control), host_(host)
{
    setObjectName(QStringLiteral("ScheduleRunsPage"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    AdvGlowButton3 = button("AdvGlowButton3", QStringLiteral("Поставить объект на расписание"));
    AdvGlowButton4 = button("AdvGlowButton4", QStringLiteral("Снять объект с расписания"));
    btGraph = button("btGraph", QStringLiteral("Положение объектов на линии"));
    // The panel keeps its stored width: long captions may be cut.
    for (QPushButton* b : {AdvGlowButton3, AdvGlowButton4, btGraph})
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* runsBar = new QGridLayout;
    runsBar->addWidget(AdvGlowButton3, 0, 0);
    runsBar->addWidget(AdvGlowButton4, 0, 1);
    runsBar->addWidget(btGraph, 1, 0, 1, 2);
    top->addLayout(runsBar);
    note_ = new ReadNote(this);
    note_->watch(control_.rebuildRead());
    note_->watch(control_.choicesRead());
    lbRead = note_->label();
    top->addWidget(lbRead);
    // note_ is the context object of these three connections, so they end with the note they use.
    connect(&control_, &ScheduleRunsControl::readStarted, note_, [this](WindowRead* r) { note_->started(*r); });
    connect(&control_, &ScheduleRunsControl::readEnded, note_, [this](WindowRead* r) { note_->ended(*r); });
    connect(&control_, &ScheduleRunsControl::readFailed, note_,
            [this](WindowRead* r, const QString& what, const QString& error, bool busy) {
                note_->failed(*r, what, error, busy);  // the control has put it in the log
            });

    auto* split = new QSplitter(Qt::Vertical, this);
    lvSchedule = new QTreeWidget(split);
    lvSchedule->setObjectName(QStringLiteral("lvSchedule"));
    lvSchedule->setRootIsDecorated(false);
    lvSchedule->setHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Расписание"), QStringLiteral("Постановка")});
    auto* pointsBox = new QWidget(split);
    auto* pointsLayout = new QVBoxLayout(pointsBox);
    pointsLayout->setContentsMargins(0, 0, 0, 0);
    auto* pointsBar = new QHBoxLayout;
    AdvGlowButton42 = button("AdvGlowButton42", QStringLiteral("Обновить список точек"));
    btKvitPoint = button("btKvitPoint", QStringLiteral("Квитировать точку"));
    pointsBar->addWidget(AdvGlowButton42);
    pointsBar->addWidget(btKvitPoint);
    pointsLayout->addLayout(pointsBar);
    lvPoints = new QTreeWidget(pointsBox);
    lvPoints->setObjectName(QStringLiteral("lvPoints"));
    lvPoints->setRootIsDecorated(false);
    lvPoints->setHeaderLabels({QStringLiteral("Точка"), QStringLiteral("Время"), QStringLiteral("Пройдено")});
    pointsLayout->addWidget(lvPoints);
    top->addWidget(split, 1);

    pmKvitPoint = new QMenu(this);
    pmKvitPoint->setObjectName(QStringLiteral("pmKvitPoint"));
    QAction* itKvitPoint = pmKvitPoint->addAction(QStringLiteral("Квитировать как НЕ пройденную точку"));
    itKvitPoint->setObjectName(QStringLiteral("itKvitPoint"));
    QAction* itKvitPoint2 = pmKvitPoint->addAction(QStringLiteral("Квитировать как пройденную точку"));
    itKvitPoint2->setObjectName(QStringLiteral("itKvitPoint2"));
    connect(itKvitPoint, &QAction::triggered, this, [this] { kvit_point(0); });
    connect(itKvitPoint2, &QAction::triggered, this, [this] { kvit_point(1); });
    connect(btKvitPoint, &QPushButton::clicked, this,
            [this] { pmKvitPoint->popup(btKvitPoint->mapToGlobal(QPoint(0, btKvitPoint->height()))); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, &ScheduleRunsPage::AdvGlowButton3Click);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &ScheduleRunsPage::AdvGlowButton4Click);
    connect(AdvGlowButton42, &QPushButton::clicked, this, &ScheduleRunsPage::AdvGlowButton42Click);
    // Any change of the selected row, by mouse, keyboard or code, refills the point list.
    connect(lvSchedule, &QTreeWidget::itemSelectionChanged, this, &ScheduleRunsPage::lvScheduleClick);
}

// The row is checked against activeRuns as well as the list, because the control may already hold
// a shorter set of runs while the list still shows the old rows. Callers can index activeRuns with
// any result that is not -1.
int ScheduleRunsPage::selectedRun() const
{
    QTreeWidgetItem* item = lvSchedule->currentItem();
    if (!item)
        return -1;
    const int row = lvSchedule->indexOfTopLevelItem(item);
    return row >= 0 && row < control_.runs().activeRuns.size() ? row : -1;
}

// Rebuilds the run list and puts the selection back by row number, not by run id. With row 2
// selected and only two runs left, 2 is not below 2, so nothing is selected and the point list
// ends up empty.
void ScheduleRunsPage::refresh_active_schedule()
{
    const int before = selectedRun();
    // Without the blocker clear() and setCurrentItem() would each run lvScheduleClick, the first
    // over a half-built list; it is called once at the end instead.
    const QSignalBlocker block(lvSchedule);
    lvSchedule->clear();
    for (const mas_sched& r : control_.runs().activeRuns)
        lvSchedule->addTopLevelItem(
            new QTreeWidgetItem(QStringList{r.name_obj, r.name_schedule, runStartText(r.start_time)}));
    if (before >= 0 && before < lvSchedule->topLevelItemCount())
        lvSchedule->setCurrentItem(lvSchedule->topLevelItem(before));
    lvScheduleClick();
}

// Refills the points from the runs in memory without reading the database. The current row number
// is taken before clear() and restored if the new list is long enough, so a refresh of the same
// run keeps the user's place; without a selected run the list stays empty.
void ScheduleRunsPage::lvScheduleClick()
{
    const int currentPoint = lvPoints->currentItem() ? lvPoints->indexOfTopLevelItem(lvPoints->currentItem()) : -1;
    lvPoints->clear();
    const int run = selectedRun();
    if (run < 0)
        return;
    for (const sched& p : control_.runs().activeRuns[run].points) {
        auto* item = new QTreeWidgetItem(QStringList{p.name, pointTimeText(p), pointPassedText(p)});
        const auto [back, text] = statusColours(p.status);
        for (int c = 0; c < 3; ++c) {
            item->setBackground(c, back);
            item->setForeground(c, text);
        }
        lvPoints->addTopLevelItem(item);
    }
    if (currentPoint >= 0 && currentPoint < lvPoints->topLevelItemCount())
        lvPoints->setCurrentItem(lvPoints->topLevelItem(currentPoint));
}

// Only the read of the put-on choices is stopped; the rebuild of the runs goes on while the page
// is hidden. The note is told as well, so that it does not go on counting this read as under way.
void ScheduleRunsPage::hideEvent(QHideEvent* event)
{
    control_.choicesRead().stop();
    note_->ended(control_.choicesRead());
    QWidget::hideEvent(event);
}

void ScheduleRunsPage::AdvGlowButton3Click()
{
    // The control may answer after the page is gone (the program's end).
    control_.readScheduleChoices([page = QPointer<ScheduleRunsPage>(this)](const QVector<ScheduleGroupChoice>& c) {
        if (page && !programClosing())
            page->putOn(c);
    });
}

// Asks for the object, schedule and times, then writes either one run or one for each chosen date.
// `run` carries what both ways share; the times are passed beside it, and the stop time goes only
// with the dates.
void ScheduleRunsPage::putOn(const QVector<ScheduleGroupChoice>& choices)
{
    PutOnChoice c;
    const bool allowed = host_.timesAllowed();
    if (!ask_->askPutOn(c, host_.objectCaptions(), choices, allowed, host_.now()))
        return;
    RunStart run;
    run.idObj = c.objectId;
    run.objectCaption = c.objectCaption;
    run.idSchedule = c.scheduleId;
    run.scheduleName = c.scheduleName;
    run.login = host_.login();
    const QPointer<ScheduleRunsPage> page(this);
    // One write covers all the dates and answers with the number written. With 5 dates and 3
    // written, the balloon says 3 of 5 and adds the error text; only 5 of 5 counts as done.
    if (c.byPeriod && !c.dates.isEmpty()) {
        control_.write(
            [run, c](ScheduleRunStore& store) { return store.putOnDates(run, c.dates, c.startValue, c.stopValue); },
            [page, wanted = c.dates.size()](int written, const QString& error) {
                if (!page || programClosing())
                    return;
                if (written == wanted)
                    page->host_.completed(restr(608));
                else
                    page->host_.failed(
                        QStringLiteral("Записано постановок: %1 из %2. %3").arg(written).arg(wanted).arg(error));
            });
        return;
    }
    control_.write([run, start = c.startValue](ScheduleRunStore& store) { return store.putOn(run, start); },
                   [page](PutOnResult result, const QString& error) {
                       if (!page || programClosing())
                           return;
                       // Only Inserted goes on to read the runs again; AlreadyOpen ends without a
                       // message.
                       switch (result) {
                       case PutOnResult::AlreadyOpen:
                           return;
                       case PutOnResult::Failed:
                           page->host_.failed(error);
                           return;
                       case PutOnResult::Inserted:
                           break;
                       }
                       page->control_.refresh_mas_schedule();
                   });
}

void ScheduleRunsPage::AdvGlowButton4Click()
{
    const int run = selectedRun();
    if (run < 0)
        return;
    // A copy, because the dialog below can run its own event loop, in which the runs may be
    // replaced before id_run is used.
    const mas_sched r = control_.runs().activeRuns[run];
    // The dialog starts from the planned time of the last point, or from 0 for a run without
    // points.
    const double base = r.points.isEmpty() ? 0 : r.points.last().planned;
    double stop = 0;
    if (!ask_->askTakeOff(base, host_.timesAllowed(), &stop))
        return;
    control_.write(
        [id = r.id_run, stop, login = host_.login()](ScheduleRunStore& store) { return store.takeOff(id, stop, login); },
        [control = &control_, page = QPointer<ScheduleRunsPage>(this)](bool ok, const QString& error) {
            // The failure is reported through the control before the page is checked, so it is not
            // lost when the page has gone. The runs are then read again whether or not the write
            // went well.
            if (!ok)
                control->line(QStringLiteral("Расписания: постановка не снята: ") + error);
            if (page && !programClosing())
                control->refresh_mas_schedule();
        });
}

// The check must wait for the new runs, so it starts in the callback of the read.
void ScheduleRunsPage::rebuildAndCheck(QPushButton* button)
{
    control_.refresh_mas_schedule([page = QPointer<ScheduleRunsPage>(this), button] {
        if (!page)
            return;
        // The button is disabled only when a check really started, because checkEnded is what
        // enables it again. With nothing to check the point list is just redrawn.
        if (page->host_.startCheck())
            button->setEnabled(false);
        else
            page->lvScheduleClick();
    });
}

void ScheduleRunsPage::AdvGlowButton42Click()
{
    rebuildAndCheck(AdvGlowButton42);
}

// Mode 0 acknowledges the point as not passed and uses the current time; mode 1 marks it as passed
// and asks for the time. Cancelling either question drops the command before anything is written.
void ScheduleRunsPage::kvit_point(int mode)
{
    const int run = selectedRun();
    QTreeWidgetItem* item = lvPoints->currentItem();
    if (run < 0 || !item)
        return;
    // The store gets the point's row number counted from 0, so the third row is sent as 2.
    const int point = lvPoints->indexOfTopLevelItem(item);
    QString note;
    if (!ask_->askComment(&note))
        return;
    double when = host_.now();
    if (mode == 1 && !ask_->askPassTime(&when))
        return;
    const mas_sched& r = control_.runs().activeRuns[run];
    control_.write(
        [id = r.id_run, point, when, login = host_.login(), mode, note](ScheduleRunStore& store) {
            return store.acknowledgePoint(id, point, when, login, mode, note);
        },
        [control = &control_, page = QPointer<ScheduleRunsPage>(this)](bool ok, const QString& error) {
            if (!ok) {
                control->line(QStringLiteral("Расписания: точка не квитирована: ") + error);
                return;
            }
            // The points are checked again only after a write that succeeded; a failure has
            // already returned above.
            if (page && !programClosing())
                page->rebuildAndCheck(page->btKvitPoint);
        });
}

// Enables both buttons that can start a check, since the end of a check does not say which one
// did.
void ScheduleRunsPage::checkEnded()
{
    AdvGlowButton42->setEnabled(true);
    btKvitPoint->setEnabled(true);
}

}  // namespace corvane
