#pragma once
// Loaded messages of one object in memory: a compact record per message,
// kept by value in one vector, with the place names (`contr`) interned in a
// pool that the copies made from one selection share. A million records
// take about 72 MB and no allocation of their own.
//
// Times are stored times (UTC day counts); a record keeps its moment as one
// day count `t`, whose whole part is the date and whose fraction is the
// time of day.
#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "data/gps_fix.h"

#include <cmath>
#include <memory>
#include <vector>

namespace corvane {

// Message codes of a loaded selection.
inline constexpr quint8 kCodePosition = 255;
inline constexpr quint8 kCodeParking = 254;
inline constexpr quint8 kCodeStop = 253;
inline constexpr quint8 kCodeSensorOn = 106;
inline constexpr quint8 kCodeSensorOff = 107;
inline constexpr quint8 kCodeIgnitionOn = 121;
inline constexpr quint8 kCodeIgnitionOff = 122;

// Longitude, latitude or zoom not set.
inline constexpr double kUnsetCoordinate = 255.0;

// The longest place name a record keeps.
inline constexpr int kContrLength = 64;

// Interned place names. Index 0 is the empty text.
class PlacePool {
public:
    PlacePool();
    // The index of `text` (cut to kContrLength characters), added when new.
    quint32 intern(const QString& text);
    const QString& text(quint32 index) const { return names_[index]; }
    int size() const { return int(names_.size()); }

private:
    std::vector<QString> names_;
    QHash<QString, quint32> index_;
};

// One message in memory (the `gpsPoint` of a loaded selection).
struct TrackPoint {
    double t = 0;       // stored time: date (whole part) + time of day
    double lat = kUnsetCoordinate;
    double lon = kUnsetCoordinate;
    double lcontr = 0;  // metres to the control point; stops and parkings: duration in days
    qint64 speed = 0;   // knots; sensor messages: sensor number or raw value
    qint32 id_obj = 0;
    qint32 height = 0;  // metres; sensor messages: see the message texts
    qint32 satellite = 0;
    qint32 angle = -1;  // course in degrees, negative: none
    qint32 trackPointIndex = -1;
    quint32 place = 0;  // PlacePool index of `contr`, or kCoordinatesPlace
    quint8 message = 0;
    quint8 named = 0;    // 1: contr is a place name
    quint8 starter = 0;  // ignition: 0 on, 1 off
    quint8 online = 0;   // 1 received online, 0 from the device's memory
    quint8 system = 0;   // 0 GPS, 1 GLONASS, 2 both
    quint8 sim = 0;      // card in use: 0 first, 1 second

    // `contr` is this record's own coordinates as text (written by the
    // point filter for positions at no named place).
    static constexpr quint32 kCoordinatesPlace = 0xFFFFFFFFu;

    double date() const { return std::floor(t); }
    double time() const { return t - std::floor(t); }
    bool isPosition() const { return message == kCodePosition; }
    bool isStandstill() const { return message == kCodeStop || message == kCodeParking; }
    // Codes 253..255 with extendedPositions, 255 only without.
    bool isPositionLike(bool extendedPositions) const
    {
        return extendedPositions ? message >= kCodeStop : message == kCodePosition;
    }
    bool hasCoordinates() const { return lat != kUnsetCoordinate || lon != kUnsetCoordinate; }
};

// The compact record of a fix of object `idObj`: the one conversion from the
// fix the other subsystems pass on. Its moment is Int(date) plus the fraction
// of time; the place name stays out (place 0): the caller keeps it, having
// no list whose pool would hold it.
TrackPoint trackPointOf(const PlacedFix& fix, qint32 idObj);

// An ordered list of records (the `arrayof_artgps`) with the pool of their
// place names. Copies share the pool; records taken over from a list with
// another pool are re-interned.
class TrackPoints {
public:
    TrackPoints();
    explicit TrackPoints(std::shared_ptr<PlacePool> pool);

    // A new empty list on the same pool.
    TrackPoints emptyLike() const { return TrackPoints(pool_); }

    std::vector<TrackPoint>& records() { return points_; }
    const std::vector<TrackPoint>& records() const { return points_; }
    int size() const { return int(points_.size()); }
    bool empty() const { return points_.empty(); }
    TrackPoint& operator[](int i) { return points_[size_t(i)]; }
    const TrackPoint& operator[](int i) const { return points_[size_t(i)]; }
    void clear() { points_.clear(); }
    void reserve(int n) { points_.reserve(size_t(n)); }

    const std::shared_ptr<PlacePool>& pool() const { return pool_; }
    bool samePool(const TrackPoints& other) const { return pool_ == other.pool_; }

    // Sets a record's place name.
    void setContr(TrackPoint& p, const QString& text) { p.place = pool_->intern(text); }
    // The stored place text: the name, or "" for kCoordinatesPlace records
    // (contrText gives their coordinates).
    const QString& placeText(const TrackPoint& p) const { return placeText(p.place); }
    const QString& placeText(quint32 place) const;
    // `contr` as shown: the place name, or the record's coordinates written
    // in coordinate format `coordFormat` ("N55.755833° E37.617500°").
    QString contrText(const TrackPoint& p, int coordFormat) const;
    // The record as a fix (the inverse of trackPointOf), its place as
    // contrText gives it.
    PlacedFix fixOf(const TrackPoint& p, int coordFormat) const;

    void push_back(const TrackPoint& p) { points_.push_back(p); }
    // Appends a record of `from` (a list on any pool).
    void append(const TrackPoints& from, const TrackPoint& p);
    void appendAll(const TrackPoints& from);

private:
    std::vector<TrackPoint> points_;
    std::shared_ptr<PlacePool> pool_;
};

// The coordinates text of a point: the latitude text, a blank and the
// longitude text of CrdToStr, cut to kContrLength characters.
QString coordinatesText(double lon, double lat, int coordFormat);

// One stop or parking found by the stop detection (`crd_st`).
struct crd_st {
    double lon = 0;
    double lat = 0;
    double time_end = 0;  // local time at which the standstill ended
    double duration = 0;  // days; the start is time_end - duration
    QString contr;
    quint8 flag = 0;

    double start() const { return time_end - duration; }
};

}  // namespace corvane
