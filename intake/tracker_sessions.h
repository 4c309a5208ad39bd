#pragma once
// The session table of the tracker server (`tcpSessions`) and the texts of
// its grid: one entry per connection with its age, its idle time and its
// device, stepped once a second; connections idle for longer than the
// time-out are closed.
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

struct TrackerSessionRow {
    QString object;   // column 0: device number or "Неизвестно"
    QString session;  // column 1: age, idle time or end state
};

using TrackerSessionRows = QVector<TrackerSessionRow>;

class TrackerSessions {
public:
    using Connection = quint64;

    explicit TrackerSessions(int timeoutSeconds = 60, int idleShownAfter = 5);

    // `tcp_gpsConnect`: a new active entry at the end; the timer runs.
    void add(Connection c);
    // An accepted packet: device number and the seconds at the last packet.
    void packetAccepted(Connection c, int device);
    // A failed check or the server stopping: the entry is no longer active.
    void deactivate(Connection c);
    // `tcp_gpsDisconnect`: inactive, its row reads that the session ended;
    // a session closed for its time-out keeps reading that it expired
    // until the table is emptied.
    void ended(Connection c);

    struct Step {
        QVector<Connection> timedOut;  // close these connections
        bool timerStopped = false;     // no active entry: the table was emptied
    };
    // `tmSessionsTimer`: one step of the table.
    Step step();

    bool timerRunning() const { return m_timerRunning; }
    int size() const { return int(m_entries.size()); }
    bool isActive(Connection c) const;
    // The grid's data rows (row 1..n); an empty table shows one empty row.
    TrackerSessionRows rows() const;

private:
    struct Entry {
        Connection connection = 0;
        int device = 0;
        int seconds = 0;
        int secondsAtLastPacket = 0;
        bool active = true;
        bool expired = false;  // closed by the time-out
        TrackerSessionRow row;
    };
    QString deviceText(const Entry& e, int unknownRestr) const;

    QVector<Entry> m_entries;
    int m_timeout;
    int m_idleShownAfter;
    bool m_timerRunning = false;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::TrackerSessionRows)
