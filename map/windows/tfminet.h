#pragma once
// The browser window.
#include <QDialog>

namespace corvane {

class TfmInet : public QDialog {
    Q_OBJECT
public:
    explicit TfmInet(QWidget* parent = nullptr);
};

}  // namespace corvane
