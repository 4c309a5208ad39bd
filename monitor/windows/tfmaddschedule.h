#pragma once
// Adding or editing a timetable.
#include <QDialog>

namespace corvane {

class TfmAddSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddSchedule(QWidget* parent = nullptr);
};

}  // namespace corvane
