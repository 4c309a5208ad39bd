#pragma once
// The browser window.
#include <QDialog>

class QLineEdit;

namespace corvane {

class TfmInet : public QDialog {
    Q_OBJECT
public:
    explicit TfmInet(QWidget* parent = nullptr);

    // The address of the page shown.
    QLineEdit* edUrl = nullptr;
};

}  // namespace corvane
