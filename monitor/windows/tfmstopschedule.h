#pragma once
// Taking an object off a schedule: the stop suggested as the run's last
// planned point plus `spTime` minutes; the pickers only with the right to
// correct the times.
#include <QDialog>

class QDateEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace corvane {

class TfmStopSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmStopSchedule(QWidget* parent = nullptr);

    // The base (last planned point; kept from the last use when the run has
    // none) and whether the pickers may be changed.
    void setup(double base, bool timesAllowed);
    // The suggestion from the base and spTime.
    void suggest();
    double stopValue() const;

    double base = 0;
    QDateEdit* dtDate = nullptr;
    QTimeEdit* dtTime = nullptr;
    QSpinBox* spTime = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

}  // namespace corvane
