#pragma once
// A point of a timetable.
#include <QDialog>

namespace corvane {

class TfmSchedulePoints : public QDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints(QWidget* parent = nullptr);
};

}  // namespace corvane
