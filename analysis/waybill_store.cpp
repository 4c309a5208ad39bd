/*
 * Runs each read as a job on the worker's connection and hands the values back to this object as a
 * signal. The ticket is counted up before the job is posted and copied into it with the request.
 */
#include "analysis/waybill_store.h"

namespace corvane {

WaybillStore::WaybillStore(QObject* parent) : QObject(parent) {}

WaybillStore::~WaybillStore() = default;

quint64 WaybillStore::read(const ConnectionParams& params, const WaybillRequest& request)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, request](DbWorkerLink& link) {
        WaybillValues values;
        if (link.isOpen()) {
            values = waybillValues(link.db, request);
            link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, values = std::move(values), error = link.openError] {
            emit valuesRead(ticket, values, error);
        });
    });
    return ticket;
}

}  // namespace corvane
