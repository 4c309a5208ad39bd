#pragma once
// The session table of the tracker server (`tcpSessions`) and the texts of
// its grid: one entry per connection with its age, its idle time and its
// device, stepped once a second; connections idle for longer than the
// time-out are closed.
//
// An ended session keeps saying how it ended ("Сессия завершена...",
// "Время сессии истекло!") for a while and then leaves the table, also
// while other devices stay connected; at most a fixed number of ended
// sessions is kept, the oldest going first. What changed is collected as a
// list of row changes for the grid (takeChanges), so the grid is never sent
// the whole table.
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

struct TrackerSessionRow {
    QString object;   // column 0: device number or "Неизвестно"
    QString session;  // column 1: age, idle time or end state
    bool operator==(const TrackerSessionRow&) const = default;
};

using TrackerSessionRows = QVector<TrackerSessionRow>;

// One change of the table, at a row position that is valid when the
// changes before it in the list have been applied.
struct TrackerSessionChange {
    enum class Kind { Added, Changed, Removed, Cleared };
    Kind kind = Kind::Changed;
    int row = 0;
    TrackerSessionRow texts;  // Added, Changed
};

using TrackerSessionChanges = QVector<TrackerSessionChange>;

// Applies changes to the rows of a table (an empty table has no row here;
// the grid shows it as one empty row).
void apply_session_changes(TrackerSessionRows& rows, const TrackerSessionChanges& changes);

class TrackerSessions {
public:
    using Connection = quint64;

    static constexpr int kEndedKeptSeconds = 60;
    static constexpr int kMaxEndedKept = 100;

    explicit TrackerSessions(int timeoutSeconds = 60, int idleShownAfter = 5,
                             int endedKeptSeconds = kEndedKeptSeconds, int maxEndedKept = kMaxEndedKept);

    // `tcp_gpsConnect`: a new active entry at the end; the timer runs.
    void add(Connection c);
    // An accepted packet: device number and the seconds at the last packet.
    void packetAccepted(Connection c, int device);
    // A failed check or the server stopping: the entry is no longer active.
    void deactivate(Connection c);
    // Closed for a time-out of the server's own (a connection that sent no
    // valid packet in its while): its row reads that the session expired.
    void expire(Connection c);
    // `tcp_gpsDisconnect`: inactive, its row reads that the session ended;
    // a session closed for its time-out keeps reading that it expired.
    void ended(Connection c);

    struct Step {
        QVector<Connection> timedOut;  // close these connections
        bool timerStopped = false;     // no active entry: the table was emptied
    };
    // `tmSessionsTimer`: one step of the table.
    Step step();

    bool timerRunning() const { return m_timerRunning; }
    int size() const { return int(m_entries.size()); }
    // Entries no longer active (at most the limit of ended ones).
    int endedCount() const { return m_endedCount; }
    bool isActive(Connection c) const;
    // The grid's data rows (row 1..n); an empty table shows one empty row.
    TrackerSessionRows rows() const;
    // The changes since the last call.
    TrackerSessionChanges takeChanges();

private:
    struct Entry {
        Connection connection = 0;
        int device = 0;
        int seconds = 0;
        int secondsAtLastPacket = 0;
        int secondsEnded = 0;  // steps since the entry became inactive
        bool active = true;
        bool expired = false;  // closed by the time-out
        TrackerSessionRow row;
    };
    QString deviceText(const Entry& e, int unknownRestr) const;
    int indexOf(Connection c) const;
    void setTexts(int index, const TrackerSessionRow& texts);
    void remove(int index);
    // Drops the oldest ended entries beyond the number kept.
    void trimEnded();

    QVector<Entry> m_entries;
    TrackerSessionChanges m_changes;
    int m_timeout;
    int m_idleShownAfter;
    int m_endedKept;
    int m_maxEnded;
    int m_endedCount = 0;
    bool m_timerRunning = false;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::TrackerSessionRows)
Q_DECLARE_METATYPE(corvane::TrackerSessionChanges)
