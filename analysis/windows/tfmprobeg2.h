#pragma once
// Recalculation of the mileage of the ticked objects.
#include <QDialog>

class QFrame;
class QPushButton;

namespace corvane {

class TfmProbeg2 : public QDialog {
    Q_OBJECT
public:
    explicit TfmProbeg2(QWidget* parent = nullptr);

    QFrame* pa = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
};

}  // namespace corvane
