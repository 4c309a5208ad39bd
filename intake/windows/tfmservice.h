#pragma once
// The login and password of the remote service.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmService : public QDialog {
    Q_OBJECT
public:
    explicit TfmService(QWidget* parent = nullptr);

    QLabel* lbLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLabel* lbPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chCab = nullptr;
    QPushButton* btDemo = nullptr;
};

}  // namespace corvane
