#pragma once
// Where the player finds its records: the position-like records of the
// selection (the track bar's positions) and the records of code 253..255
// (the event navigation's count), each as a list of record indices, newest
// first. Built once per selection, so a move of the track bar and an event
// search look a record up without scanning the selection.
#include "monitor/gps_point.h"

#include <QtGlobal>

#include <vector>

namespace corvane {

class PlayerIndex {
public:
    // Rebuilds the lists when the selection (its generation) or the
    // position kind changed since the last call.
    void update(const TrackPoints& points, quint64 generation, bool extendedPositions);
    // Forgets the lists (the next update rebuilds them).
    void clear();

    int positions() const { return int(positions_.size()); }
    int records() const { return records_; }

    // The record the count of positions stops at for `target`: the
    // target-th position-like record from the newest; -1 for target 0 or
    // less than 0 when there are no records; the oldest record (records - 1)
    // when there are fewer positions than target.
    int recordOfTarget(qint64 target) const;
    // The record of a track-bar position (maximum: the newest position).
    int recordOfPosition(int maximum, int position) const;

    // The (k + 1)-th record of code 253..255 from the newest; the newest
    // record for a negative k, the oldest when there are fewer; -1 for an
    // empty selection.
    int eventRecord(qint64 k) const;

private:
    std::vector<int> positions_;
    std::vector<int> events_;
    int records_ = 0;
    quint64 generation_ = ~quint64(0);
    bool extended_ = true;
    bool built_ = false;
};

// Whether a record counts as an event point of the navigation: a stop or a
// parking, or a position at a named place.
bool isPlayerEventPoint(const TrackPoint& p);

}  // namespace corvane
