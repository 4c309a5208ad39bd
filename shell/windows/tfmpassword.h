#pragma once
// The access-code dialog asked before device settings or SMS templates are sent.
#include <QDialog>

namespace corvane {

class TfmPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfmPassword(QWidget* parent = nullptr);
};

}  // namespace corvane
