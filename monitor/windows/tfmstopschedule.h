#pragma once
// Taking an object off a schedule.
#include <QDialog>

namespace corvane {

class TfmStopSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmStopSchedule(QWidget* parent = nullptr);
};

}  // namespace corvane
