#pragma once
// The moment fields of the schedule dialogs: the date dtDate (dd.MM.yyyy,
// with its calendar) and the time of day dtTime (HH:mm:ss); and the grid
// the put-on and take-off dialogs share: the moment's caption with both
// fields, then the minutes' caption with spTime (1..100, 15) and "минут"
// (lbSpTimeM).
#include <QString>

class QBoxLayout;
class QDateEdit;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace corvane {

QDateEdit* scheduleDateEdit(QWidget* dialog);
QTimeEdit* scheduleTimeEdit(QWidget* dialog);

struct ScheduleMomentFields {
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
    QSpinBox* minutes = nullptr;
};
// `momentLabel` names the moment's caption; the minutes' caption is
// lbSpTime.
ScheduleMomentFields addScheduleMomentGrid(QWidget* dialog, QBoxLayout* column, const char* momentLabel,
                                           const QString& momentText, const QString& minutesText);

}  // namespace corvane
