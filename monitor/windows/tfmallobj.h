#pragma once
// The choice of the objects shown in the all-vehicles view.
#include <QDialog>

namespace corvane {

class TfmAllObj : public QDialog {
    Q_OBJECT
public:
    explicit TfmAllObj(QWidget* parent = nullptr);
};

}  // namespace corvane
