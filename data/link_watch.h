#pragma once
// Watches the link to the database server from a thread of its own: every
// few seconds it asks the server a trivial question on a connection of its
// own, with short time-outs, and reports when the server stops answering
// (gone, refused, or hung) and when it answers again. The main thread learns
// of both through queued signals and never waits for the server itself to
// find out; it reopens its own connection once the link is back.
#include "data/connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

class QTimer;

namespace corvane {

class LinkProbe;

class LinkWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 5000;
    // The probe's own time-outs when the parameters do not set another
    // (readTimeoutSeconds): a hung server is reported after about this long.
    // Statements on the program's other connections are never cut by it.
    static constexpr int kProbeTimeoutSeconds = kDefaultHangSeconds;

    explicit LinkWatch(QObject* parent = nullptr);
    ~LinkWatch() override;

    // Starts (or restarts) watching the server of `params`; the link counts
    // as up at the start. A probe that gets no answer within
    // params.readTimeoutSeconds reports the server hung.
    void start(const ConnectionParams& params, int intervalMs = kDefaultIntervalMs);
    // Ends the watch, waiting for the probe's thread no longer than
    // kStopWaitMs: a probe still waiting on a hung server then is let go.
    // It asks nothing more, reports nothing, and is deleted with its thread
    // once its question returns within the probe's own time-outs.
    void stop();
    // Tells the probe to close its connection and end, without waiting: it
    // starts no further question (nor the fresh connection it would try
    // after a link cut under it), so a stop() made later (the close's)
    // finds it ended.
    void stopSoon();
    bool isRunning() const { return m_thread && m_thread->isRunning(); }

    static constexpr int kStopWaitMs = 1000;

    bool linkUp() const { return m_up; }
    QDateTime lostAt() const { return m_lostAt; }

signals:
    // The server stopped answering at `at` (UTC); `why` is the client's error.
    void lost(const QDateTime& at, const QString& why);
    // It answers again since `at`; it had been lost since `lostAt`.
    void restored(const QDateTime& at, const QDateTime& lostAt);

private:
    void onProbe(bool answered, const QDateTime& at, const QString& why);

    QThread* m_thread = nullptr;
    LinkProbe* m_probe = nullptr;
    bool m_endingSoon = false;
    bool m_up = true;
    QDateTime m_lostAt;
};

// The worker of LinkWatch, living on its thread.
class LinkProbe : public QObject {
    Q_OBJECT
public:
    LinkProbe(ConnectionParams params, int intervalMs);
    ~LinkProbe() override;

    // From any thread: no further question is started, and one under way
    // reports nothing.
    void endSoon() { m_ending = true; }

public slots:
    void begin();
    void finish();

signals:
    void probed(bool answered, const QDateTime& at, const QString& why);

private:
    void probeOnce();
    // One question on the probe's connection, opened first when it is not
    // open. False with *why when it got no answer (the connection is then
    // closed); *linkClosed when the link was found closed at once rather
    // than silent for the read limit.
    bool ask(QString* why, bool* linkClosed);
    void closeConnection();

    ConnectionParams m_params;
    int m_intervalMs;
    QString m_name;
    bool m_open = false;
    QTimer* m_timer = nullptr;
    std::atomic<bool> m_ending{false};
};

}  // namespace corvane
