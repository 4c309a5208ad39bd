#pragma once
// The live state of an object from a message stored for it: a position
// (message 255) becomes its last position, a fuel-level message (4, 6) its
// fuel now, each only when it is newer than what the object holds. The
// board and the objects window read that state, so an object that sends
// shows its last message there as soon as the message is stored.
#include <QHash>
#include <QString>

#include "intake/pending_row.h"

namespace corvane {

class IntakeObjects;

// `moment`: the message's stored time as a day count.
void apply_stored_row(IntakeObjects& objects, const pending_row& r, double moment);

// Each object's newest position and newest fuel level of the rows added
// since the last take(): at most two rows per object however many come, so
// a holder that hands them on now and then (the tracker server, a few times
// a second) hands on a bounded list whatever the load.
class NewestRows {
public:
    // Rows of other kinds, or whose texts are not a moment, are left out;
    // of rows of one moment, the later one is kept.
    void add(const PendingRows& rows);
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The rows kept, in the order their object and kind were first met;
    // the holder is empty again.
    PendingRows take();

private:
    PendingRows m_rows;
    QVector<double> m_moments;
    QHash<QString, qsizetype> m_at;  // object and kind -> place in m_rows
};

// Of `rows`, each object's newest position and newest fuel level, in the
// order they were first met; of rows of one moment, the later one.
PendingRows newest_rows(const PendingRows& rows);

// The stored time of a row ("yyyy-mm-dd" and "hh:mm:ss", or the date-time
// form of the time field); false when its texts are not a moment.
bool stored_moment(const pending_row& r, double* moment);

}  // namespace corvane
