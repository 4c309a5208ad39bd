/*
 * Runs calculation, correction and saving as one worker job per request, then emits the outcome
 * with the request's ticket.
 */
#include "analysis/mileage_store.h"

namespace corvane {

MileageStore::MileageStore(QObject* parent) : QObject(parent) {}

MileageStore::~MileageStore() = default;

quint64 MileageStore::recalculate(const ConnectionParams& params, const MileageQuery& query, const obj& o)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, query, o](DbWorkerLink& link) {
        MileageOutcome out;
        out.error = link.openError;
        if (link.isOpen()) {
            out.computed = calc_probeg(link.db, query, out.result, &out.error);
            if (out.computed) {
                // This copy ends with the job. The outcome carries only the counted result and the
                // save result, so the asker must update its own object.
                obj changed = o;
                applyRecalculation(changed, out.result);
                out.saved = save_probeg(link.db, changed);
            }
            // Either failing step reports the connection's last error to the link.
            if (!out.computed || !out.saved.ok)
                link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, out] { emit recalculated(ticket, out); });
    });
    return ticket;
}

}  // namespace corvane
