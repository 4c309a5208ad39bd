#pragma once
// refresh_bads / refr_bads: deletes the messages stamped in the future, that
// is more than ten minutes after the current time in stored time (UTC, as the
// devices stamp them). The deletion runs on the cleaner's worker, whose one
// connection stays open from one deletion to the next (the tracker server
// asks for one whenever devices disconnect, which a fleet does all day); at
// most one runs, and one request waits behind it (a newer request replaces
// the waiting one). The main thread never waits for it.
#include "data/connection.h"
#include "data/db_worker.h"
#include "shell/data_source.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace corvane {

struct BadTimeRequest {
    QVector<qint32> objectIds;  // id_obj of every tracked object, in order
    DataSource dataSource = kDefaultDataSource;
    ConnectionParams params;
};

struct BadTimeOutcome {
    bool connected = false;
    qint64 rowsDeleted = 0;
    QStringList errors;  // one line per failed statement
};

class BadTimeCleaner : public QObject {
    Q_OBJECT
public:
    // Messages up to this many seconds after the current time stay.
    static constexpr int kToleranceSeconds = 600;

    // `connections` gives the worker's connection parameters when a request
    // is made; it outlives the cleaner.
    explicit BadTimeCleaner(DataConnections& connections, QObject* parent = nullptr);
    // Drops a waiting request and waits for a running deletion to end.
    ~BadTimeCleaner() override;

    // Starts the deletion for these objects, or queues it behind the running one.
    void refresh_bads(const QVector<qint32>& objectIds, DataSource dataSource);

    bool isRunning() const { return m_running; }
    bool hasPending() const { return m_pending.has_value(); }

    // At the program's end: lets events run until no deletion runs (a
    // waiting request runs too) or `timeoutMs` has passed. It gives up at
    // once, like every nested wait, once the waits are told to give up.
    // The close has begun: from now on finishBeforeExit also counts a
    // deletion that ended with an error before it was called (cut by the
    // close's own bound while earlier steps of the close still ran).
    void closeBegins();
    // True when nothing runs any more and every deletion that ended during
    // the wait, or since closeBegins, completed.
    bool finishBeforeExit(int timeoutMs);

    // The body of one deletion, on any thread with its own connection. The
    // current time is the server's UTC_TIMESTAMP(); every message whose
    // stored time lies more than kToleranceSeconds after it is deleted.
    static BadTimeOutcome deleteFutureMessages(QSqlDatabase& db, const BadTimeRequest& request);
    // The same with the current stored time given.
    static BadTimeOutcome deleteFutureMessages(QSqlDatabase& db, const BadTimeRequest& request,
                                               const QDateTime& nowUtc);

signals:
    // One deletion has ended (queued to the thread of this object).
    void finished(const corvane::BadTimeOutcome& outcome);

private:
    void start(BadTimeRequest request);
    void onFinished(const BadTimeOutcome& outcome);

    DataConnections& m_connections;
    bool m_running = false;
    int m_failedRuns = 0;  // deletions that ended with an error
    std::optional<int> m_failedBeforeClose;  // m_failedRuns when the close began
    std::optional<BadTimeRequest> m_pending;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker m_worker{QStringLiteral("refr_bads")};
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::BadTimeOutcome)
