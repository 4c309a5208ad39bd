#pragma once
// The directory of tracked objects.
#include <QDialog>

class QPushButton;

namespace corvane {

class TfmSprObj : public QDialog {
    Q_OBJECT
public:
    explicit TfmSprObj(QWidget* parent = nullptr);

    QPushButton* btProg = nullptr;
    QPushButton* btSMS = nullptr;
};

}  // namespace corvane
