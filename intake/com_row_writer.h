#pragma once
// The rows of the serial-port sources (the polled device and the NMEA
// receiver), stored on a worker with a connection of its own. On the main
// thread a table another workstation holds froze the program for the lock
// bound on every line and then dropped the receiver's message; here a row
// waits for the table on the worker while the program goes on, and rows
// asked meanwhile wait behind it in the order they came.
//
// Every row is answered, queued to the thread of this object, with its
// ticket: stored, or not with the database's text. A row whose store
// failed because the link was lost is tried once more on a connection
// opened anew before it is answered as not stored. The destructor drops the
// rows not yet started and waits for the one running (a held table's wait
// is cut); waiting() says how many that would be.
#include "data/connection.h"
#include "data/db_worker.h"
#include "intake/pending_row.h"

#include <QObject>
#include <QString>

namespace corvane {

class ComRowWriter : public QObject {
    Q_OBJECT
public:
    explicit ComRowWriter(QObject* parent = nullptr);
    ~ComRowWriter() override;

    // Stores `row` into gps_coords after the rows asked before it
    // (simAsZero: the last value is 0). Answer: stored.
    quint64 store(const ConnectionParams& params, const pending_row& row, bool simAsZero);

    // Rows asked and not answered yet.
    int waiting() const { return waiting_; }

signals:
    void stored(quint64 ticket, bool ok, const QString& error);

private:
    void post(const ConnectionParams& params, quint64 ticket, const pending_row& row, bool simAsZero, bool again);

    quint64 lastTicket_ = 0;
    int waiting_ = 0;
    DbWorker worker_{QStringLiteral("com_rows")};
};

}  // namespace corvane
