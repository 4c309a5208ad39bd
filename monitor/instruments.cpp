/*
 * Works out the speedometer's scale and value and the odometer's digits from plain numbers,
 * keeping no state between calls.
 */
#include "monitor/instruments.h"

#include "shell/numtext.h"

namespace corvane {

SpeedometerReading speedometerReading(bool objectSelected, int objectMaxSpeed, int gaugeSpeed)
{
    SpeedometerReading r;
    if (!objectSelected) {
        r.maximum = 200;
        r.value = 0;
        return r;
    }
    r.maximum = objectMaxSpeed;
    r.value = gaugeSpeed < 0 || gaugeSpeed > objectMaxSpeed ? 0 : gaugeSpeed;
    return r;
}

OdometerDigits odometerDigits(double km)
{
    OdometerDigits d;
    // Each bound above km adds one zero: 12.5 km lies below three of them, and its 125 tenths
    // complete "000125"; from 10000 km on none is added.
    for (double bound : {10000.0, 1000.0, 100.0, 10.0, 1.0})
        if (km < bound)
            d.text += QLatin1Char('0');
    d.text += QString::number(qint64(km < 10000 ? Int(km * 10) : Int(km)));
    for (int k = 0; k < 6; ++k) {
        const QChar c = k < d.text.size() ? d.text[k] : QChar();
        d.digits[size_t(k)] = c.isDigit() ? c.digitValue() : 0;
    }
    d.sixthWhite = km >= 100000;
    return d;
}

}  // namespace corvane
