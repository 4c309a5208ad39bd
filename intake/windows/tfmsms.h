#pragma once
// The SMS notification template of one tracked object.
#include <QDialog>

namespace corvane {

class TfmSMS : public QDialog {
    Q_OBJECT
public:
    explicit TfmSMS(QWidget* parent = nullptr);
};

}  // namespace corvane
