#pragma once
// How the tracker server learns whether the objects directory holds a device
// and adds the device when it does not. The server calls it on its own
// thread with its own connection, after the device's first rows are stored.
// The default works on the directory table itself (not on the objects the
// logged-in user may see), so a device hidden from the user is not added a
// second time.
#include <QSqlDatabase>
#include <QString>

namespace corvane {

class TrackerObjectRegistry {
public:
    virtual ~TrackerObjectRegistry() = default;
    // True when the directory holds the object; false with *error empty when
    // it does not, false with *error set when the question failed.
    virtual bool exists(QSqlDatabase& db, int idObj, QString* error) = 0;
    // Adds the directory row of a new object.
    virtual bool create(QSqlDatabase& db, int idObj, QString* error) = 0;
};

// The rows of table gps_objects: a new object is named "Объект №" and its
// number, with its number as plate, charge_fuel 10, minfuel 0, maxfuel 4096,
// capacity 40, maxspeed 180; the other columns keep their defaults.
class GpsObjectsRegistry : public TrackerObjectRegistry {
public:
    bool exists(QSqlDatabase& db, int idObj, QString* error) override;
    bool create(QSqlDatabase& db, int idObj, QString* error) override;
};

}  // namespace corvane
