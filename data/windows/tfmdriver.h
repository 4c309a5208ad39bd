#pragma once
// The name of a driver.
#include <QDialog>

namespace corvane {

class TfmDriver : public QDialog {
    Q_OBJECT
public:
    explicit TfmDriver(QWidget* parent = nullptr);
};

}  // namespace corvane
