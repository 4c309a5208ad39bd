#pragma once
// An intermediate point (stop) of a timetable.
#include <QDialog>

namespace corvane {

class TfmSchedulePoints2 : public QDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints2(QWidget* parent = nullptr);
};

}  // namespace corvane
