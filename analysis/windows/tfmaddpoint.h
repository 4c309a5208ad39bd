#pragma once
// One calibration point of a fuel tank: raw value and litres.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace corvane {

class TfmAddPoint : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddPoint(QWidget* parent = nullptr);

    QLabel* lbUE = nullptr;
    QLineEdit* edUE = nullptr;
    QLabel* lbLitres = nullptr;
    QLineEdit* edLitres = nullptr;
};

}  // namespace corvane
