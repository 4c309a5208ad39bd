/*
 * Looks up an object's position at a given moment on the worker and emits it with the ticket of
 * the request.
 */
#include "analysis/position_lookup.h"

#include "analysis/period_rows.h"

namespace corvane {

PositionLookup::PositionLookup(QObject* parent) : QObject(parent) {}

PositionLookup::~PositionLookup() = default;

quint64 PositionLookup::find(const ConnectionParams& params, DataSource source, qint32 idObj, double stored)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, source, idObj, stored](DbWorkerLink& link) {
        std::optional<PeriodRow> pos;
        if (link.isOpen()) {
            pos = lastPositionBefore(link.db, source, idObj, stored, true);
            // lastPositionBefore() gives none for a failed query and for no row alike, so the last
            // error is passed on in both cases.
            link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, found = pos.has_value(), lon = pos ? pos->lon : 0.0,
                                  lat = pos ? pos->lat : 0.0] { emit answered(ticket, found, lon, lat); });
    });
    return ticket;
}

}  // namespace corvane
