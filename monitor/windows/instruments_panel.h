#pragma once
// The speedometer half of the instruments panel (`pGPS`): the speedometer
// and the small images of ignition (`imStarter` 16 x 16), satellites
// (`imSat` 33 x 16), height (`imAlt` 33 x 16), navigation systems
// (`imGPGL` 74 x 16) and the odometer (`imSpeed` 74 x 14).
#include "monitor/instruments.h"

#include <QImage>
#include <QWidget>

class QLabel;

namespace corvane {

class Speedometer;

// The gauge values the panel is drawn from.
struct InstrumentValues {
    SpeedometerReading speed;
    QString speedUnit;
    int ignition = 1;  // 0 on, 1 off
    int satellites = 0;
    int height = 0;
    bool glonass = false;
    bool gps = false;
    double trackLengthKm = 0;
};

class InstrumentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentsPanel(QWidget* parent = nullptr);

    Speedometer* speedometer = nullptr;
    QLabel* imStarter = nullptr;
    QLabel* imSat = nullptr;
    QLabel* imAlt = nullptr;
    QLabel* imGPGL = nullptr;
    QLabel* imSpeed = nullptr;

    // refresh_speedometer's drawing; a failure leaves the pictures as they were.
    void showValues(const InstrumentValues& v);

    // The pictures as last drawn (for checks).
    const QImage& odometerPicture() const { return odometer_; }
    const QImage& ignitionPicture() const { return starter_; }
    const QImage& heightPicture() const { return alt_; }

private:
    QImage starter_;
    QImage sat_;
    QImage alt_;
    QImage gpgl_;
    QImage odometer_;
};

}  // namespace corvane
