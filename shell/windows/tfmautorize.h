#pragma once
// The login dialog.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corvane {

class TfmAutorize : public QDialog {
    Q_OBJECT
public:
    explicit TfmAutorize(QWidget* parent = nullptr);

    QComboBox* cbLogins = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chRepair = nullptr;
};

}  // namespace corvane
