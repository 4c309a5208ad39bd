#pragma once
// Putting an object on a schedule.
#include <QDialog>

namespace corvane {

class TfmAddToSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddToSchedule(QWidget* parent = nullptr);
};

}  // namespace corvane
