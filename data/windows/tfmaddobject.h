#pragma once
// The properties of one tracked object.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace corvane {

class TfmAddObject : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddObject(QWidget* parent = nullptr);

    QLabel* Label8 = nullptr;
    QLineEdit* edimei = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edImeis = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* edPass = nullptr;
    QLabel* lbCount = nullptr;
    QLineEdit* edCount = nullptr;
};

}  // namespace corvane
