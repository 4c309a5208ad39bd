#pragma once
// How the tracker server stores the rows of its packets: all packets of a
// batch with one INSERT, and when that fails, each record still exactly
// once. The table is MyISAM: a refused multi-row INSERT keeps the rows
// before the refused one, and a connection lost during an INSERT may have
// lost only the answer. So after a failure the store first finds out which
// rows of the batch are in the table (by their own values: object, receive
// time, message date and time, among the rows added since the last known
// id), then stores the rest packet by packet. A packet that cannot be
// stored is taken out again and stays unanswered; the others are answered.
//
// A statement sent just before the link was lost may still run later: a hung
// server executes it when it wakes, after the store gave up on it and the
// device has sent the packet again (with a new receive time). So the records
// of a statement lost with its link stay in doubt: the connection that sent
// it is killed and awaited when the store opens its connection again, and a
// record in doubt is looked up by object, date and time before it is stored.
//
// A device sends a packet again when its answer did not come. While the
// program runs, the server's resend guard knows the packets stored lately;
// after a start, or on a device's new connection, the packet is marked
// checkStored and its records are looked up by their key values before it
// is stored.
//
// Owns its database connection; used from one thread only.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

#include "data/connection.h"
#include "intake/pending_row.h"

namespace corvane {

// What the stores of one server share about statements lost with their
// link: the records in doubt, the lowest id they can lie above, and the
// connections that sent them. While any doubt is open, the stores settle it
// one at a time (kill and await the connections, look the records up,
// store the rest), so no store stores a record that another's lost
// statement is about to put in.
struct StoreDoubts {
    std::mutex settling;  // held for a whole store() while doubts are open
    std::mutex m;         // guards the fields below
    QSet<QString> keys;   // object|date|time
    qint64 floor = 0;
    QSet<qint64> lostConnections;
};

class TrackerRowStore {
public:
    // simAsZero: the tracker server's rows, whose last value is always 0;
    // a download keeps each row's own. prefix: the connection's name.
    explicit TrackerRowStore(ConnectionParams params,
                             std::shared_ptr<StoreDoubts> doubts = std::make_shared<StoreDoubts>(),
                             bool simAsZero = true, QString prefix = QStringLiteral("tracker_store"));
    ~TrackerRowStore();
    TrackerRowStore(const TrackerRowStore&) = delete;
    TrackerRowStore& operator=(const TrackerRowStore&) = delete;

    // Opens the connection in the calling thread.
    bool open(QString* error);
    void close();
    // The connection's id on the server (0: not open).
    qint64 connectionId();
    // The id of the connection as it was opened (0: none yet).
    qint64 openConnectionId() const { return m_connectionId; }
    // While *abandoned holds, no connection is opened (again): the store's
    // owner gave up on it, and a statement killed under it stays undone.
    void setAbandoned(const std::atomic<bool>* abandoned) { m_abandoned = abandoned; }

    struct Packet {
        PendingRows rows;
        bool stored = false;
        QString error;  // why it was not stored
        // The packet may have been stored before without its answer reaching
        // the device (the program was killed, or the link dropped, between
        // the store and the answer): its records already in the table are
        // not stored again.
        bool checkStored = false;
    };
    // Stores every packet's rows; sets each packet's `stored`.
    void store(QVector<Packet>& packets);

    // INSERT statements that stored rows.
    qint64 insertsRun() const { return m_inserts; }

private:
    bool insert(const PendingRows& rows, QString* error);
    bool alive();
    // For each row, the id of the row in the table that holds it, or 0.
    bool findStored(const PendingRows& rows, QVector<qint64>* ids, QString* error);
    bool remove(const QVector<qint64>& ids, QString* error);
    void recover(QVector<Packet>& packets, const PendingRows& all, const QString& firstError);

    ConnectionParams m_params;
    bool m_simAsZero = true;
    QString m_prefix;
    QString m_name;
    QSqlDatabase m_db;
    // No row stored from now on has an id at or below this one.
    qint64 m_floor = 0;
    bool m_floorKnown = false;
    qint64 m_inserts = 0;

    // Records of statements lost with their link: object|date|time.
    void markDoubtful(const PendingRows& rows);
    // Takes the records already in the table out of `packets` (a packet all
    // of whose records are there counts as stored); false when it cannot tell.
    bool settleDoubtful(QVector<Packet>& packets, QString* error);
    // Takes out of the packets marked checkStored the records the table
    // holds already (by object, message date and time, code, height, speed,
    // course and satellites); false when it cannot tell.
    bool dropStored(QVector<Packet>& packets, QString* error);
    void storeChecked(QVector<Packet>& packets);
    bool hasDoubts();
    // These records are in the table now: no longer in doubt.
    void settle(const PendingRows& rows);
    // Ends the connections that lost their link with a statement and waits
    // until the server has let them go.
    void endLostConnections();
    std::shared_ptr<StoreDoubts> m_doubts;
    qint64 m_connectionId = 0;  // of the open connection
    const std::atomic<bool>* m_abandoned = nullptr;
};

}  // namespace corvane
