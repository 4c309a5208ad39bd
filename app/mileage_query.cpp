/*
 * Gathers what the odometer calculation needs for one object, namely data source, time settings
 * and speed filter, into a MileageQuery. ProgramScratchDistance builds such a query from the live
 * settings and directory at each call, while its detached form carries queries built in advance,
 * so a worker does not read the live objects.
 */
#include "app/mileage_query.h"

#include "data/objects.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/local_time.h"

#include <QHash>

#include <cmath>

namespace corvane {

MileageQuery mileageQueryFor(const App& app, const obj& o)
{
    const Settings& s = app.settings;
    // The clock is read once, so the stored-time now and the start of today agree even when
    // midnight passes during the call. With a day count of 45000.75, todayStart is 45000.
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

namespace {

// The calculation with queries fixed beforehand; an object without one
// gets the query of an object unknown to the directory.
class FixedScratchDistance final : public ScratchDistance {
public:
    FixedScratchDistance(QHash<qint32, MileageQuery> queries, MileageQuery unknown)
        : queries_(std::move(queries)), unknown_(std::move(unknown))
    {
    }
    bool scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject, double* km,
                   QString* error) override
    {
        // The fallback query was built for id 0, so the requested id is written in afterwards: an
        // unlisted object 7 is calculated with the default settings but as object 7.
        MileageQuery m = queries_.value(idObj, unknown_);
        m.idObj = idObj;
        return scratchDistance(db, m, table, idObj, perObject, km, error);
    }

private:
    QHash<qint32, MileageQuery> queries_;
    MileageQuery unknown_;
};

}  // namespace

MileageQuery ProgramScratchDistance::queryFor(qint32 idObj) const
{
    obj o;
    // An object missing from the directory keeps the defaults of a fresh obj. The id is set after
    // the copy, so it holds in both cases.
    const int at = objects_.ind_from_id_obj(idObj);
    if (objects_.valid(at))
        o = objects_.allObjects[size_t(at)].obj;
    o.id_obj = idObj;
    return mileageQueryFor(app_, o);
}

bool ProgramScratchDistance::scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject,
                                       double* km, QString* error)
{
    return scratchDistance(db, queryFor(idObj), table, idObj, perObject, km, error);
}

std::unique_ptr<ScratchDistance> ProgramScratchDistance::detached(const QVector<qint32>& ids) const
{
    QHash<qint32, MileageQuery> queries;
    // A repeated id just replaces its own entry. Objects left out of the list later get the query
    // made for id 0.
    for (qint32 id : ids)
        queries.insert(id, queryFor(id));
    return std::make_unique<FixedScratchDistance>(std::move(queries), queryFor(0));
}

}  // namespace corvane
