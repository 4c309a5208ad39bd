#pragma once
// What the instruments panel shows, worked out from the gauge values the
// selection and the player leave (`refresh_speedometer`): the speedometer's
// maximum and value, and the odometer's six digits.
#include <QString>

#include <array>

namespace corvane {

struct SpeedometerReading {
    int maximum = 200;
    int value = 0;
};

// With an object selected the scale ends at its maximum speed and a speed
// below 0 or above it shows 0; with none the scale ends at 200 and shows 0.
SpeedometerReading speedometerReading(bool objectSelected, int objectMaxSpeed, int gaugeSpeed);

// The odometer: five whole-kilometre digits and a tenths digit below
// 10000 km (the sixth drawn black), six whole-kilometre digits from there
// (the sixth black below 100000 km, white from there).
struct OdometerDigits {
    QString text;                 // the zeros and the number, as composed
    std::array<int, 6> digits{};  // 0 where the text has no digit
    bool sixthWhite = false;
};
OdometerDigits odometerDigits(double trackLengthKm);

}  // namespace corvane
