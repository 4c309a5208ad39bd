#pragma once
// Adding or editing a timetable: its name, group, the two tolerances and the
// planned fuel. OK and Enter close it only with a name.
#include "monitor/schedule_store.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace corvane {

class TfmAddSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddSchedule(QWidget* parent = nullptr);

    // Fills the fields from `row` and selects its group among `groups`
    // (the first group when it is not there).
    void load(const ScheduleRow& row, const QVector<ScheduleGroup>& groups);
    // The fields as a row (id and group name left as loaded).
    ScheduleRow values() const;
    // Closes with OK when the name is not empty.
    void ok_press();

    QLineEdit* edName = nullptr;
    QComboBox* cbGroup = nullptr;
    QSpinBox* spInterval1 = nullptr;
    QSpinBox* spInterval2 = nullptr;
    QSpinBox* spFuel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ScheduleRow row_;
};

}  // namespace corvane
