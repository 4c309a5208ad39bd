#pragma once
// The planner of the scheduled maintenance tasks.
#include <QDialog>

namespace corvane {

class TfmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TfmCalendar(QWidget* parent = nullptr);
};

}  // namespace corvane
