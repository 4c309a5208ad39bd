// The load of the tracker-server benchmarks: devices that each send their
// packets over one connection, waiting for the answer to a packet before the
// next, all at once; and the baseline the server is measured against (the
// same rows through bare 500-row INSERTs on the same database).
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "intake/pending_row.h"

namespace corvane {

struct TrackerLoad {
    int peers = 0;
    int packets = 0;    // a device
    int perPacket = 0;  // records a packet
    // The packets of every device, in order.
    std::vector<std::vector<QByteArray>> wire;
    // Every row the packets carry.
    PendingRows rows;
};

// `packets` packets of `perPacket` position records from each of `peers`
// devices numbered from `firstDevice`, stamped in the last seconds.
TrackerLoad make_tracker_load(int peers, int packets, int perPacket, int firstDevice);

// Every device of the load connects to the port on this machine and sends
// its packets; returns when all are answered or gave up, with the number of
// devices that did not get every answer. *seconds: from the moment every
// device is connected to the last answer.
int drive_tracker_load(const TrackerLoad& load, quint16 port, double* seconds);

// Rows a second of the load's rows stored by 500-row INSERT statements;
// the table is emptied afterwards. Negative with *error.
double baseline_rows_per_second(QSqlDatabase& db, const TrackerLoad& load, QString* error);

// For comparison only: rows a second of the load's rows stored by INSERT
// statements of `perStatement` rows taken in the order the devices send
// them (each device's first packet, then each one's second, ...), as the
// tracker server gets them, rather than device by device as the baseline
// has them. The table is emptied afterwards. Negative with *error.
double arrival_order_rows_per_second(QSqlDatabase& db, const TrackerLoad& load, int perStatement, QString* error);

// The baseline sampled around a run: once before it and twice after, on the
// same server. A single sample of it varies between about 20k and 35k rows
// a second on the shared test machine, from one run to the next and within
// one, so the ratio is taken against the median of the three.
struct BaselineSamples {
    QList<double> rates;  // rows a second, in the order taken
    double median() const;
    QString text() const;  // "a / b / c rows/s"
};
// One more sample into `samples`; false with *error.
bool sample_baseline(QSqlDatabase& db, const TrackerLoad& load, BaselineSamples& samples, QString* error);

// Rows in gps_coords, -1 on error.
qint64 count_stored_rows(QSqlDatabase& db);
void empty_stored_rows(QSqlDatabase& db);

}  // namespace corvane
