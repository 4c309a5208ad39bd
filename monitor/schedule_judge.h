#pragma once
// Judging the planned points of the open runs by the objects' positions:
// a position within the capture radius once the planned time has come is
// on time (within interval1 seconds, whatever the point held), early or
// late (within interval2, from "not judged" or "missed"), or, further off,
// missed; a point still ahead is never judged. After the last position
// every point not judged whose time has passed is missed.
#include "monitor/schedule_runs.h"

#include <QVector>

namespace corvane {

struct JudgedPosition {
    qint32 idObj = 0;
    double lon = 0;
    double lat = 0;
    double fact = 0;  // local date and time of the position
};

// Judges one position against every run of its object. True when some
// point of those runs is missed (the schedule alarm).
bool judgePosition(QVector<mas_sched>& runs, const JudgedPosition& p, double now, double radiusMetres);
// The final step: not judged and past means missed.
void finishJudging(QVector<mas_sched>& runs, double now);

}  // namespace corvane
