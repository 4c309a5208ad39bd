#pragma once
// The workstation's local wall clock as a day count, for a path that reads
// it for every packet. The offset of local time from UTC is looked up at
// the first reading, at the zone's next change of offset and at least once
// a minute (the machine's zone may be changed meanwhile); in between, a
// reading is the system's UTC clock plus that offset, with no look at the
// zone's files. A reading equals local_now_days() at the same moment.
#include <QtGlobal>

namespace corvane {

class LocalDayClock {
public:
    double now();
    // The reading at a UTC moment in milliseconds since 1970 (for tests).
    double at(qint64 utcMs);

private:
    void lookUp(qint64 utcMs);

    bool m_known = false;
    qint64 m_from = 0;   // the offset holds from here (UTC ms)...
    qint64 m_until = 0;  // ...to just before here
    qint64 m_offsetMs = 0;
};

}  // namespace corvane
