#include "app/mileage_query.h"

#include "data/objects.h"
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

bool ProgramScratchDistance::scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject,
                                       double* km, QString* error)
{
    obj o;
    const int at = objects_.ind_from_id_obj(idObj);
    if (objects_.valid(at))
        o = objects_.allObjects[size_t(at)].obj;
    o.id_obj = idObj;
    return scratchDistance(db, mileageQueryFor(app_, o), table, idObj, perObject, km, error);
}

}  // namespace corvane
