#include "data/link_watch.h"

#include "data/main_link.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace corvane {

LinkWatch::LinkWatch(QObject* parent) : QObject(parent) {}

LinkWatch::~LinkWatch() { stop(); }

void LinkWatch::start(const ConnectionParams& params, int intervalMs)
{
    stop();
    m_up = true;
    m_lostAt = QDateTime();
    ConnectionParams probeParams = params;
    const int hang = params.readTimeoutSeconds > 0 ? params.readTimeoutSeconds : kProbeTimeoutSeconds;
    probeParams.connectTimeoutSeconds = hang;
    probeParams.readTimeoutSeconds = hang;
    probeParams.writeTimeoutSeconds = hang;
    probeParams.limitReads = true;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("link watch"));
    m_probe = new LinkProbe(probeParams, intervalMs);
    m_probe->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_probe, &LinkProbe::begin);
    connect(m_probe, &LinkProbe::probed, this, &LinkWatch::onProbe, Qt::QueuedConnection);
    m_thread->start();
}

void LinkWatch::stop()
{
    if (!m_probe)
        return;
    stopSoon();
    // The probe's connection belongs to its thread: closed there, then the
    // thread ends. A probe answered or idle ends at once; one waiting on a
    // hung server returns within its time-outs, which the close does not
    // wait out.
    QThread* thread = m_thread;
    LinkProbe* probe = m_probe;
    m_thread = nullptr;
    m_probe = nullptr;
    m_endingSoon = false;
    if (thread->wait(QDeadlineTimer(kStopWaitMs))) {
        delete probe;
        delete thread;
        return;
    }
    // Let go: it reports nothing any more and is deleted once its question
    // has returned and its thread has ended.
    disconnect(probe, nullptr, this, nullptr);
    connect(thread, &QThread::finished, probe, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void LinkWatch::stopSoon()
{
    if (!m_probe || m_endingSoon)
        return;
    m_endingSoon = true;
    m_probe->endSoon();
    // Finished on its thread, which then ends.
    QMetaObject::invokeMethod(m_probe, [probe = m_probe] {
        probe->finish();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
}

void LinkWatch::onProbe(bool answered, const QDateTime& at, const QString& why)
{
    if (answered == m_up)
        return;
    m_up = answered;
    if (!answered) {
        m_lostAt = at;
        emit lost(at, why);
    } else {
        emit restored(at, m_lostAt);
    }
}

LinkProbe::LinkProbe(ConnectionParams params, int intervalMs)
    : m_params(std::move(params)), m_intervalMs(intervalMs)
{
}

LinkProbe::~LinkProbe() = default;

void LinkProbe::begin()
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LinkProbe::probeOnce);
    m_timer->start(m_intervalMs);
}

void LinkProbe::finish()
{
    if (m_timer)
        m_timer->stop();
    closeConnection();
}

bool LinkProbe::ask(QString* why, bool* linkClosed)
{
    *linkClosed = false;
    if (!m_open) {
        m_name = ConnectionFactory::uniqueName(QStringLiteral("link_watch"));
        m_open = ConnectionFactory(m_params).openThreadConnection(m_name, why).isValid();
        if (!m_open)
            return false;
    }
    QElapsedTimer took;
    took.start();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (q.exec(QStringLiteral("SELECT 1")) && q.next())
        return true;
    *why = q.lastError().text();
    // A hung server leaves the question unanswered for the whole read
    // limit; a link that ends sooner was closed, not left hanging.
    *linkClosed = isLostLinkError(q.lastError().nativeErrorCode())
                  && took.elapsed() < qint64(m_params.readTimeoutSeconds) * 1000;
    q = QSqlQuery();
    closeConnection();
    return false;
}

void LinkProbe::closeConnection()
{
    if (m_open)
        ConnectionFactory::closeThreadConnection(m_name);
    m_open = false;
}

void LinkProbe::probeOnce()
{
    // The probe's connection lies unused between two questions, and a
    // server whose wait_timeout is shorter than the interval closes it
    // meanwhile. That is no outage: the connection is opened anew before
    // the question, and a link found closed only by the question itself is
    // tried once more on a fresh connection. The server counts as lost only
    // when a fresh connection gets no answer.
    // Once the watch is ending, no question is started: a link the close cut
    // under the last one is not tried again on a fresh connection, which a
    // hung server would keep for the whole connect time-out.
    if (m_ending)
        return;
    if (m_open && mainLinkDropped(QSqlDatabase::database(m_name, false)))
        closeConnection();
    const bool fresh = !m_open;
    QString why;
    bool linkClosed = false;
    bool answered = ask(&why, &linkClosed);
    if (!answered && !fresh && linkClosed && !m_ending) {
        why.clear();
        answered = ask(&why, &linkClosed);
    }
    if (m_ending)
        return;
    emit probed(answered, QDateTime::currentDateTimeUtc(), why);
    m_timer->start(m_intervalMs);
}

}  // namespace corvane
