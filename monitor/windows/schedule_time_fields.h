#pragma once
// The moment fields of the schedule dialogs: the date dtDate (dd.MM.yyyy,
// with its calendar) and the time of day dtTime (HH:mm:ss).
class QDateEdit;
class QTimeEdit;
class QWidget;

namespace corvane {

QDateEdit* scheduleDateEdit(QWidget* dialog);
QTimeEdit* scheduleTimeEdit(QWidget* dialog);

}  // namespace corvane
