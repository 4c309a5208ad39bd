/*
 * Numbers each request on the calling thread, runs its query as a worker job, and emits the rows
 * and error under the same number through handBack.
 */
#include "analysis/fuel_message_store.h"

namespace corvane {

FuelMessageStore::FuelMessageStore(QObject* parent) : QObject(parent) {}

FuelMessageStore::~FuelMessageStore() = default;

quint64 FuelMessageStore::read(const ConnectionParams& params, DataSource source, qint32 idObj, double b1,
                               double b2, double tzOffset)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, source, idObj, b1, b2, tzOffset](DbWorkerLink& link) {
        std::vector<rcc> rows;
        QString error = link.openError;
        if (link.isOpen()) {
            rows = readFuelSensorMessages(link.db, source, idObj, b1, b2, tzOffset, &error);
            link.noteError(link.db.lastError());
        }
        // The rows are locals of the job, so they move into the answer, which may run after the
        // job ends.
        DbWorker::handBack(this, [this, ticket, rows = std::move(rows), error] {
            emit messagesRead(ticket, rows, error);
        });
    });
    return ticket;
}

}  // namespace corvane
