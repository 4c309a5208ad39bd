#pragma once
// The users and their rights.
#include <QDialog>

namespace corvane {

class TfmAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfmAdmin(QWidget* parent = nullptr);
};

}  // namespace corvane
