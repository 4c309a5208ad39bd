#pragma once
// The odometer of one object: two snapshots of date, time and km.
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace corvane {

class TfmProbeg : public QDialog {
    Q_OBJECT
public:
    explicit TfmProbeg(QWidget* parent = nullptr);

    QDateEdit* dt1 = nullptr;
    QTimeEdit* tm1 = nullptr;
    QLineEdit* edPr1 = nullptr;
    QDateEdit* dt2 = nullptr;
    QTimeEdit* tm2 = nullptr;
    QLineEdit* edPr2 = nullptr;
};

}  // namespace corvane
