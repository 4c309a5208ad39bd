#pragma once
// Recalculation of trips.
#include <QDialog>

namespace corvane {

class TfmCalcRaces : public QDialog {
    Q_OBJECT
public:
    explicit TfmCalcRaces(QWidget* parent = nullptr);
};

}  // namespace corvane
