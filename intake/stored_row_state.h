#pragma once
// The live state of an object from a message stored for it: a position
// (message 255) becomes its last position, a fuel-level message (4, 6) its
// fuel now, each only when it is newer than what the object holds. The
// board and the objects window read that state, so an object that sends
// shows its last message there as soon as the message is stored.
#include "intake/pending_row.h"

namespace corvane {

class IntakeObjects;

// `moment`: the message's stored time as a day count.
void apply_stored_row(IntakeObjects& objects, const pending_row& r, double moment);

// Of `rows`, each object's newest position and newest fuel level, in the
// order they were first met; of rows of one moment, the later one.
PendingRows newest_rows(const PendingRows& rows);

// The stored time of a row ("yyyy-mm-dd" and "hh:mm:ss", or the date-time
// form of the time field); false when its texts are not a moment.
bool stored_moment(const pending_row& r, double* moment);

}  // namespace corvane
