/*
 * Runs the odometer's queries as jobs on the worker and returns their results as signals. Each
 * public call takes the next ticket and posts a job that holds its arguments by value, so the
 * caller's own may go away meanwhile. Both recalculations share post(), where an optional object
 * decides whether the result is also saved.
 */
#include "analysis/odometer_store.h"

namespace corvane {

OdometerStore::OdometerStore(QObject* parent) : QObject(parent) {}

OdometerStore::~OdometerStore() = default;

quint64 OdometerStore::readEnds(const ConnectionParams& params, DataSource source, qint32 idObj)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, source, idObj](DbWorkerLink& link) {
        PositionEnds ends;
        QString error = link.openError;
        // An open failure already sits in `error`, so the link is told only about a query that
        // failed.
        if (link.isOpen() && !positionEnds(link.db, source, idObj, ends, &error))
            link.noteError(link.db.lastError());
        DbWorker::handBack(this, [this, ticket, ends, error] { emit endsRead(ticket, ends, error); });
    });
    return ticket;
}

quint64 OdometerStore::recalculate(const ConnectionParams& params, const MileageQuery& query)
{
    return post(params, query, std::nullopt);
}

quint64 OdometerStore::recalculateAndSave(const ConnectionParams& params, const MileageQuery& query, const obj& o)
{
    return post(params, query, o);
}

quint64 OdometerStore::post(const ConnectionParams& params, const MileageQuery& query, std::optional<obj> toSave)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, query, toSave](DbWorkerLink& link) {
        MileageOutcome out;
        out.error = link.openError;
        if (link.isOpen()) {
            out.computed = calc_probeg(link.db, query, out.result, &out.error);
            if (out.computed && toSave) {
                // The save works on a copy, so the captured object stays as it was.
                obj changed = *toSave;
                applyRecalculation(changed, out.result);
                out.saved = save_probeg(link.db, changed);
            }
            if (!out.computed || (toSave && !out.saved.ok))
                link.noteError(link.db.lastError());
        }
        // The request, not its result, picks the signal: a failed save still answers with
        // recalculatedAndSaved.
        const bool saving = toSave.has_value();
        DbWorker::handBack(this, [this, ticket, out, saving] {
            if (saving)
                emit recalculatedAndSaved(ticket, out);
            else
                emit recalculated(ticket, out.result, out.error);
        });
    });
    return ticket;
}

}  // namespace corvane
