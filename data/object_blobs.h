#pragma once
// The two small text blobs of a gps_objects row besides the options text:
// `drivers` (one driver a line, the name followed by "{1}" when selected or
// "{0}" when not) and `status` (the object's last state in 21 lines, so
// that the next start shows it without scanning the messages). Both are
// cp1251 with CR LF; the readers also take LF and a missing last line end.
#include "data/objects.h"

#include <QByteArray>
#include <QVector>

namespace corvane {

// A line without a marker is a selected driver named by the whole line.
QVector<driv> readDriversBlob(const QByteArray& bytes);
// Names have CR and LF replaced by a blank.
QByteArray writeDriversBlob(const QVector<driv>& drivers);

// The 21 lines of `o`'s last state: fuel time, both fuel levels, id_obj,
// the last position (control point, real-place flag, distance, date, time,
// latitude, longitude, height, speed, row id, satellites, online, message
// code, ignition), event state, course, navigation system.
QByteArray writeStatusBlob(const all_obj& o);

// Reads lines 1 to 18 (19 to 21 when present; missing ones give 0) into
// the last-state fields of `o`. False, with `o` unchanged, when a line is
// missing or does not parse; *error says which.
bool readStatusBlob(const QByteArray& bytes, all_obj& o, QString* error = nullptr);

}  // namespace corvane
