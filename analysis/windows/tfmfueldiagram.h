#pragma once
// The fuel level chart.
#include <QDialog>

namespace corvane {

class TfmFuelDiagram : public QDialog {
    Q_OBJECT
public:
    explicit TfmFuelDiagram(QWidget* parent = nullptr);
};

}  // namespace corvane
