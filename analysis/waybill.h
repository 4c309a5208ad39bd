#pragma once
// The waybill of the last movement report: the values of its edits (the
// period, the vehicle and its drivers, departure and return times and
// odometer readings, the distance, the fuel), the trips between the
// report's rows, and the seven values remembered between runs in
// travel.txt (cp1251, CRLF) in the data root.
#include "analysis/mileage.h"
#include "analysis/report1_table.h"
#include "analysis/report_period.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace corvane {

// travel.txt: ed401, ed402, ed403, ed404, ed395, ed396, ed57.
inline constexpr int kTravelLines = 7;
using TravelLines = std::array<QString, kTravelLines>;

// Missing lines (or a missing file) read as empty.
TravelLines readTravelFile(const QString& path);
bool writeTravelFile(const QString& path, const TravelLines& lines, QString* error = nullptr);

struct WaybillTrip {
    int number = 0;
    QString places;  // "<from> - <to>"
    double km = 0;   // cut to 2 decimals
};
// One trip per pair of consecutive rows.
std::vector<WaybillTrip> waybillTrips(const std::vector<rep1Row>& rows);

// The fuel shown: the level sensor's figure when it is at least 1, else
// the total.
qint32 waybillFuel(qint32 sensorFuelUsed, qint32 totalFuelUsed);

// The return reading from the departure text (a number, decimals
// accepted) and the report's mileage; empty when the text is no number.
QString returnReading(const QString& departure, double mileage);

struct WaybillRequest {
    obj object;
    ReportPeriod period;  // report 1's pickers
    TimeRule rule;
    std::vector<rep1Row> rows;
    qint32 sensorFuelUsed = 0;
    qint32 totalFuelUsed = 0;
    MileageQuery mileage;  // source, filter and time settings of the object
};

struct WaybillValues {
    QString ed9, ed8, ed391, ed392, ed60, ed69, ed39, ed92, ed381, ed67;
    std::vector<WaybillTrip> trips;
};

// refresh_travel's computed values; the departure odometer reads the
// object's positions from prtm1 to the first row's local start.
WaybillValues waybillValues(QSqlDatabase& db, const WaybillRequest& request);

}  // namespace corvane
