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

private:
    static constexpr int kConnections = 4;
    void run();
    // Under the mutex: a waiting packet of a connection none of whose
    // packets is in a store thread's hands.
    bool takeable() const;
    // The batch goes back to the context; its packets leave the thread's hands.
    void giveBack(Items items, qint64 inserts);

    ConnectionParams m_params;
    // Shared by the store threads: records of statements lost with their link.
    std::shared_ptr<StoreDoubts> m_doubts = std::make_shared<StoreDoubts>();
    TrackerBusyFlag& m_busy;
    const std::atomic<bool>& m_keepRows;
    QObject* m_context = nullptr;
    Done m_done;
    QVector<QThread*> m_threads;
    int m_openedCount = 0;
    int m_active = 0;  // threads storing now (the busy flag is held)
    QHash<quint64, int> m_inHand;  // connection -> packets in a thread's hands

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Items m_waiting;
    bool m_stopping = false;
    // Start-up: the connections' outcome.
    bool m_openFailed = false;
    QString m_openError;
};

}  // namespace corvane
