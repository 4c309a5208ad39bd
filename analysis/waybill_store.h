#pragma once
// The waybill's computed values (waybillValues) for a request, read on a
// worker with a connection of its own. A read carries a ticket that its
// answer repeats, so the asker can tell a stale answer from the one it
// waits for. Reads run in the order they were asked; the answer comes
// queued to the thread of this object. A read whose connection does not
// open answers empty values and the reason. The destructor drops the reads
// not yet started and waits for the one running.
#include "analysis/waybill.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

namespace corvane {

class WaybillStore : public QObject {
    Q_OBJECT
public:
    explicit WaybillStore(QObject* parent = nullptr);
    ~WaybillStore() override;

    // Answer: valuesRead.
    quint64 read(const ConnectionParams& params, const WaybillRequest& request);

signals:
    void valuesRead(quint64 ticket, const WaybillValues& values, const QString& openError);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("waybill")};
};

}  // namespace corvane
