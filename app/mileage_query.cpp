#include "app/mileage_query.h"

#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/local_time.h"

#include <cmath>

namespace corvane {

MileageQuery mileageQueryFor(const App& app, const obj& o)
{
    const Settings& s = app.settings;
    const double now = Now();
    MileageQuery m;
    m.source = s.source();
    m.idObj = o.id_obj;
    m.tzOffset = app.session.tzOffset;
    m.seasonalTime = s.seasonalTime;
    m.filter.filter = refresh_filters(s, o.filter_preset);
    m.filter.gaugeMaxSpeed = int(o.maxspeed);
    m.filter.nowStored = localToStored(now, app.session.tzOffset, s.seasonalTime, now);
    m.filter.todayStart = std::trunc(now);
    return m;
}

}  // namespace corvane
