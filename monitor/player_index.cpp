/*
 * Scans the selection once and keeps the indices of its position-like records and of its
 * event-code records, so later lookups are plain array accesses. update must run after the
 * selection changes and before a lookup, because the lookups answer from the stored lists and
 * don't see the records themselves.
 */
#include "monitor/player_index.h"

#include "shell/numtext.h"

namespace corvane {

void PlayerIndex::clear()
{
    positions_.clear();
    events_.clear();
    records_ = 0;
    // Enough to force a rebuild, even if the next update brings the same generation.
    built_ = false;
}

void PlayerIndex::update(const TrackPoints& points, quint64 generation, bool extendedPositions)
{
    if (built_ && generation == generation_ && extendedPositions == extended_ && records_ == points.size())
        return;
    built_ = true;
    generation_ = generation;
    extended_ = extendedPositions;
    const auto& recs = points.records();
    records_ = int(recs.size());
    positions_.clear();
    events_.clear();
    for (int i = 0; i < records_; ++i) {
        const TrackPoint& p = recs[size_t(i)];
        // The two tests are independent, so one record can be in both lists.
        if (p.isPositionLike(extendedPositions))
            positions_.push_back(i);
        if (p.message > 252)
            events_.push_back(i);
    }
}

int PlayerIndex::recordOfTarget(qint64 target) const
{
    // The count stops at the target's position; without one it runs to the
    // end of the records (a target of 0 stops before the first record).
    if (target == 0)
        return -1;
    if (target > 0 && target <= qint64(positions_.size()))
        return positions_[size_t(target - 1)];
    // Negative targets end here as well, and with no records the result is -1.
    return records_ - 1;
}

int PlayerIndex::recordOfPosition(int maximum, int position) const
{
    // With maximum 100, position 100 is target 1, the newest, and position 98 is target 3;
    // position 101 gives target 0 and so -1.
    return recordOfTarget(Round(double(maximum) - double(position) + 1));
}

int PlayerIndex::eventRecord(qint64 k) const
{
    if (records_ == 0)
        return -1;
    if (k < 0)
        return 0;
    if (k < qint64(events_.size()))
        return events_[size_t(k)];
    return records_ - 1;
}

bool isPlayerEventPoint(const TrackPoint& p)
{
    return p.message == kCodeStop || p.message == kCodeParking || (p.message == kCodePosition && p.named != 0);
}

}  // namespace corvane
