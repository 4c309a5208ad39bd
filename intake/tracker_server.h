#pragma once
// The tracker TCP server (data-source mode 3). One worker thread owns the
// listening socket, every device connection and the objects directory's
// database connection; it is driven by socket events and timers only. Each
// connection keeps a receive buffer (TrackerFramer): a packet whose CRC,
// keyed by the device password, and group id check out is handed to the
// store (TrackerStore: three threads with a connection each that decode the
// packets, many packets sharing one INSERT under load, each record stored
// once even after a failure), and only when its rows are stored is the
// device answered (by the store thread, through the connection's reply
// line, or by this thread). A packet whose rows cannot be stored gets no answer (the
// device sends it again); a bad packet closes the connection without an
// answer.
//
// Lives on the main thread; its signals arrive there queued.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "data/connection.h"
#include "intake/pending_row.h"
#include "intake/tracker_sessions.h"

class QThread;

namespace corvane {

class TrackerObjectRegistry;
class TrackerWorker;

struct TrackerServerConfig {
    quint16 port = 5051;  // `trackerTcpPort`; 0: any free port (tests)
    QHostAddress address = QHostAddress::Any;
    QString devicePassword;  // the `devicePassword` setting as it stands
    qint32 groupId = 1;      // `trackerGroupId`
    double tzOffset = 0;
    ConnectionParams database;
    // The local wall clock as a day count; empty: the workstation's.
    std::function<double()> now;
    // How long a buffer that holds no whole packet waits for more bytes
    // before it is judged.
    int settleMs = 1500;
    qsizetype maxBuffer = 4096;
    int sessionTickMs = 1000;
    int sessionTimeoutSeconds = 60;
    // Tests: run on the server's thread as its stop with a bound begins,
    // standing for whatever keeps the thread from answering (empty: none).
    std::function<void()> holdStop;
    // A connection that has not sent a valid packet yet is closed after
    // this time rather than the idle time-out. A device sends its first
    // packet as soon as it is connected; the longest packet (4 kB) takes
    // about 4 s on a poor GPRS link (about 1 kB/s), and a lost segment is
    // sent again after 1, 2, 4 and 8 s (15 s for four losses): 20 s covers
    // both, and a flood of connections that never send a valid packet
    // holds each for a third of the idle time-out only.
    int unprovenTimeoutSeconds = 20;
    // At most this many connections from one address may be waiting for
    // their first valid packet; more are closed at once (the device
    // connects again). Hundreds of devices behind one carrier NAT address
    // connect together after a restart of the server or of the network,
    // and the server may take all of them before it reads a byte of any;
    // a flood from one address then holds this many open files at most.
    int maxUnprovenPerAddress = 256;
    // Open files kept free for the rest of the program (database
    // connections, files, the other windows' sockets): device connections
    // take at most the open-files limit less these and less what is open at
    // start. At that bound the connection that has waited longest for its
    // first valid packet is closed for a new one; when every connection
    // has proved itself, the new one is closed.
    int fdReserve = 128;
    int idleShownAfterSeconds = 5;
    // How long an ended session stays in the table, and how many at most.
    int endedKeptSeconds = TrackerSessions::kEndedKeptSeconds;
    int maxEndedKept = TrackerSessions::kMaxEndedKept;
    // Rejected connections and refused stores are told once, then counted
    // and told in one line per this period.
    int repeatReportMs = 60000;
    // A device whose packets do not check out with the password is told in
    // the log at most once in this while.
    qint64 refusedDeviceToldEveryMs = 5 * 60 * 1000;
    // At most this many such devices are named in one repeatReportMs; the
    // refused connections of the others are counted and told at its end.
    int refusedDevicesToldPerReport = 20;
    // The objects' newest stored rows go to the main thread at most once
    // in this while (newestRowsStored).
    int newestRowsEveryMs = 200;
    // Session steps after which the devices known to be in the directory
    // are asked about again, so a device whose object was deleted meanwhile
    // is added anew with its next rows.
    int objectsRecheckTicks = 30;
    // The objects directory; empty: the table gps_objects itself.
    std::shared_ptr<TrackerObjectRegistry> registry;
};

// `tcpBusy`: held while a packet is stored; the selection loader takes it
// too, the status board skips its refresh while it is held.
class TrackerBusyFlag {
public:
    bool tryTake()
    {
        bool expected = false;
        return m_held.compare_exchange_strong(expected, true);
    }
    void release() { m_held.store(false); }
    bool isHeld() const { return m_held.load(); }

private:
    std::atomic<bool> m_held{false};
};

class TrackerServer : public QObject {
    Q_OBJECT
public:
    explicit TrackerServer(QObject* parent = nullptr);
    ~TrackerServer() override;

    // Starts the worker thread, opens its database connection and listens.
    // Returns when the server listens or has failed (*error says why).
    bool start(const TrackerServerConfig& config, QString* error = nullptr);
    // The bounds of stopBounded(), one after the other: the thread begins
    // its stop within kStopStartMs (it serves its events in bounded steps);
    // else its database link is cut (a statement it waits on ends) and it
    // gets kStopCutMs more. A stop that has begun ends within kStopEndMs
    // (the store's bounds and the sockets' close), the thread within
    // kThreadEndMs after it. A thread that has not by then is let go, and
    // the store is stopped without it (within kStopEndMs).
    static constexpr int kStopStartMs = 500;
    static constexpr int kStopCutMs = 500;
    static constexpr int kStopEndMs = 3000;
    static constexpr int kThreadEndMs = 500;

    // Closes every session and the listener, then ends the thread.
    void stop();
    // The program's end: the same, the rows store stopped within its
    // bounds (TrackerStore::stopBounded): what it has not stored by then is
    // given up and the devices are left unanswered (they send it again).
    // The number of packets not stored. The server's thread is waited for
    // within the bounds above, the events running meanwhile; one that does
    // not end by then is let go: it no longer reaches this object and ends
    // on its own.
    qsizetype stopBounded();
    bool isActive() const { return m_active; }
    // The port listened on (the chosen one when the config asked for 0).
    quint16 port() const { return m_port; }

    // The incoming-messages window takes entries (`btMessGPS` down or
    // `forceMessageLog`): stored rows are then handed over by rowsStored.
    void setMessageLog(bool on) { m_state->messageLog.store(on); }
    TrackerBusyFlag& busyFlag() { return m_state->busy; }
    // The `devicePassword` and `trackerGroupId` settings as they stand now:
    // the next packets are checked with them (nothing happens when they are
    // the ones in use).
    void setCredentials(const QString& devicePassword, qint32 groupId);
    // The objects directory changed: objects are looked up again.
    void objectsChanged();

    // Packets stored since start (for the status line and the benchmark).
    qint64 storedPackets() const { return m_state->storedPackets.load(); }
    qint64 storedRows() const { return m_state->storedRows.load(); }
    // INSERT statements run (several packets share one under load).
    qint64 storedBatches() const { return m_state->storedBatches.load(); }
    // Entries of the session table, and those of them that ended, as last
    // reported (one entry per open connection and a limited number of
    // ended ones).
    int sessionCount() const { return m_state->sessionCount.load(); }
    int endedSessionCount() const { return m_state->endedSessionCount.load(); }

signals:
    // Rows just stored (only while the message log is on).
    void rowsStored(const corvane::PendingRows& rows);
    // Of the rows stored since the last time, each device's newest position
    // and newest fuel level (whether the message log is on or not), at most
    // once per newestRowsEveryMs.
    void newestRowsStored(const corvane::PendingRows& rows);
    // What changed in the session table (new, changed, removed rows), soon
    // after a connection comes or goes and every second.
    void sessionsChanged(const corvane::TrackerSessionChanges& changes);
    // A new object was added to the directory (reload the objects).
    void objectCreated(int idObj);
    // A device connection ended (delete the points stamped in the future).
    void connectionEnded();
    // A line for the status log.
    void statusLine(const QString& line);
    // Storing failed after working (told once until it works again; the
    // repeats are counted in status lines).
    void storeFailed(const QString& text);
    // Storing works again after a failure.
    void storeRecovered(const QString& text);

public:
    // What the server's threads share with this object; a thread let go
    // keeps it, so it never reaches a freed one.
    struct State {
        TrackerBusyFlag busy;
        std::atomic<bool> messageLog{false};
        std::atomic<qint64> storedPackets{0};
        std::atomic<qint64> storedRows{0};
        std::atomic<qint64> storedBatches{0};
        std::atomic<int> sessionCount{0};
        std::atomic<int> endedSessionCount{0};
    };
    // One run of the server's thread: its only way to this object (defined
    // with the server).
    struct Link;

private:
    qsizetype stopOnce(bool bounded);
    // The bounded stop of the thread's work; false when it did not end
    // within the bounds (*unstored then comes from the store's own stop).
    bool stopWorkerBounded(qsizetype* unstored);
    QThread* m_thread = nullptr;
    TrackerWorker* m_worker = nullptr;
    bool m_active = false;
    bool m_stopping = false;
    quint16 m_port = 0;
    QString m_devicePassword;  // the credentials in use (main thread)
    qint32 m_groupId = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::shared_ptr<Link> m_link;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PendingRows)
