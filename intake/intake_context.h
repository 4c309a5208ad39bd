#pragma once
// What a decoder running on the main thread is given: the clock, the time
// zone, the data-source mode, the objects and the message-window sink.
#include "shell/data_source.h"

#include <functional>

#include "intake/day_time.h"
#include "intake/mess_auto.h"

namespace corvane {

class IntakeObjects;

struct IntakeContext {
    // The local wall clock as a day count (tests fix it).
    std::function<double()> now = local_now_days;
    double tzOffset = 0;  // UTC minus local, days
    DataSource dataSource = kDefaultDataSource;  // per-object tables: no repeat rule
    IntakeObjects* objects = nullptr;
    // The message window takes entries (`btMessGPS` down or `forceMessageLog`).
    bool messLogOn = false;
    // The daylight-saving correction of a local time (days); none: 0.
    std::function<double(double)> correctDate;
    // `addtotable`: the entries for the incoming-messages window are
    // appended here (none: they are dropped).
    mess_auto_array* addtotable = nullptr;

    double correct(double t) const { return correctDate ? correctDate(t) : 0.0; }
};

}  // namespace corvane
