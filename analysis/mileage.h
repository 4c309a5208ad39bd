#pragma once
// The odometer of an object: the distance it covered over its stored
// positions (calc_probeg), the two snapshots stored in its gps_objects row
// (save_probeg), and the rules by which the mileage dialogs change them.
//
// The snapshots: prtm1/prkm1 the base reading (time, km), prtm2/prkm2 the
// reading at the newest position counted by the last calculation, prkm2
// cut to 0.1 km. Times are stored times minus tzOffset.
//
// Only positions (code 255) are counted, also over a period: a message
// without a position carries 255/255 and a leg to it is no distance. A
// calculation without a period reads the object's positions in date
// chunks, newest first, so that years of positions never sit in memory at
// once.
#include "data/objects.h"
#include "data/probeg_save.h"
#include "monitor/point_filter.h"
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QString>

namespace corvane {

struct probeg_result {
    double km = 0;         // not rounded
    double time_last = 0;  // stored time - tzOffset of the newest point counted; 0: none
};

struct MileageQuery {
    DataSource source = kDefaultDataSource;
    qint32 idObj = 0;
    // The period (both 0: all positions). With applyTz the bounds are local
    // times, else stored times.
    double t1 = 0;
    double t2 = 0;
    bool applyTz = false;
    double tzOffset = 0;
    bool seasonalTime = false;
    FilterContext filter;  // the filter in force; applied with its switch on
    int chunkDays = 31;    // the date chunk of a calculation without period
    // Another point table of the source's form (the archiving's scratch
    // copy "tmpgps"); empty: the object's own point table.
    QString table;
};

// False with *error when a query fails.
bool calc_probeg(QSqlDatabase& db, const MileageQuery& query, probeg_result& result, QString* error = nullptr);

// The stored times of the object's oldest and newest position; `any`
// false when it has none. False with *error when a query fails.
struct PositionEnds {
    bool any = false;
    double oldest = 0;
    double newest = 0;
};
bool positionEnds(QSqlDatabase& db, DataSource source, qint32 idObj, PositionEnds& ends, QString* error = nullptr);

// The distance of object `idObj`'s positions in the archiving's scratch
// table (a copy of gps_coords, or with `perObject` of the object's own
// table), by calc_probeg with the object's calculation settings `m`.
bool scratchDistance(QSqlDatabase& db, MileageQuery m, const QString& table, qint32 idObj, bool perObject,
                     double* km, QString* error);

// The object's four snapshots into its gps_objects row (probeg_save.h: a
// lost link is settled on a new connection where it can be).
ProbegSaveResult save_probeg(QSqlDatabase& db, const obj& o);

// A recalculation (TfmProbeg2): prkm2 := km + prkm1 cut to 0.1 km, never
// lowered (prkm1 raised to prkm2 - km instead); prtm2 := time_last.
void applyRecalculation(obj& o, const probeg_result& r);

// A new odometer reading typed for the last calculation's moment: prkm1
// keeps the distance counted since the base (prkm2 - prkm1), cut to 0.1 km.
// False, nothing changed, when the text is not a number.
bool typeOdometer(obj& o, const QString& text);

// The last calculation is up to date with the newest message (within 1 s).
bool mileageUpToDate(double lastCalculation, double newestMessage);

// The "Пробег" text of a row: prkm2, or "---" without a calculation.
QString mileageText(const obj& o);
QString mileageTimeText(const obj& o);

}  // namespace corvane
