/*
 * Lets the user pair an object with a schedule and choose when it starts. setup() fills both trees
 * and must run before each use, as it also sets the current time and the period dialog that the
 * other methods rely on. Both ways out, OK for a single start and the period button for a list of
 * dates, first pass through takeChoice, which fills the object and schedule results. They then set
 * the start value and byPeriod, which tells the caller which way was taken.
 */
#include "monitor/windows/tfmaddtoschedule.h"

#include "monitor/windows/schedule_time_fields.h"
#include "shell/windows/dialog_buttons.h"
#include "monitor/schedule_run_plan.h"
#include "monitor/windows/tfmsperiod.h"
#include "shell/daycount.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {
namespace {

// Holds 0 on a group row and the schedule's id on a schedule row, so a test for a positive id
// tells the two apart.
constexpr int kScheduleIdRole = Qt::UserRole;
// The row's position in schedulesByItem_; set on schedule rows only.
constexpr int kIndexRole = Qt::UserRole + 1;

// Turns a fraction of a day into clock text: 0.25 is 21600000 ms, "06:00:00". The remainder brings
// a full day, 1.0, back to "00:00:00", as QTime has no 24:00.
QString timeText(double timeOfDay)
{
    return QTime::fromMSecsSinceStartOfDay(int(std::llround(timeOfDay * 86400000.0)) % 86400000)
        .toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

TfmAddToSchedule::TfmAddToSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddToSchedule"));
    setWindowTitle(QStringLiteral("Поставить объект на расписание"));
    auto* top = new QVBoxLayout(this);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    top->addWidget(label("lbObject", QStringLiteral("Выберите объект:")));
    cbObject = new QTreeWidget(this);
    cbObject->setObjectName(QStringLiteral("cbObject"));
    cbObject->setHeaderLabels({QStringLiteral("Объект")});
    cbObject->setRootIsDecorated(false);
    top->addWidget(cbObject);
    top->addWidget(label("lbSchedule", QStringLiteral("Выберите расписание:")));
    cbSchedule = new QTreeWidget(this);
    cbSchedule->setObjectName(QStringLiteral("cbSchedule"));
    cbSchedule->setHeaderLabels({QStringLiteral("Расписание"), QStringLiteral("Начало"), QStringLiteral("Конец")});
    top->addWidget(cbSchedule);
    const ScheduleMomentFields moment
        = addScheduleMomentGrid(this, top, "lbStart", QStringLiteral("Время постановки:"),
                                QStringLiteral("Перевести время пост. до начала рейсов, за"));
    dtDate = moment.date;
    dtTime = moment.time;
    spTime = moment.minutes;
    AdvGlowButton1 =
        new QPushButton(QStringLiteral("Автоматическая постановка/снятие объекта на расписание за период"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    top->addWidget(AdvGlowButton1);
    std::tie(TeButton1, TeButton2)
        = addDialogButtons(this, top, "TeButton1", QStringLiteral("OK"), "TeButton2", QStringLiteral("Отмена"), false);

    // The default way to ask; it can be replaced after construction, and the period button calls
    // whatever is set then.
    askPeriod = [](TfmSPeriod& p) { return p.exec() == QDialog::Accepted; };
    connect(cbSchedule, &QTreeWidget::itemClicked, this, [this] { cbScheduleClick(); });
    // Changing the minutes suggests the start anew, replacing a date or time entered by hand.
    connect(spTime, &QSpinBox::valueChanged, this, [this] { cbScheduleClick(); });
    connect(TeButton1, &QPushButton::clicked, this, &TfmAddToSchedule::TeButton1Click);
    connect(TeButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfmAddToSchedule::AdvGlowButton1Click);
}

void TfmAddToSchedule::setup(const QStringList& objectCaptions, const QVector<ScheduleGroupChoice>& groups,
                             bool timesAllowed, double now, TfmSPeriod* period)
{
    now_ = now;
    period_ = period;
    // The period dialog outlives a single use, so dates from the previous time are dropped here.
    if (period_)
        period_->clearDates();
    byPeriod = false;
    cbObject->clear();
    for (const QString& c : objectCaptions)
        cbObject->addTopLevelItem(new QTreeWidgetItem(QStringList{c}));
    cbSchedule->clear();
    schedulesByItem_.clear();
    for (const ScheduleGroupChoice& g : groups) {
        auto* top = new QTreeWidgetItem(QStringList{g.name});
        top->setData(0, kScheduleIdRole, qint64(0));
        for (const ScheduleChoice& s : g.schedules) {
            auto* item = new QTreeWidgetItem(QStringList{s.name, s.hasPoints ? timeText(s.first) : QString(),
                                                         s.hasPoints ? timeText(s.last) : QString()});
            item->setData(0, kScheduleIdRole, s.id);
            // The size before the append is the index the schedule is about to get: groups of two
            // and one schedules give 0, 1 and 2. The index and the append must stay in this order.
            item->setData(0, kIndexRole, int(schedulesByItem_.size()));
            schedulesByItem_.append(s);
            top->addChild(item);
        }
        cbSchedule->addTopLevelItem(top);
    }
    cbSchedule->expandAll();
    const QDateTime dt = fromDayCount(now);
    dtDate->setDate(dt.date());
    dtTime->setTime(dt.time());
    dtDate->setEnabled(timesAllowed);
    dtTime->setEnabled(timesAllowed);
}

bool TfmAddToSchedule::takeChoice()
{
    QTreeWidgetItem* o = cbObject->currentItem();
    QTreeWidgetItem* s = cbSchedule->currentItem();
    // A group row carries id 0 and is no valid choice.
    if (!o || !s || s->data(0, kScheduleIdRole).toLongLong() <= 0)
        return false;
    const QString caption = o->text(0);
    bool ok = false;
    const qint32 id = caption.section(u':', 0, 0).trimmed().toInt(&ok);
    // "12: Van" gives 12. A caption of "12" alone parses too, so the colon is asked for
    // separately.
    if (!ok || !caption.contains(u':'))
        return false;
    // The results are written after the last check, so a failed choice leaves the earlier ones
    // untouched.
    objectId = id;
    objectCaption = caption;
    schedule = schedulesByItem_.value(s->data(0, kIndexRole).toInt());
    return true;
}

void TfmAddToSchedule::cbScheduleClick()
{
    QTreeWidgetItem* s = cbSchedule->currentItem();
    if (!s || s->data(0, kScheduleIdRole).toLongLong() <= 0)
        return;
    const ScheduleChoice c = schedulesByItem_.value(s->data(0, kIndexRole).toInt());
    const QDateTime v = fromDayCount(suggestedStart(c.hasPoints, c.first, spTime->value(), now_));
    // Setting the pickers from code works even when they are disabled, so the suggestion also
    // reaches users who may not edit the start.
    dtDate->setDate(v.date());
    dtTime->setTime(v.time());
}

void TfmAddToSchedule::TeButton1Click()
{
    if (!takeChoice())
        return;
    byPeriod = false;
    // A single start must not carry dates left in the period dialog.
    if (period_)
        period_->clearDates();
    // Read as UTC, the picked time is taken as it stands, since UTC has no daylight-saving gaps.
    startValue = toDayCount(QDateTime(dtDate->date(), dtTime->time(), Qt::UTC));
    accept();
}

void TfmAddToSchedule::AdvGlowButton1Click()
{
    // Without a valid choice this button closes the dialog as cancelled, whereas OK keeps it open.
    if (!takeChoice()) {
        reject();
        return;
    }
    if (!period_)
        return;
    if (askPeriod && askPeriod(*period_)) {
        // The minutes as the period dialog was left.
        const auto [start, stop] = periodValues(schedule.hasPoints, schedule.first, schedule.last,
                                                period_->spTime1->value(), period_->spTime2->value(), now_);
        startValue = start;
        stopValue = stop;
        byPeriod = !period_->dates().isEmpty();
        accept();
        return;
    }
    // Cancelled: the dates chosen there do not count.
    period_->clearDates();
    byPeriod = false;
}

}  // namespace corvane
