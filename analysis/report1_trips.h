#pragma once
// Trips between two control points of the movement report: the visits of
// either point in the event table (a row named like one of them; the same
// name again within 1 km of its last visit is the same visit) and a trip
// for each pair of consecutive visits at least 1 km apart (of different
// points unless one-point trips are counted), written as the text block
// the report appends under its summary.
#include "analysis/report1_table.h"
#include "analysis/report_period.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct Rep1Trip {
    QString from;
    QString to;
    double fromTime = 0;  // local
    double toTime = 0;
    double km = 0;        // cut to 2 decimals
};

std::vector<Rep1Trip> report1Trips(const std::vector<rep1Row>& rows, const QString& point1, const QString& point2,
                                   bool onePoint, const TimeRule& rule);

// The block: an empty line, the asterisks, the title and the two points,
// the minus signs, one line per trip, the minus signs, the count and the
// asterisks.
QStringList report1TripLines(const std::vector<Rep1Trip>& trips, const QString& point1, const QString& point2);

}  // namespace corvane
