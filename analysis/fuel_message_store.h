#pragma once
// The level-sensor messages of one object for a period
// (readFuelSensorMessages), read on a worker with a connection of its own.
// A read carries a ticket that its answer repeats, so the asker can tell a
// stale answer from the one it waits for. Reads run in the order they were
// asked; the answer comes queued to the thread of this object. A read whose
// statement fails, or whose connection does not open, answers no rows and
// the error. The destructor drops the reads not yet started and waits for
// the one running.
#include "analysis/fuel_messages.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

#include <vector>

namespace corvane {

class FuelMessageStore : public QObject {
    Q_OBJECT
public:
    explicit FuelMessageStore(QObject* parent = nullptr);
    ~FuelMessageStore() override;

    // The messages between the stored moments b1 and b2, as
    // readFuelSensorMessages gives them. Answer: messagesRead.
    quint64 read(const ConnectionParams& params, DataSource source, qint32 idObj, double b1, double b2,
                 double tzOffset);

signals:
    void messagesRead(quint64 ticket, const std::vector<rcc>& rows, const QString& error);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("fuel_messages")};
};

}  // namespace corvane
