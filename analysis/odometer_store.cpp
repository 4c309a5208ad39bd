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
        if (link.isOpen() && !positionEnds(link.db, source, idObj, ends, &error))
            link.noteError(link.db.lastError());
        DbWorker::handBack(this, [this, ticket, ends, error] { emit endsRead(ticket, ends, error); });
    });
    return ticket;
}

quint64 OdometerStore::recalculate(const ConnectionParams& params, const MileageQuery& query)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, query](DbWorkerLink& link) {
        probeg_result result;
        QString error = link.openError;
        if (link.isOpen() && !calc_probeg(link.db, query, result, &error))
            link.noteError(link.db.lastError());
        DbWorker::handBack(this, [this, ticket, result, error] { emit recalculated(ticket, result, error); });
    });
    return ticket;
}

}  // namespace corvane
