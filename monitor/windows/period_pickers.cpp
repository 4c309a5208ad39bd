/*
 * Keeps four date and time pickers in step with a PeriodControls value and adds buttons that set
 * either end of the period. Date pickers exchange whole day counts with it, time pickers fractions
 * of a day. Each menu action and date button runs the same round: take() copies the pickers into
 * the period, the period changes itself, and show() writes the result back. During that writing
 * showing_ is set, so the pickers' own change signals do not call take().
 */
#include "monitor/windows/period_pickers.h"

#include "shell/daycount.h"

#include <QDateEdit>
#include <QMenu>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

#include <cmath>

namespace corvane {

namespace {

QDate dateOf(double t)
{
    return fromDayCount(std::trunc(t)).date();
}

QTime timeOf(double t)
{
    // For t = 45000.75 the fraction 0.75 gives 64800000 ms, 18:00. A fraction so near 1 that it
    // rounds to 86400000 wraps to 0, because QTime has no 24:00.
    return QTime::fromMSecsSinceStartOfDay(int(std::llround((t - std::trunc(t)) * 86400000.0)) % 86400000);
}

double dayCountOf(const QDate& d)
{
    // Midnight is used so that the picker's date brings in no time of day; the time is kept in a
    // separate field.
    return toDayCount(QDateTime(d, QTime(0, 0)));
}

double fractionOf(const QTime& t)
{
    // Noon is 43200000 ms and gives 0.5. The result stays below 1, as the last millisecond of a
    // day is 86399999.
    return t.msecsSinceStartOfDay() / 86400000.0;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    if (parent)
        b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

PeriodPickers::PeriodPickers(PeriodControls& period, QDateEdit* startDate, QTimeEdit* startTime, QDateEdit* endDate,
                             QTimeEdit* endTime, QWidget* buttonParent)
    : QObject(buttonParent),
      period_(period),
      startDate_(startDate),
      startTime_(startTime),
      endDate_(endDate),
      endTime_(endTime)
{
    btdate1 = makeButton(buttonParent, "btdate1", QStringLiteral("Установить текущую дату"), QStyle::SP_FileDialogDetailedView);
    btdate2 = makeButton(buttonParent, "btdate2", QStringLiteral("Установить текущую дату"), QStyle::SP_FileDialogDetailedView);
    bttime1 = makeButton(buttonParent, "bttime1", QStringLiteral("Установить начальное время"), QStyle::SP_BrowserReload);
    bttime2 = makeButton(buttonParent, "bttime2", QStringLiteral("Установить конечное время"), QStyle::SP_BrowserReload);
    pmBegin = new QMenu(buttonParent);
    pmBegin->setObjectName(QStringLiteral("pmBegin"));
    pmEnd = new QMenu(buttonParent);
    pmEnd->setObjectName(QStringLiteral("pmEnd"));
    // take() comes first so that the period works from what the pickers show. Listeners get
    // periodChanged twice for one choice, from take() and again from show().
    connect(pmBegin->addAction(QStringLiteral("Начало суток")), &QAction::triggered, this, [this] {
        take();
        period_.beginOfDay();
        show();
    });
    connect(pmBegin->addAction(QStringLiteral("Текущее время")), &QAction::triggered, this, [this] {
        take();
        period_.beginNow(Now());
        show();
    });
    connect(pmEnd->addAction(QStringLiteral("Конец суток")), &QAction::triggered, this, [this] {
        take();
        period_.endOfDay();
        show();
    });
    connect(pmEnd->addAction(QStringLiteral("Текущее время")), &QAction::triggered, this, [this] {
        take();
        period_.endNow(Now());
        show();
    });
    bttime1->setMenu(pmBegin);
    bttime1->setPopupMode(QToolButton::InstantPopup);
    bttime2->setMenu(pmEnd);
    bttime2->setPopupMode(QToolButton::InstantPopup);
    connect(btdate1, &QToolButton::clicked, this, &PeriodPickers::btdate1Click);
    connect(btdate2, &QToolButton::clicked, this, &PeriodPickers::btdate2Click);

    // A picker may be null; it is then skipped here and in show() and take().
    for (QDateEdit* d : {startDate_, endDate_})
        if (d)
            connect(d, &QDateEdit::dateChanged, this, [this] {
                if (!showing_)
                    take();
            });
    for (QTimeEdit* t : {startTime_, endTime_})
        if (t)
            connect(t, &QTimeEdit::timeChanged, this, [this] {
                if (!showing_)
                    take();
            });
}

void PeriodPickers::show()
{
    // The setters emit their change signals at once. Without the flag, setting the start date
    // would run take(), which would copy the old start time, end date and end time over the
    // period's new values before they were shown.
    showing_ = true;
    if (startDate_)
        startDate_->setDate(dateOf(period_.startDate));
    if (startTime_)
        startTime_->setTime(timeOf(period_.startTime));
    if (endDate_)
        endDate_->setDate(dateOf(period_.endDate));
    if (endTime_)
        endTime_->setTime(timeOf(period_.endTime));
    showing_ = false;
    emit periodChanged();
}

void PeriodPickers::take()
{
    // Editing one picker re-reads all four. The field of a null picker keeps its value.
    if (startDate_)
        period_.startDate = dayCountOf(startDate_->date());
    if (startTime_)
        period_.startTime = fractionOf(startTime_->time());
    if (endDate_)
        period_.endDate = dayCountOf(endDate_->date());
    if (endTime_)
        period_.endTime = fractionOf(endTime_->time());
    emit periodChanged();
}

void PeriodPickers::btdate1Click()
{
    take();
    period_.btdate1Click(Now());
    show();
}

void PeriodPickers::btdate2Click()
{
    take();
    period_.btdate2Click(Now());
    show();
}

}  // namespace corvane
