#include "intake/tracker_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <mutex>

#include <QDir>
#include <sys/resource.h>

#include "intake/day_time.h"
#include "intake/local_day_clock.h"
#include "intake/repeat_tally.h"
#include "intake/resend_guard.h"
#include "intake/row_statement.h"
#include "intake/stored_row_state.h"
#include "intake/tracker_framer.h"
#include "intake/tracker_objects.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_records.h"
#include "intake/tracker_store.h"
#include "data/open_links.h"
#include "platform/worker_call.h"
#include "platform/worker_threads.h"

namespace corvane {

namespace {
const QString kServerName = QStringLiteral("Сервер сообщений: ");

// Connections taken from the listen queue in one pass of the loop.
constexpr int kAcceptShare = 64;

// How many descriptors (connections and their reply lines) the open-files
// limit leaves room for, besides what is open now and `reserve`.
int connectionRoom(int reserve)
{
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    const qint64 open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size();
    return int(std::clamp<qint64>(qint64(rl.rlim_cur) - open - reserve, 16, 1 << 20));
}
}

// The server's thread reaches the server object only through here: its
// signals while the object holds it, nothing once it was let go. The
// object's bounded stop follows the thread's stop through it (begun, ended
// and what the store did not store), and it names the thread's database
// connection and its store, for the object to cut and stop them when the
// thread does not answer.
struct TrackerServer::Link {
    std::mutex mutex;
    std::condition_variable changed;
    TrackerServer* front = nullptr;  // null once the thread was let go
    // The main thread's wait for the stop, woken through `waiter`.
    QObject* waiter = nullptr;
    EventWait* wait = nullptr;
    bool stopBegun = false;
    bool stopEnded = false;
    qsizetype unstored = 0;
    QString dbName;
    std::shared_ptr<TrackerStore> store;

    // On the server's thread: `f` with the server object, unless the
    // thread was let go (under the lock: the object is not let go meanwhile).
    template <class F>
    void toFront(F&& f)
    {
        std::lock_guard lock(mutex);
        if (front)
            f(*front);
    }

    // On the server's thread: the stop's progress; the main thread's wait
    // looks again.
    template <class F>
    void tell(F&& change)
    {
        std::lock_guard lock(mutex);
        change();
        changed.notify_all();
        if (waiter)
            QMetaObject::invokeMethod(waiter, [w = wait] { w->wake(); }, Qt::QueuedConnection);
    }

    // Main thread: until `done()` (read under the lock) holds or `ms` has
    // passed, the events running; without them when the waits give up.
    bool await(const std::function<bool()>& done, int ms)
    {
        const QDeadlineTimer deadline(ms);
        const auto holds = [this, &done] {
            std::lock_guard lock(mutex);
            return done();
        };
        if (wait->until(holds, ms))
            return true;
        if (!wait->gaveUp())
            return false;
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()), done);
    }
};

// Everything of the server that lives on its thread.
class TrackerWorker : public QObject {
public:
    TrackerWorker(std::shared_ptr<TrackerServer::Link> link, std::shared_ptr<TrackerServer::State> state,
                  TrackerServerConfig config)
        : m_state(std::move(state)), m_link(std::move(link)), m_config(std::move(config)),
          m_password(tracker_device_password(m_config.devicePassword)),
          m_sessions(m_config.sessionTimeoutSeconds, m_config.idleShownAfterSeconds, m_config.endedKeptSeconds,
                     m_config.maxEndedKept)
    {
        if (!m_config.registry)
            m_config.registry = std::make_shared<GpsObjectsRegistry>();
        m_clock.start();
    }

    // On the worker thread.
    bool start(QString* error, quint16* port)
    {
        m_dbName = ConnectionFactory::uniqueName(QStringLiteral("tracker_server"));
        {
            std::lock_guard lock(m_link->mutex);
            m_link->dbName = m_dbName;
        }
        if (!openDatabase(error))
            return false;
        m_store = std::make_shared<TrackerStore>(m_config.database, m_state->busy, m_state->messageLog);
        if (!m_store->start(
                this, [this](TrackerStore::Items items, qint64 inserts) { answer(items, inserts); }, error)) {
            closeDatabase();
            return false;
        }
        m_server = new QTcpServer(this);
        // Every device reconnects at once after a restart of the server or
        // of the network: room for all of them in the queue.
        m_server->setListenBacklogSize(1024);
        // They are taken a share at a time: QTcpServer goes on taking
        // connections from the queue while it holds fewer than this, so a
        // flood that keeps the queue full would otherwise keep the loop in
        // there for as long as it lasts, with no device read, no session
        // step and no report to the grid.
        m_server->setMaxPendingConnections(kAcceptShare);
        if (!m_server->listen(m_config.address, m_config.port)) {
            *error = m_server->errorString();
            closeDatabase();
            m_store.reset();
            return false;
        }
        {
            std::lock_guard lock(m_link->mutex);
            m_link->store = m_store;
        }
        *port = m_server->serverPort();
        m_room = connectionRoom(m_config.fdReserve);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { scheduleAccept(); });
        m_tick = new QTimer(this);
        m_tick->setInterval(m_config.sessionTickMs);
        QObject::connect(m_tick, &QTimer::timeout, this, [this] { sessionStep(); });
        m_report = new QTimer(this);
        m_report->setInterval(m_config.repeatReportMs);
        QObject::connect(m_report, &QTimer::timeout, this, [this] { reportRepeats(); });
        m_report->start();
        m_newestTimer = new QTimer(this);
        m_newestTimer->setSingleShot(true);
        m_newestTimer->setInterval(m_config.newestRowsEveryMs);
        QObject::connect(m_newestTimer, &QTimer::timeout, this, [this] { handNewestRows(); });
        return true;
    }

    // On the worker thread: every session ends, the listener closes.
    // Bounded (the program's end): the store stops within its bounds; the
    // number of packets it did not store.
    qsizetype stop(bool bounded = false)
    {
        if (bounded) {
            if (m_config.holdStop)
                m_config.holdStop();
            m_link->tell([this] { m_link->stopBegun = true; });
        }
        if (m_server)
            m_server->close();
        // Packets already taken are stored and answered before the end
        // (bounded: those the store still got to).
        qsizetype unstored = 0;
        if (m_store) {
            if (bounded)
                unstored = m_store->stopBounded();
            else
                m_store->stop();
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        }
        m_unprovenFrom.clear();
        for (auto& [id, c] : m_connections) {
            m_sessions.deactivate(id);
            c->settle.stop();
            c->socket->disconnect(this);
            c->close(false);
            c->socket->deleteLater();
        }
        m_connections.clear();
        m_lines = 0;
        if (m_tick)
            m_tick->stop();
        // What the last batches stored still reaches the objects.
        handNewestRows();
        // The session step that would have followed finds no active session
        // left: the grid is emptied rather than left showing the old ages.
        m_sessions.step();
        publishSessions();
        closeDatabase();
        m_store.reset();
        return unstored;
    }

    void forgetObjects() { m_knownObjects.clear(); }

    void setCredentials(const QString& devicePassword, qint32 groupId)
    {
        m_config.devicePassword = devicePassword;
        m_config.groupId = groupId;
        m_password = tracker_device_password(devicePassword);
        for (auto& [id, c] : m_connections)
            c->framer.setKey(m_password, groupId);
    }

private:
    struct Connection {
        quint64 id = 0;
        QTcpSocket* socket = nullptr;
        TrackerFramer framer;
        QTimer settle;
        bool closeAfterReply = false;
        // Nothing has been answered on this connection yet: its packets may
        // be resends of packets stored before without their answer.
        bool answered = false;
        // A valid packet has come on it (see the unproven limits).
        bool proven = false;
        QString from;        // the peer's address
        qint64 openedMs = 0;  // on m_clock
        // Answers go through the line first (from the store threads too).
        std::shared_ptr<ReplyLine> line;
        // Packets in the store that this thread is to answer: until they
        // are answered, later ones are answered here too, in order.
        int answersHere = 0;
        Connection(quint32 password, qint32 group, qsizetype cap) : framer(password, group, cap) {}
        ~Connection()
        {
            if (line)
                line->close();
        }
        // An answer: through the line, and what it did not take through the socket.
        void reply(const QByteArray& bytes)
        {
            send_reply(line.get(), bytes, [this](const QByteArray& rest) {
                socket->write(rest);
                socket->flush();
            });
        }
        // The socket closes: the line first, so that nothing keeps the
        // connection open behind it.
        void close(bool graceful)
        {
            if (line)
                line->close();
            if (graceful)
                socket->disconnectFromHost();
            else
                socket->abort();
        }
    };

    // The arrival time of every packet: the zone's offset is not looked up each time.
    double now() { return m_config.now ? m_config.now() : m_dayClock.now(); }
    void log(const QString& line)
    {
        m_link->toFront([&](TrackerServer& f) { emit f.statusLine(kServerName + line); });
    }

    bool openDatabase(QString* error)
    {
        ConnectionFactory factory(m_config.database);
        QString why;
        m_db = factory.openThreadConnection(m_dbName, &why);
        if (!m_db.isOpen()) {
            if (error)
                *error = why;
            return false;
        }
        return true;
    }

    // The objects directory's connection was lost (the database server was
    // restarted): opened again once.
    // False when the connection still answered (nothing to reopen) or when
    // it could not be opened again; *why then says why it did not open.
    bool reopenLostDatabase(QString* why)
    {
        {
            QSqlQuery ping(m_db);
            if (m_db.isOpen() && ping.exec(QStringLiteral("SELECT 1")))
                return false;
        }
        closeDatabase();
        return openDatabase(why);
    }

    void closeDatabase()
    {
        m_db = QSqlDatabase();
        if (!m_dbName.isEmpty())
            ConnectionFactory::closeThreadConnection(m_dbName);
    }

    // A connection refused at once: it takes no session row.
    void refuse(QTcpSocket* s, const QString& why, const QString& from)
    {
        s->abort();
        s->deleteLater();
        rejected(why, from);
    }

    // A connection that never proved itself leaves: its address may open another.
    void forgetUnproven(Connection& c)
    {
        if (c.proven)
            return;
        c.proven = true;
        const auto it = m_unprovenFrom.find(c.from);
        if (it != m_unprovenFrom.end() && --it.value() <= 0)
            m_unprovenFrom.erase(it);
    }

    // Descriptors of the connections and their reply lines.
    int descriptorsInUse() const { return int(m_connections.size()) + m_lines; }

    // Makes room for one more connection by closing a reply line: that
    // device's answers are written by this thread from now on. False when
    // no connection has a line.
    bool dropLine()
    {
        for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it)
            if (Connection& c = *it->second; c.line) {
                c.line->close();
                c.line.reset();
                --m_lines;
                return true;
            }
        return false;
    }

    // Makes room for one more connection: the one that has waited longest
    // for its first valid packet is closed. False when every open one has
    // proved itself.
    bool evictUnproven()
    {
        for (auto& [id, c] : m_connections)  // in the order they came
            if (!c->proven && m_sessions.isActive(id)) {
                rejected(QStringLiteral("нет места для соединений, закрыто ждавшее пакета"), c->from);
                forgetUnproven(*c);
                m_sessions.deactivate(id);
                c->settle.stop();
                c->close(false);
                return true;
            }
        return false;
    }

    // The connections QTcpServer holds are taken on the next pass of the
    // loop, not from within its signal: it stops taking more once it holds
    // a share, and the sockets and timers are served before the next one.
    void scheduleAccept()
    {
        if (m_acceptScheduled)
            return;
        m_acceptScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_acceptScheduled = false;
                accept();
            },
            Qt::QueuedConnection);
    }

    void accept()
    {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            const QString from = s->peerAddress().toString();
            if (m_unprovenFrom.value(from) >= m_config.maxUnprovenPerAddress) {
                refuse(s, QStringLiteral("слишком много соединений без пакета"), from);
                continue;
            }
            if (descriptorsInUse() >= m_room && !dropLine() && !evictUnproven()) {
                refuse(s, QStringLiteral("нет места для соединений"), from);
                continue;
            }
            const quint64 id = ++m_lastId;
            auto c = std::make_unique<Connection>(m_password, m_config.groupId, m_config.maxBuffer);
            c->id = id;
            c->socket = s;
            c->from = from;
            c->openedMs = m_clock.elapsed();
            ++m_unprovenFrom[from];
            // Replies are small and each is awaited: no coalescing delay.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            c->settle.setSingleShot(true);
            c->settle.setInterval(m_config.settleMs);
            QObject::connect(&c->settle, &QTimer::timeout, this, [this, id] { process(id, true); });
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, id] { received(id); });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, id] { ended(id); });
            m_connections.emplace(id, std::move(c));
            // Every connection is registered, whatever else is going on.
            m_sessions.add(id);
            if (!m_tick->isActive())
                m_tick->start();
            schedulePublish();
            // Bytes may have come with the connection already.
            if (s->bytesAvailable() > 0)
                received(id);
        }
    }

    Connection* find(quint64 id)
    {
        const auto it = m_connections.find(id);
        return it == m_connections.end() ? nullptr : it->second.get();
    }

    void received(quint64 id)
    {
        Connection* c = find(id);
        if (!c)
            return;
        const QByteArray bytes = c->socket->readAll();
        // A connection that is being closed takes nothing more.
        if (!m_sessions.isActive(id))
            return;
        c->framer.append(bytes);
        process(id, false);
    }

    void process(quint64 id, bool settled)
    {
        Connection* c = find(id);
        if (!c || !m_sessions.isActive(id))
            return;
        for (;;) {
            QByteArray packet;
            QString why;
            const TrackerFramer::Status st = c->framer.next(&packet, settled, &why);
            if (st == TrackerFramer::Status::Packet) {
                takePacket(*c, packet);
                continue;
            }
            if (st == TrackerFramer::Status::Rest) {
                takePacket(*c, packet, c->framer.takenBefore());
                continue;
            }
            if (st == TrackerFramer::Status::Bad) {
                handOver();
                tellKeyedOtherwise(*c);
                rejected(why, c->socket->peerAddress().toString());
                c->settle.stop();
                c->framer.clear();
                m_sessions.deactivate(id);
                // Packets taken before the bad bytes are still answered
                // once stored; the connection closes after that.
                if (hasBatchedPackets(id))
                    c->closeAfterReply = true;
                else
                    c->close(true);
                return;
            }
            break;
        }
        handOver();
        // A whole packet that has not checked out by the time the sender
        // went quiet: most likely keyed with another password.
        if (settled)
            tellKeyedOtherwise(*c);
        // Bytes that are still the first part of a packet wait through the
        // quiet for the rest; the session's idle time-out ends the wait.
        if (c->framer.buffered() > 0 && !settled)
            c->settle.start();
        else
            c->settle.stop();
    }

    // A checked packet goes to the store, which stores together every
    // packet that waits whenever it is free: under load many devices share
    // one INSERT, and every device is answered after it.
    //
    // firstPart > 0: the packet completes one whose first part, that many
    // bytes, was taken and answered as a packet of its own. The device has
    // had its answer; the records after that part are stored, unanswered.
    void takePacket(Connection& c, const QByteArray& packet, qsizetype firstPart = 0)
    {
        const TrackerHeader h = tracker_header(packet);
        if (check_tracker_packet(packet, m_password, m_config.groupId) != TrackerCheck::Ok)
            return;  // the buffer only hands out checked packets
        m_sessions.packetAccepted(c.id, h.device);
        forgetUnproven(c);
        if (!c.line && descriptorsInUse() < m_room)
            if ((c.line = ReplyLine::open(c.socket->socketDescriptor())))
                ++m_lines;
        const QByteArray key = ResendGuard::keyOf(h.device, h.packetNo, packet);
        switch (m_resent.take(key, c.id, m_clock.elapsed())) {
        case ResendGuard::Seen::Stored:
            if (firstPart > 0)
                return;
            // Stored before; only its answer was lost.
            c.answered = true;
            c.reply(tracker_reply(h.device, h.packetNo));
            return;
        case ResendGuard::Seen::InFlight:
            return;  // answered together with the copy being stored
        case ResendGuard::Seen::New:
            break;
        }
        ++m_unanswered[c.id];
        // A device sends first, on a new connection, what was not answered
        // on the old one, and the guard above knows nothing from before a
        // start: until this connection has had an answer, the records are
        // looked up in the table before they are stored.
        const int before = firstPart > 0 ? tracker_header(packet.left(firstPart)).recordCount : 0;
        // The store answers at once when the device is in the objects
        // directory (a new device is added to it before its first answer)
        // and no earlier answer of the connection waits for this thread.
        const bool reply = firstPart == 0;
        std::shared_ptr<ReplyLine> line;
        if (reply && m_knownObjects.contains(h.device) && c.answersHere == 0)
            line = c.line;
        else if (reply)
            ++c.answersHere;
        TrackerStore::Item item{{c.id, h.device, h.packetNo, key, reply, tracker_reply(h.device, h.packetNo),
                                 std::move(line)},
                                TrackerRowStore::Packet{{}, false, {}, !c.answered}};
        item.wire = {packet, now(), m_config.tzOffset, before};
        m_taken.append(std::move(item));
    }

    // The packets of one read go to the store together: one batch at least.
    void handOver()
    {
        if (!m_taken.isEmpty())
            m_store->add(std::move(m_taken));
        m_taken.clear();
    }

    bool hasBatchedPackets(quint64 id) const { return m_unanswered.value(id) > 0; }

    // A batch is back from the store: its stored packets are answered.
    void answer(const TrackerStore::Items& items, qint64 inserts)
    {
        m_state->storedBatches.fetch_add(inserts);
        const bool forWindow = m_state->messageLog.load();
        PendingRows shown;
        const qsizetype refused =
            std::count_if(items.cbegin(), items.cend(), [](const auto& it) { return !it.packet.stored; });
        // Storing works while the database takes any packet; a packet
        // refused beside stored ones is that packet's own fault.
        if (refused < items.size())
            storeWorked();
        for (const TrackerStore::Item& item : items) {
            const TrackerStore::Tag& b = item.tag;
            const PendingRows& rows = item.packet.rows;
            if (--m_unanswered[b.connection] <= 0)
                m_unanswered.remove(b.connection);
            if (b.reply && !b.line)
                if (Connection* c = find(b.connection))
                    --c->answersHere;
            if (!item.packet.stored) {
                // No answer: the device sends the packet again. (The rest of
                // an answered packet is not sent again: told in the log.)
                m_resent.refused(b.resendKey);
                storeRefused(b.device, b.packetNo, item.packet.error, refused == items.size());
                continue;
            }
            // Copies of it that came meanwhile on other connections.
            for (quint64 waiting : m_resent.stored(b.resendKey, m_clock.elapsed()))
                if (waiting != b.connection)
                    if (Connection* w = find(waiting)) {
                        w->answered = true;
                        w->reply(b.answer);
                    }
            if (item.rowCount > 0)
                ensureObject(b.device);
            m_state->storedPackets.fetch_add(1);
            m_state->storedRows.fetch_add(item.rowCount);
            if (forWindow)
                shown += rows;
            // The objects' last state follows what is stored, window or not.
            m_newest.add(item.newest);
            // A device that has gone meanwhile gets no answer and sends again.
            // The store has written the answer through the line, or the
            // part the line took; the rest is written at once rather than
            // on the next pass of the loop.
            if (!b.reply)
                continue;  // answered with its first part
            if (Connection* c = find(b.connection)) {
                c->answered = true;
                // Through the line too: an answer the socket object still
                // held could otherwise be overtaken by a later one the
                // store writes through the line.
                if (item.answerSent < b.answer.size())
                    c->reply(b.answer.mid(item.answerSent));
            }
        }
        // Connections that sent bad bytes after these packets close now.
        for (const TrackerStore::Item& item : items)
            if (Connection* c = find(item.tag.connection);
                c && c->closeAfterReply && !hasBatchedPackets(item.tag.connection))
                c->close(true);
        if (!shown.isEmpty())
            m_link->toFront([&](TrackerServer& f) { emit f.rowsStored(shown); });
        if (!m_newest.isEmpty() && m_newestTimer && !m_newestTimer->isActive())
            m_newestTimer->start();
    }

    // Each device's newest position and fuel level stored since the last
    // time go to the main thread, at most once per newestRowsEveryMs: under
    // load the store answers hundreds of batches a second, and the main
    // thread gets one short list per period instead.
    void handNewestRows()
    {
        if (m_newestTimer)
            m_newestTimer->stop();
        if (!m_newest.isEmpty()) {
            const PendingRows rows = m_newest.take();
            m_link->toFront([&](TrackerServer& f) { emit f.newestRowsStored(rows); });
        }
    }

    void ensureObject(int idObj)
    {
        if (m_knownObjects.contains(idObj))
            return;
        QString error;
        bool exists = m_config.registry->exists(m_db, idObj, &error);
        if (!error.isEmpty()) {
            // The connection may have been lost: opened again once. When it
            // does not open, its own reason is what the log needs (the
            // closed connection's error would only say the driver is gone).
            QString why;
            if (reopenLostDatabase(&why)) {
                error.clear();
                exists = m_config.registry->exists(m_db, idObj, &error);
            } else if (!why.isEmpty()) {
                error = QStringLiteral("подключение к базе данных не открылось: %1").arg(why);
            }
        }
        if (exists) {
            m_knownObjects.insert(idObj);
            return;
        }
        if (!error.isEmpty()) {
            log(QStringLiteral("объект %1 не найден в справочнике: %2").arg(idObj).arg(error));
            return;
        }
        if (!m_config.registry->create(m_db, idObj, &error)) {
            log(QStringLiteral("объект %1 не добавлен в справочник: %2").arg(idObj).arg(error));
            return;
        }
        m_knownObjects.insert(idObj);
        m_link->toFront([&](TrackerServer& f) { emit f.objectCreated(idObj); });
    }

    void ended(quint64 id)
    {
        const auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        m_sessions.ended(id);
        forgetUnproven(*it->second);
        it->second->settle.stop();
        it->second->socket->deleteLater();
        if (it->second->line)
            --m_lines;
        m_connections.erase(it);
        schedulePublish();
        m_link->toFront([](TrackerServer& f) { emit f.connectionEnded(); });
    }

    void sessionStep()
    {
        const TrackerSessions::Step st = m_sessions.step();
        publishSessions();
        if (++m_ticksSinceRecheck >= m_config.objectsRecheckTicks || st.timerStopped) {
            m_ticksSinceRecheck = 0;
            forgetObjects();
        }
        for (quint64 id : st.timedOut)
            if (Connection* c = find(id))
                c->close(false);
        // Connections that have not sent a valid packet in their while.
        const qint64 now = m_clock.elapsed();
        QVector<Connection*> late;
        for (auto& [id, c] : m_connections)
            if (!c->proven && m_sessions.isActive(id)
                && now - c->openedMs > qint64(m_config.unprovenTimeoutSeconds) * 1000)
                late.append(c.get());
        for (Connection* c : late) {
            rejected(QStringLiteral("нет пакета за %1 с").arg(m_config.unprovenTimeoutSeconds), c->from);
            forgetUnproven(*c);
            m_sessions.expire(c->id);
            c->settle.stop();
            c->close(false);
        }
        if (st.timerStopped)
            m_tick->stop();
    }

    // The changes of the session table since the last report.
    void publishSessions()
    {
        m_publishScheduled = false;
        m_state->sessionCount.store(m_sessions.size());
        m_state->endedSessionCount.store(m_sessions.endedCount());
        const TrackerSessionChanges changes = m_sessions.takeChanges();
        if (!changes.isEmpty())
            m_link->toFront([&](TrackerServer& f) { emit f.sessionsChanged(changes); });
    }

    // Connections that come and go at once are reported together.
    void schedulePublish()
    {
        if (m_publishScheduled)
            return;
        m_publishScheduled = true;
        QTimer::singleShot(0, this, [this] {
            if (m_publishScheduled)
                publishSessions();
        });
    }

    // A rejected connection: the first of a spell is told in full, the
    // others are counted (a flood of junk connections writes one line per
    // period).
    void rejected(const QString& why, const QString& from)
    {
        const QString what = QStringLiteral("%1 от %2").arg(why, from);
        if (m_rejections.count())
            log(QStringLiteral("пакет отклонён (%1), соединение закрыто").arg(what));
        m_lastRejection = what;
    }

    // A device whose packets do not check out with the server's password
    // gets no answer and nothing of it is stored: the log says which device
    // and why, once per device per period, so that a misconfigured fleet
    // writes one line per device and not one per packet. Past
    // refusedDevicesToldPerReport devices in one report period the others
    // are only counted (told with the repeats), so that a peer sending made-up
    // device numbers neither floods the log nor fills the list of those told.
    void tellKeyedOtherwise(const Connection& c)
    {
        quint16 device = 0;
        if (!c.framer.keyedOtherwise(&device))
            return;
        const qint64 nowMs = m_clock.elapsed();
        const auto it = m_keyedOtherwiseTold.constFind(device);
        if (it != m_keyedOtherwiseTold.cend() && nowMs - it.value() < m_config.refusedDeviceToldEveryMs)
            return;
        const QString who = QStringLiteral("прибор %1 (%2)").arg(device).arg(c.from);
        if (m_keyedOtherwiseThisPeriod >= m_config.refusedDevicesToldPerReport) {
            ++m_keyedOtherwiseUntold;
            m_lastKeyedOtherwise = who;
            return;
        }
        ++m_keyedOtherwiseThisPeriod;
        m_keyedOtherwiseTold.insert(device, nowMs);
        log(QStringLiteral("%1 отклонён: контрольная сумма пакета не сходится с паролем приборов "
                           "сервера (неверный пароль прибора?), ответ не отправлен, сообщения не записаны")
                .arg(who));
    }

    // A packet whose rows the database refused. When it refused the whole
    // batch, storing has stopped working: told once (the error panel and
    // the status bar) until it works again. A packet refused while others
    // are stored is told in the status log, the first of a spell in full.
    // Either way the repeats are counted in one line per period.
    void storeRefused(int device, quint16 packetNo, const QString& error, bool wholeBatch)
    {
        m_lastStoreError = error;
        const QString what = QStringLiteral("прибор %1, пакет %2").arg(device).arg(packetNo);
        if (!wholeBatch) {
            if (m_refusedPackets.count())
                log(QStringLiteral("сообщения не записаны, ответ не отправлен (%1): %2").arg(what, error));
            return;
        }
        if (m_storeFailures.fail()) {
            const QString text =
                QStringLiteral("сообщения не записываются, приборы не получают ответа (%1): %2").arg(what, error);
            m_link->toFront([&](TrackerServer& f) { emit f.storeFailed(text); });
        }
    }

    void storeWorked()
    {
        int untold = 0;
        if (!m_storeFailures.succeed(&untold))
            return;
        QString text = QStringLiteral("запись сообщений возобновлена");
        if (untold > 0)
            text += QStringLiteral(" (не записано ещё пакетов: %1)").arg(untold);
        m_link->toFront([&](TrackerServer& f) { emit f.storeRecovered(text); });
    }

    // Once a period: how many rejections and refused stores were not told.
    void reportRepeats()
    {
        if (const int n = m_rejections.endPeriod())
            log(QStringLiteral("отклонено ещё соединений: %1 (последнее: %2)").arg(n).arg(m_lastRejection));
        if (const int n = m_storeFailures.endPeriod() + m_refusedPackets.endPeriod())
            log(QStringLiteral("не записано ещё пакетов: %1 (последняя ошибка: %2)").arg(n).arg(m_lastStoreError));
        if (m_keyedOtherwiseUntold > 0)
            log(QStringLiteral("отклонено ещё соединений приборов с другим паролем: %1 (последнее: %2)")
                    .arg(m_keyedOtherwiseUntold)
                    .arg(m_lastKeyedOtherwise));
        m_keyedOtherwiseUntold = 0;
        m_keyedOtherwiseThisPeriod = 0;
        // Devices told long enough ago may be told again: forgotten.
        const qint64 nowMs = m_clock.elapsed();
        m_keyedOtherwiseTold.removeIf([&](const auto& told) {
            return nowMs - told.value() >= m_config.refusedDeviceToldEveryMs;
        });
    }

    // The link (and the store it names) goes before the state the store
    // refers to.
    std::shared_ptr<TrackerServer::State> m_state;
    std::shared_ptr<TrackerServer::Link> m_link;
    TrackerServerConfig m_config;
    quint32 m_password;
    TrackerSessions m_sessions;
    QTcpServer* m_server = nullptr;
    QTimer* m_tick = nullptr;
    QTimer* m_report = nullptr;
    QTimer* m_newestTimer = nullptr;
    NewestRows m_newest;
    bool m_publishScheduled = false;
    bool m_acceptScheduled = false;
    RepeatTally m_rejections;
    // Devices told to be keyed with another password: when (on m_clock).
    // At most refusedDevicesToldPerReport a report period, each kept for
    // refusedDeviceToldEveryMs.
    QHash<quint16, qint64> m_keyedOtherwiseTold;
    int m_keyedOtherwiseThisPeriod = 0;
    int m_keyedOtherwiseUntold = 0;
    QString m_lastKeyedOtherwise;
    QString m_lastRejection;
    FailureSpell m_storeFailures;
    RepeatTally m_refusedPackets;
    QString m_lastStoreError;
    std::map<quint64, std::unique_ptr<Connection>> m_connections;
    quint64 m_lastId = 0;
    // Connections not proven yet, by address; how many connections fit.
    QHash<QString, int> m_unprovenFrom;
    int m_room = 1 << 20;  // descriptors for connections and their lines
    int m_lines = 0;        // connections with a reply line
    QString m_dbName;
    QSqlDatabase m_db;
    QSet<int> m_knownObjects;
    int m_ticksSinceRecheck = 0;

    std::shared_ptr<TrackerStore> m_store;
    // Packets of a connection in the store's hands.
    QHash<quint64, int> m_unanswered;
    // Copies of packets in flight or stored lately, and its clock.
    ResendGuard m_resent;
    QElapsedTimer m_clock;
    LocalDayClock m_dayClock;
    TrackerStore::Items m_taken;  // of the read in hand
};

TrackerServer::TrackerServer(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<PendingRows>();
    qRegisterMetaType<TrackerSessionRows>();
    qRegisterMetaType<TrackerSessionChanges>();
}

TrackerServer::~TrackerServer() { stop(); }

bool TrackerServer::start(const TrackerServerConfig& config, QString* error)
{
    if (m_stopping) {
        // Asked from the events a bounded stop lets run.
        if (error)
            *error = QStringLiteral("сервер останавливается");
        return false;
    }
    stop();
    m_link = std::make_shared<Link>();
    m_link->front = this;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("tracker_server"));
    // A thread let go must not keep the process's end waiting.
    WorkerThreads::count(m_thread);
    m_worker = new TrackerWorker(m_link, m_state, config);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    QString why;
    quint16 port = 0;
    // The worker never waits for this thread, so waiting for it is safe.
    QMetaObject::invokeMethod(
        m_worker, [&] { ok = m_worker->start(&why, &port); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        if (error)
            *error = why;
        stop();
        return false;
    }
    m_port = port;
    m_devicePassword = config.devicePassword;
    m_groupId = config.groupId;
    m_active = true;
    return true;
}

void TrackerServer::stop()
{
    stopOnce(false);
}

qsizetype TrackerServer::stopBounded()
{
    return stopOnce(true);
}

qsizetype TrackerServer::stopOnce(bool bounded)
{
    if (!m_thread || m_stopping)
        return 0;
    m_stopping = true;
    qsizetype unstored = 0;
    bool ended = true;
    if (m_worker) {
        if (bounded) {
            ended = stopWorkerBounded(&unstored);
        } else {
            QMetaObject::invokeMethod(
                m_worker, [this, &unstored] { unstored = m_worker->stop(); }, Qt::BlockingQueuedConnection);
        }
        // Deleted on its own thread, after its stop, as the thread finishes.
        m_worker->deleteLater();
        m_worker = nullptr;
    }
    m_thread->quit();
    if (!bounded)
        m_thread->wait();
    else if (ended)
        ended = waitForThreadEnd(m_thread, kThreadEndMs);
    if (ended) {
        delete m_thread;
    } else {
        // Let go: the thread no longer reaches this object, a statement it
        // waits on ends, and its object is deleted once it has ended.
        QString dbName;
        {
            std::lock_guard lock(m_link->mutex);
            m_link->front = nullptr;
            dbName = m_link->dbName;
        }
        OpenLinks::cut(dbName);
        WorkerThreads::deleteWhenFinished(m_thread);
        emit statusLine(kServerName + QStringLiteral("поток сервера не остановился и оставлен"));
    }
    m_thread = nullptr;
    m_link.reset();
    m_active = false;
    m_port = 0;
    m_stopping = false;
    return unstored;
}

bool TrackerServer::stopWorkerBounded(qsizetype* unstored)
{
    const std::shared_ptr<Link> link = m_link;
    EventWait wait;
    // Wakes the wait; its queued calls go with it.
    QObject waiter;
    {
        std::lock_guard lock(link->mutex);
        link->wait = &wait;
        link->waiter = &waiter;
    }
    struct Unhook {
        Link& link;
        ~Unhook()
        {
            std::lock_guard lock(link.mutex);
            link.waiter = nullptr;
            link.wait = nullptr;
        }
    } unhook{*link};
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, link] {
            const qsizetype n = w->stop(true);
            link->tell([&] {
                link->stopEnded = true;
                link->unstored = n;
            });
        },
        Qt::QueuedConnection);
    const auto begun = [&link] { return link->stopBegun || link->stopEnded; };
    const auto endedNow = [&link] { return link->stopEnded; };
    bool going = link->await(begun, kStopStartMs);
    if (!going) {
        // Busy with a statement that waits on the server (a table another
        // workstation holds, a server that hangs): its link is cut.
        QString dbName;
        {
            std::lock_guard lock(link->mutex);
            dbName = link->dbName;
        }
        OpenLinks::cut(dbName);
        going = link->await(begun, kStopCutMs);
    }
    if (going && link->await(endedNow, kStopEndMs)) {
        std::lock_guard lock(link->mutex);
        *unstored = link->unstored;
        return true;
    }
    // The thread is let go; the store stops without it (or its stop under
    // way is waited for) on a thread of its own, within its bounds, so that
    // nothing is stored after the close has named it not stored.
    std::shared_ptr<TrackerStore> store;
    {
        std::lock_guard lock(link->mutex);
        store = link->store;
    }
    if (!store)
        return false;
    std::optional<qsizetype> count;
    startOnWorker(
        &waiter,
        [store, state = m_state]() mutable {
            const qsizetype n = store->stopBounded();
            store.reset();  // before the state it refers to
            return n;
        },
        [&count, &wait](qsizetype n) {
            count = n;
            wait.wake();
        });
    if (wait.until([&count] { return count.has_value(); }, kStopEndMs))
        *unstored = *count;
    else if (wait.gaveUp())
        *unstored = store->stopBounded();  // no loop runs: the stop under way is waited for here
    return false;
}

void TrackerServer::objectsChanged()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->forgetObjects(); }, Qt::QueuedConnection);
}

void TrackerServer::setCredentials(const QString& devicePassword, qint32 groupId)
{
    if (!m_worker || (devicePassword == m_devicePassword && groupId == m_groupId))
        return;
    m_devicePassword = devicePassword;
    m_groupId = groupId;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, devicePassword, groupId] { w->setCredentials(devicePassword, groupId); },
        Qt::QueuedConnection);
}

}  // namespace corvane
