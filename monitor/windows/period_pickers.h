#pragma once
// The period controls on the main window: the frame's four pickers
// (`dtpB_date`, `dtpB_time`, `dtpE_date`, `dtpE_time`) bound to the
// PeriodControls values, and the buttons beside them that this class makes
// for the frame to place: `btdate1` / `btdate2` ("Установить текущую
// дату") and `bttime1` ("Установить начальное время") / `bttime2`
// ("Установить конечное время") with their menus `pmBegin` ("Начало
// суток", "Текущее время") and `pmEnd` ("Конец суток", "Текущее время").
#include "monitor/period_controls.h"

#include <QObject>

class QDateEdit;
class QMenu;
class QTimeEdit;
class QToolButton;
class QWidget;

namespace corvane {

class PeriodPickers : public QObject {
    Q_OBJECT
public:
    // The pickers stay the frame's; `period` is kept in step with them.
    PeriodPickers(PeriodControls& period, QDateEdit* startDate, QTimeEdit* startTime, QDateEdit* endDate,
                  QTimeEdit* endTime, QWidget* buttonParent);

    QToolButton* btdate1 = nullptr;
    QToolButton* btdate2 = nullptr;
    QToolButton* bttime1 = nullptr;
    QToolButton* bttime2 = nullptr;
    QMenu* pmBegin = nullptr;
    QMenu* pmEnd = nullptr;

    // The pickers show `period` (after reset_time and the like).
    void show();
    // `period` takes the pickers' values.
    void take();

    void btdate1Click();
    void btdate2Click();

signals:
    void periodChanged();

private:
    PeriodControls& period_;
    QDateEdit* startDate_;
    QTimeEdit* startTime_;
    QDateEdit* endDate_;
    QTimeEdit* endTime_;
    bool showing_ = false;
};

}  // namespace corvane
