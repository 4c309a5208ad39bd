#pragma once
// Litres of fuel from raw level-sensor values for a tracked object, and the
// reading of the main window's fuel gauge: the latest level and the fuel
// used in the chosen period.
#include "data/objects.h"
#include "shell/data_source.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace corvane {

// calc_fuel / calc_fuel2: litres in tank 1 / tank 2 of the first object
// with this id_obj; 0 when no object has it. Nothing but the result
// changes: the selected-object values stay as they are.
qint32 calc_fuel(const Objects& objects, qint64 raw, qint32 idObj);
qint32 calc_fuel2(const Objects& objects, qint64 raw, qint32 idObj);

// Which tank the gauge shows (the pressed one of the buttons 1, 2, 1+2).
enum class TankChoice { Tank1, Tank2, Both };

// One fuel message of the period: its stored time, code (4, 5 or 6), the
// value in `speed` and the `satellite` flags.
struct FuelMessage {
    double time = 0;
    int message = 0;
    qint64 speed = 0;
    qint64 satellite = 0;
};

struct FuelGaugeReading {
    qint32 maximum = 40;     // the scale: capacity of the tank(s) shown
    qint32 level = 0;        // litres of the latest level message, 0 without one
    double consumption = 0;  // litres counted by the consumption sensor
    QString text;            // the dial text: "Расход:", a line break, the figure
};

struct FuelGaugeRequest {
    int position = -1;       // selected object in allObjects, -1: none
    double localBegin = 0;   // the period as the pickers show it (local time)
    double localEnd = 0;
    TankChoice tank = TankChoice::Both;
    double trackLengthKm = 0;   // length of the drawn track
    double idleDays = 0;        // idle time of the selection
    DataSource dataSource = kDefaultDataSource;
    double tzOffset = 0;
    bool seasonalTime = false;
};

// What the gauge takes from a period's fuel messages: the sum of the
// consumption readings (a reading repeated with the same time and value
// counted once) and the latest level message (of several with the latest
// time, the first one met). Fed one message at a time, in the order the
// database returns them, so that a long period need not be held in memory.
class FuelSummary {
public:
    FuelSummary() = default;
    FuelSummary(double begin, double end) : begin_(begin), end_(end) {}

    void add(const FuelMessage& m);

    qint64 consumptionSum() const { return sum_; }
    bool hasLevel() const { return hasLevel_; }
    const FuelMessage& level() const { return level_; }

private:
    double begin_ = 0;
    double end_ = 0;
    qint64 sum_ = 0;
    bool hasLevel_ = false;
    FuelMessage level_;
    QSet<std::pair<double, qint64>> counted_;
};

// The gauge reading of object `o` from the summary of its period.
FuelGaugeReading fuelGaugeReading(const obj& o, const FuelSummary& summary, TankChoice tank, double trackLengthKm,
                                  double idleDays);

// The gauge reading of object `o` from its fuel messages between the stored
// times `begin` and `end` (both included), in the order given.
FuelGaugeReading fuelGaugeReading(const obj& o, const std::vector<FuelMessage>& messages, double begin,
                                  double end, TankChoice tank, double trackLengthKm, double idleDays);

// The fuel messages (codes 4, 5, 6 with a value above 0) of an object in the
// stored period. A query that fails gives no messages.
std::vector<FuelMessage> fuelMessages(QSqlDatabase& db, qint32 idObj, DataSource dataSource, double begin,
                                      double end);

// The summary of the fuel messages of an object in the stored period, read
// row by row (a query that fails gives an empty summary).
FuelSummary fuelSummary(QSqlDatabase& db, qint32 idObj, DataSource dataSource, double begin, double end);

// The stored edges of the request's period.
double storedBegin(const FuelGaugeRequest& request);
double storedEnd(const FuelGaugeRequest& request);

// refresh_fuel_level: the reading for the selected object and period.
FuelGaugeReading refresh_fuel_level(QSqlDatabase& db, const Objects& objects, const FuelGaugeRequest& request);

}  // namespace corvane
