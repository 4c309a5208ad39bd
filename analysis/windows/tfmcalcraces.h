#pragma once
// "Пересчет рейсов": all trips recalculated, or those of the last N days.
// The program makes it at start-up; no operation opens it (the shifts
// panel's recompute takes its period from the panel itself).
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace corvane {

class TfmCalcRaces : public QDialog {
    Q_OBJECT
public:
    explicit TfmCalcRaces(QWidget* parent = nullptr);

    QRadioButton* rb1 = nullptr;  // "Пересчитать все рейсы"
    QRadioButton* rb2 = nullptr;  // "Пересчитать рейсы за последние"
    QSpinBox* spInterval = nullptr;
    QLabel* lbDays = nullptr;     // "суток"
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    // The number of days chosen; 0 when all trips are to be recalculated.
    int days() const;
};

}  // namespace corvane
