#pragma once
// The fuel fills and drains of the fuel report.
#include <QDialog>

namespace corvane {

class TfmSliv : public QDialog {
    Q_OBJECT
public:
    explicit TfmSliv(QWidget* parent = nullptr);
};

}  // namespace corvane
