/*
 * Numbers each request and posts it to the worker, whose job computes the figures there and hands
 * them back to be emitted under the same number.
 */
#include "analysis/summary_store.h"

namespace corvane {

SummaryStore::SummaryStore(QObject* parent) : QObject(parent) {}

SummaryStore::~SummaryStore() = default;

quint64 SummaryStore::compute(const ConnectionParams& params, const WindowRequest& request)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, request](DbWorkerLink& link) {
        WindowFigures figures;
        // Starts as the connection's own error, so a failed open is explained without computing.
        QString error = link.openError;
        bool ok = false;
        if (link.isOpen()) {
            ok = computeWindow(link.db, request, figures, &error);
            if (!ok)
                link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, ok, figures, error] { emit computed(ticket, ok, figures, error); });
    });
    return ticket;
}

}  // namespace corvane
