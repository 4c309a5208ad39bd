#pragma once
// The figures of one object's window for the summary report (computeWindow),
// on a worker with a connection of its own, so that the report goes over
// its objects one request at a time while the main thread stays free. A
// request carries a ticket that its answer repeats, so the asker can tell a
// stale answer from the one it waits for. Requests run in the order they
// were made; the answer comes queued to the thread of this object, with the
// error when a statement failed or the connection did not open. The
// destructor drops the requests not yet started and waits for the one
// running.
#include "analysis/window_figures.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

namespace corvane {

class SummaryStore : public QObject {
    Q_OBJECT
public:
    explicit SummaryStore(QObject* parent = nullptr);
    ~SummaryStore() override;

    // Answer: computed.
    quint64 compute(const ConnectionParams& params, const WindowRequest& request);

signals:
    // `ok` false: nothing computed, `error` says why.
    void computed(quint64 ticket, bool ok, const WindowFigures& figures, const QString& error);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("summary")};
};

}  // namespace corvane
