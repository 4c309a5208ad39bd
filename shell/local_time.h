#pragma once
// Stored times (as the devices report them, UTC) and the workstation's local
// times. tzOffset is the workstation's bias in days, UTC minus local standard
// time (-0.125 three hours east of Greenwich), one hour lower when the
// workstation was in summer time at start and seasonalTime is set. The
// daylight correction then adjusts each moment for the summer-time state it
// falls in against the state of now.
#include <QDateTime>
#include <QTimeZone>

namespace corvane {

// Summer time of a year runs from the last Sunday of March 02:00 to the last
// Sunday of October 03:00 (both moments excluded).
double summerTimeStart(int year);
double summerTimeEnd(int year);
bool isSummerTime(double t);

// The correction, in days, that a moment t needs when shown under the
// summer-time state of now: (S(t) - S(now)) / 24, S being 1 in summer time
// and 0 otherwise; always 0 when seasonalTime is off.
double correct_date(double t, bool seasonalTime, double now);
// The same against the current local time.
double correct_date(double t, bool seasonalTime);

// Local time of a stored time: t = stored - tzOffset, then t + correct_date(t).
double storedToLocal(double stored, double tzOffset, bool seasonalTime, double now);
double storedToLocal(double stored, double tzOffset, bool seasonalTime);
// The stored time of a local time: the inverse of storedToLocal. A local
// reading that two stored times give (the hour repeated at the end of summer
// time) maps to the one whose correction is that of the local reading
// itself; one that none gives (the hour skipped at its start) is taken with
// that correction.
double localToStored(double local, double tzOffset, bool seasonalTime, double now);
double localToStored(double local, double tzOffset, bool seasonalTime);

// tzOffset of a zone at a moment: minus its standard offset from UTC, in
// days, less 1/24 when the zone is in daylight time then and seasonalTime is
// set. Moscow (UTC+3) gives -180/1440, Honolulu (UTC-10) +600/1440.
double tzOffsetOf(const QTimeZone& zone, const QDateTime& at, bool seasonalTime);
// tzOffset of the workstation's time zone now.
double systemTzOffset(bool seasonalTime);

}  // namespace corvane
