#pragma once
// The change of the remote-service login and password.
#include <QDialog>

namespace corvane {

class TfmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfmChangePassword(QWidget* parent = nullptr);
};

}  // namespace corvane
