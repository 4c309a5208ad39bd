#pragma once
// The database part of the selection, without any window: positions of the
// period (loaded, idle time summed, filtered), the stops and parkings
// computed from them, the gauge seeds, the other messages (loaded,
// filtered), the three-step order, and the object's last position at or
// before the period's start. It takes a copy of everything it reads, so it
// runs on a worker thread with a connection of its own.
#include "monitor/gps_point.h"
#include "monitor/point_filter.h"
#include "monitor/selection.h"
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvane {

// What the stop detection hands back (the pseudo points and both lists).
struct StopsOutcome {
    TrackPoints points;
    std::vector<crd_st> parkings;
    std::vector<crd_st> stops;
};
// The stop detection (subsystem 7) with its values taken when the request
// was made; it runs on the selection's worker, so it changes nothing.
class StopsDetection {
public:
    virtual ~StopsDetection() = default;
    // The filtered positions, newest first, and the period's edges in local
    // time.
    virtual StopsOutcome detect(const TrackPoints& positions, double localStart, double localEnd) const = 0;
};

struct SelectionRequest {
    int objectIndex = -1;
    qint32 idObj = 0;
    DataSource dataSource = kDefaultDataSource;
    double t1 = 0;  // stored time
    double t2 = 0;
    qint64 maxSelectMessages = 30000;
    FilterContext filter;
    bool extendedPositions = true;
    bool speedInKmh = false;
    double tzOffset = 0;
    bool seasonalTime = false;
    double nowLocal = 0;
    std::shared_ptr<const StopsDetection> stops;  // none: no stops and parkings
};

struct SelectionOutcome {
    SelectionRequest request;
    TrackPoints trackPoints;
    std::vector<crd_st> pointMarks;
    std::vector<crd_st> stopMarks;
    double idleDays = 0;
    SelectionGauges gauges;
    TrackPoints lastBefore;
    // Row counts of the queries refused for the limit (texts by
    // selectLimitText, made on the main thread).
    std::vector<qint64> refusedRowCounts;
    QStringList errors;    // query failures
};

// Idle time: over consecutive records, the time between them when both
// have the ignition on and at least one stands.
double idleDaysOf(const TrackPoints& positions);

// The gauge seeds from the first position-like record (the unit text is
// the caller's: texts are looked up on the main thread).
SelectionGauges selectionGauges(const TrackPoints& points, bool extendedPositions, bool speedInKmh);

SelectionOutcome runSelection(QSqlDatabase& db, const SelectionRequest& request);

// The object's last position at or before stored moment t1, read with a
// query of its own (empty when there is none or the query fails).
TrackPoints lastPositionBefore(QSqlDatabase& db, DataSource dataSource, qint32 idObj, double t1,
                               std::shared_ptr<PlacePool> pool = nullptr);

}  // namespace corvane
