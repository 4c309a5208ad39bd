#pragma once
// The tracker server's rows store on a thread of its own, so that the
// server's thread goes on reading, checking and decoding packets while an
// INSERT runs. Packets are handed over one by one; the store takes every
// packet waiting whenever it is free and stores them together (one INSERT,
// TrackerRowStore), so that under load many devices share a statement and
// the next statement starts as soon as the last one ends. The busy flag is
// held while a batch is stored. Each packet comes back, stored or not, on
// the thread of the context given at start; the server answers a device
// only then.
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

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
    };
    struct Item {
        Tag tag;
        TrackerRowStore::Packet packet;
    };
    using Items = QVector<Item>;
    // Run on the context's thread with each stored batch (or not stored,
    // packet by packet) and the number of INSERT statements that stored rows.
    using Done = std::function<void(Items items, qint64 inserts)>;

    TrackerStore(ConnectionParams params, TrackerBusyFlag& busy);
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
    void run();

    ConnectionParams m_params;
    TrackerBusyFlag& m_busy;
    QObject* m_context = nullptr;
    Done m_done;
    QThread* m_thread = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Items m_waiting;
    bool m_stopping = false;
    // Start-up: the connection's outcome.
    bool m_opened = false;
    bool m_openFailed = false;
    QString m_openError;
};

}  // namespace corvane
