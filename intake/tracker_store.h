#pragma once
// The tracker server's rows store on threads of its own, so that the
// server's thread goes on reading and checking packets while an INSERT
// runs. Four threads, each with its own connection, take every packet
// waiting whenever one is free, decode them and store them together (one
// INSERT, TrackerRowStore): under load many devices share a statement, and
// while one statement runs the next is on its way and the thread of the one
// before answers its devices. A device's packets are stored and come back
// in the order they came (a connection's packets are never in two threads'
// hands at once). The busy flag is held while any batch is stored. A stored
// packet is answered at once through its connection's reply line, when it
// has one; each packet then comes back, stored or not, on the thread of the
// context given at start, which writes what the line did not.
//
// Its stop with a bound (the program's end) never waits longer, whatever
// the database does (a table another workstation holds, a server that
// hangs): the threads are told to stop and given kStopGraceMs to store
// what waits; then no thread opens a connection any more, the statements
// still running are killed from a connection of their own (its every wait
// bounded by kStopKillSeconds) and the threads get kStopCutMs more. A
// thread still running after that is let go: it no longer reaches the
// store's owner and ends on its own. The packets given up are counted.
#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "intake/reply_line.h"
#include "intake/tracker_row_store.h"

class QThread;

namespace corvane {

class TrackerBusyFlag;

class TrackerStore {
public:
    // The bounds of stop() with a bound (see above): at most about
    // kStopGraceMs + kStopKillSeconds + kStopCutMs.
    static constexpr int kStopGraceMs = 500;
    static constexpr int kStopKillSeconds = 1;
    static constexpr int kStopCutMs = 500;

    // What the server needs to answer a packet.
    struct Tag {
        quint64 connection = 0;
        int device = 0;
        quint16 packetNo = 0;
        QByteArray resendKey;  // the packet's key for resent copies
        bool reply = true;     // false: the device had its answer before
        QByteArray answer;     // the answer once it is stored
        std::shared_ptr<ReplyLine> line;  // null: the server answers
    };
    struct Item {
        Tag tag;
        TrackerRowStore::Packet packet;
        // How much of the answer the store wrote through the line; the
        // server writes the rest.
        qsizetype answerSent = 0;
        // Rows the packet held. The rows themselves come back only while
        // the store is asked to keep them (for the messages window): else
        // the store thread that made them frees them too.
        qsizetype rowCount = 0;
        // Of a stored packet, its newest position and its newest fuel
        // level (two rows at most), kept always: the objects' last state
        // follows them.
        PendingRows newest;
        // The packet as it came: the store thread decodes it into
        // packet.rows, so that the server's thread only checks packets.
        struct Wire {
            QByteArray bytes;
            double receivedAt = 0;  // local time
            double tzOffset = 0;
            int skipRecords = 0;  // records answered before with a first part
        } wire;
    };
    using Items = QVector<Item>;
    // Run on the context's thread with each stored batch (or not stored,
    // packet by packet) and the number of INSERT statements that stored rows.
    using Done = std::function<void(Items items, qint64 inserts)>;

    // keepRows: whether stored packets come back with their rows, read
    // as each batch is stored.
    TrackerStore(ConnectionParams params, TrackerBusyFlag& busy, const std::atomic<bool>& keepRows);
    ~TrackerStore();
    TrackerStore(const TrackerStore&) = delete;
    TrackerStore& operator=(const TrackerStore&) = delete;

    // Starts the thread and opens its connection; returns when it is open
    // or has failed. `context` must outlive the store.
    bool start(QObject* context, Done done, QString* error);
    // Packets to store; those handed over together go into one batch.
    void add(Items items);
    // Stores what waits, then closes the connection and ends the thread.
    // The last batches' `done` calls are then posted to the context.
    void stop();
    // The program's end: stops within the bounds above. The number of
    // packets not stored since the stop began: given up, or handed back
    // unstored (0 when everything that waited was stored). The stops may be
    // called from any thread: a second call waits for the one under way and
    // gives the same number.
    qsizetype stopBounded();

    // What the store threads share (defined with the store); a thread that
    // was let go keeps it.
    struct Shared;

private:
    static constexpr int kConnections = 4;
    static void run(const std::shared_ptr<Shared>& shared);
    // Kills the statements of the threads still storing, from a connection
    // of its own whose every wait is bounded.
    void killStatements();

    ConnectionParams m_params;
    TrackerBusyFlag& m_busy;
    const std::atomic<bool>& m_keepRows;
    // Held by a stop under way.
    std::mutex m_stopMutex;
    QVector<QThread*> m_threads;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_boundedUnstored = 0;  // what the bounded stop gave
};

}  // namespace corvane
