#pragma once
// The fuel side of the main window's instruments frame `pGPS`: the column
// `paFuel` beside the speedometer, with the fuel gauge (180 x 175) over the
// tank buttons 1, 2, 1+2.
#include <QWidget>

class QFrame;

namespace corvane {

class FuelGauge;
class TankButtons;

class FuelColumn : public QWidget {
    Q_OBJECT
public:
    // Placed at the end of the frame's row.
    explicit FuelColumn(QFrame& frame);

    FuelGauge* gauge = nullptr;
    TankButtons* tanks = nullptr;
};

}  // namespace corvane
