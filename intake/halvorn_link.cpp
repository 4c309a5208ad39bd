/*
 * Runs a TCP link as a chain of short steps on the event loop, none of which waits. A button press
 * starts the program if needed, then connects, pings and sends the format message, each step begun
 * by the pause_ timer or a socket signal; finishSequence() closes the chain, and step_ and
 * connectBreak_ tell late signals whether it still runs. Received bytes pass through the framer in
 * bounded portions to handle(), which gives events and requests to the host. Bytes that form no
 * valid packet are logged and reported through a limiter.
 */
#include "intake/halvorn_link.h"

#include "intake/service_frames.h"
#include "intake/service_sock.h"
#include "platform/process_list.h"
#include "shell/files.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace corvane {
namespace {

constexpr int kConnectText = 380;     // "Подключение к Halvorn"
constexpr int kDisconnectText = 381;  // "Отключение от Halvorn"

}  // namespace

// The socket and timers are children of this object and are deleted with it. The timers are
// single-shot, so each run has to be asked for again.
HalvornLink::HalvornLink(Settings& settings, HalvornLinkHost& host, QObject* parent)
    : QObject(parent), settings_(settings), host_(host)
{
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &HalvornLink::onConnected);
    connect(socket_, &QTcpSocket::disconnected, this, &HalvornLink::onDisconnected);
    connect(socket_, &QTcpSocket::errorOccurred, this, &HalvornLink::onError);
    connect(socket_, &QTcpSocket::readyRead, this, &HalvornLink::onReadyRead);
    connect(socket_, &QTcpSocket::bytesWritten, this, &HalvornLink::onBytesWritten);
    // With a bound on the buffer Qt stops reading from the system when it is full, and TCP then
    // holds the sender back instead of memory growing.
    socket_->setReadBufferSize(kReadBufferBytes);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    connect(pause_, &QTimer::timeout, this, [this] {
        // next_ is emptied before the call, not after it, so that a step which schedules another
        // one does not have it wiped.
        if (auto next = std::exchange(next_, nullptr))
            (this->*next)();
    });
    giveUp_ = new QTimer(this);
    giveUp_->setSingleShot(true);
    // A packet that stays incomplete brings no readyRead, so the timer runs the read step to let
    // the framer notice that its time is up.
    connect(giveUp_, &QTimer::timeout, this, &HalvornLink::readStep);
    nextStep_ = new QTimer(this);
    nextStep_->setSingleShot(true);
    // A zero interval lets the pending events run between two portions, so a long burst does not
    // freeze the window.
    nextStep_->setInterval(0);
    connect(nextStep_, &QTimer::timeout, this, &HalvornLink::readStep);
    junkTimer_ = new QTimer(this);
    junkTimer_->setSingleShot(true);
    // Reports the bytes counted since the last line even when no further bad piece arrives to
    // trigger it.
    connect(junkTimer_, &QTimer::timeout, this, [this] {
        const QString line = junk_.check(clock_.elapsed());
        if (!line.isEmpty())
            host_.badPacket(line);
    });
    clock_.start();
}

HalvornLink::~HalvornLink()
{
    // abort() emits disconnected on a live connection; without this the handler would call the
    // host while this object is being destroyed.
    socket_->disconnect(this);
    socket_->abort();
}

bool HalvornLink::active() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

QStringList HalvornLink::Get_Processes()
{
    return processNames(ProcessList().processes());
}

QStringList HalvornLink::processNames(const QList<ProcessInfo>& processes)
{
    QStringList names;
    for (const ProcessInfo& p : processes) {
        // A Windows program under a compatibility layer shows its own path.
        QString name = p.programName.isEmpty() ? p.comm : p.programName;
        // "C:\Apps\guard.exe" becomes "guard.exe". Without a backslash lastIndexOf gives -1, and
        // mid(0) keeps the whole name.
        name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        names << name;
        if (!p.comm.isEmpty() && p.comm != name)
            names << p.comm;
    }
    return names;
}

// Only the process name is lowered here, so kProgramName has to be in lower case to match.
bool HalvornLink::programRunning(const QStringList& names)
{
    for (const QString& n : names)
        if (n.toLower() == QLatin1String(kProgramName))
            return true;
    return false;
}

void HalvornLink::btHalvornClick(bool down)
{
    if (!down) {
        // Breaking off a running sequence: step_ becomes Done before socket_disconnect(), whose
        // disconnected signal would otherwise enter finishSequence() and emit sequenceEnded.
        if (step_ == Step::Connecting || step_ == Step::Pinging) {
            connectBreak_ = true;
            pause_->stop();
            next_ = nullptr;
            step_ = Step::Done;
            host_.closeConnecting();
        }
        socket_disconnect();
        return;
    }
    if (step_ == Step::Connecting || step_ == Step::Pinging)
        return;
    // Left over from an earlier cancelled attempt, connectBreak_ would make connectStep() end the
    // new sequence at once.
    connectBreak_ = false;
    pingWaiting_ = false;
    pingFailed_ = false;
    const QStringList running = processes ? processes() : Get_Processes();
    if (!programRunning(running)) {
        // A launch that fails is only logged; the sequence goes on and tries the port all the
        // same.
        if (!RunProcess(settings_.halvornCommand, false, true))
            host_.addLogLine(QStringLiteral("Не удалось запустить: ") + settings_.halvornCommand);
        host_.confirmStarted();
    }
    step_ = Step::Connecting;
    host_.showConnecting();
    afterPause(kStartPauseMs, &HalvornLink::connectStep);
}

void HalvornLink::cancel()
{
    pingFailed_ = true;
    connectBreak_ = true;
    if (step_ != Step::Connecting && step_ != Step::Pinging)
        return;
    pause_->stop();
    next_ = nullptr;
    // The connection is up in this step. Dropping it runs onDisconnected(), which already finishes
    // the sequence; the finishSequence() below then finds Done and returns.
    if (step_ == Step::Pinging) {
        host_.releaseButton();
        socket_disconnect();
    }
    finishSequence();
}

// There is one timer and one pending step: a second call replaces the first.
void HalvornLink::afterPause(int ms, void (HalvornLink::*next)())
{
    next_ = next;
    pause_->start(ms);
}

void HalvornLink::connectStep()
{
    if (connectBreak_)
        return finishSequence();
    socket_connect();
    // The sequence goes on with the socket's connected or error signal.
}

// The connection may have dropped or been cancelled during the pause, so both are tested again
// before sending.
void HalvornLink::pingStep()
{
    if (connectBreak_ || !active())
        return finishSequence();
    pingWaiting_ = true;
    pingFailed_ = false;
    step_ = Step::Pinging;
    send_command(quint16(HalvornCommand::Ping));
    // The answer 1006, Cancel or a socket error moves it on.
}

void HalvornLink::formatStep()
{
    if (!connectBreak_ && active())
        mess_on_halvorn();
    finishSequence();
}

// May be reached several times for one sequence, from the error, the disconnect and cancel(); only
// the first does anything. step_ is set to Done before socket_disconnect(), because the disconnect
// handler can come back here.
void HalvornLink::finishSequence()
{
    if (step_ == Step::Off || step_ == Step::Done)
        return;
    pause_->stop();
    next_ = nullptr;
    step_ = Step::Done;
    host_.closeConnecting();
    const bool up = active();
    if (!up) {
        host_.releaseButton();
        socket_disconnect();
    }
    emit sequenceEnded(up);
}

void HalvornLink::socket_connect()
{
    socket_->abort();
    // Half a packet from the previous connection must not be joined to the first bytes of the new
    // one.
    framer_.clear();
    // True means the framer has used up its bytes, so the first read step takes some from the
    // socket.
    framerWaits_ = true;
    giveUp_->stop();
    nextStep_->stop();
    junkEnd();
    // Spaces around the port are accepted; text that is no number gives port 0.
    socket_->connectToHost(settings_.halvornHost, quint16(settings_.halvornPort.trimmed().toInt()));
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        socket_->abort();
    host_.addLogLine(restr(kConnectText));
}

void HalvornLink::socket_disconnect()
{
    const bool wasConnected = lamp_.connected;
    // onDisconnected() runs inside abort(); the flag tells it that the close is our own, so it
    // does not call back here.
    closing_ = true;
    socket_->abort();
    closing_ = false;
    // abort() gives no signal when the socket is already unconnected. The lamp still showing a
    // connection means the handler has not run, so it is called by hand.
    if (wasConnected && lamp_.connected)
        onDisconnected();
    host_.addLogLine(restr(kDisconnectText));
}

// True means that the socket took all the bytes into its buffer, not that the other side has
// received them.
bool HalvornLink::send_buf_halvorn(const QByteArray& bytes)
{
    if (!active() || socket_->write(bytes) != bytes.size())
        return false;
    soc_write();
    return true;
}

bool HalvornLink::send_command(quint16 command)
{
    const QByteArray packet = halvorn_packet(command);
    host_.addLogLine(halvorn_sent_text(command));
    return send_buf_halvorn(packet);
}

bool HalvornLink::mess_on_halvorn()
{
    host_.addLogLine(halvorn_sent_text(quint16(HalvornCommand::SetFormat)));
    return send_buf_halvorn(halvorn_format());
}

// Narrowed to the packet's fields: object must lie in 0..65535 and partition in 0..255, since
// larger values wrap (partition 257 would go out as 1).
bool HalvornLink::set_coords_halvorn(double lat, double lon, int object, int partition)
{
    host_.addLogLine(halvorn_sent_text(quint16(HalvornCommand::SetCoords)));
    return send_buf_halvorn(halvorn_coords(float(lat), float(lon), quint16(object), quint8(partition)));
}

// Each write starts the countdown anew, so the lamp stays lit through steady traffic.
void HalvornLink::soc_write()
{
    lamp_.writing = true;
    lamp_.writeCountdown = kLampTicks;
}

void HalvornLink::reset_status_halvorn()
{
    lamp_ = HalvornLamp();
}

// Each call is one tick of the lamp: a countdown of 2 becomes 1 on the first call and 0 on the
// second, which puts the light out. The host is called only when the reading or writing light
// differs from what was last shown.
bool HalvornLink::put_status_halvorn()
{
    if (lamp_.writeCountdown > 0 && --lamp_.writeCountdown == 0)
        lamp_.writing = false;
    if (lamp_.readCountdown > 0 && --lamp_.readCountdown == 0)
        lamp_.reading = false;
    if (lamp_.writing == lamp_.shownWriting && lamp_.reading == lamp_.shownReading)
        return false;
    lamp_.shownWriting = lamp_.writing;
    lamp_.shownReading = lamp_.reading;
    // Traffic overrides the plain state: 0 is unconnected, 1 connected and idle, 2 writing, 3
    // reading, 4 both.
    int image = lamp_.connected ? 1 : 0;
    if (lamp_.writing && lamp_.reading)
        image = 4;
    else if (lamp_.reading)
        image = 3;
    else if (lamp_.writing)
        image = 2;
    host_.put_net(image);
    return true;
}

void HalvornLink::onConnected()
{
    lamp_.connected = true;
    host_.put_net(1);
    // After a cancel a late connection does not start the ping.
    if (step_ == Step::Connecting && !connectBreak_)
        afterPause(kStepPauseMs, &HalvornLink::pingStep);
}

void HalvornLink::onDisconnected()
{
    // What the socket still holds came before the close (at most
    // kReadBufferBytes): framed now. Then a packet cut by the close: its
    // bytes only.
    nextStep_->stop();
    // Ends only when the framer needs more and the socket has none left. When a portion used up
    // its count of pieces, framerWaits_ is false and framing goes on without a read. After our own
    // abort() the socket is closed, so only the framer's bytes are worked off.
    for (;;) {
        if (framerWaits_) {
            const QByteArray bytes = socket_->isOpen() ? socket_->read(kReadStepBytes) : QByteArray();
            if (bytes.isEmpty())
                break;
            framer_.append(bytes, clock_.elapsed());
        }
        framerWaits_ = readFramed(kStepPieces);
    }
    // Stopped after the loop, because readFramed() may have started it again.
    giveUp_->stop();
    junkEnd();
    if (framer_.pending() > 0) {
        const QByteArray rest = framer_.takeRest();
        host_.addLogLine(halvorn_hex_line(rest));
        host_.badPacket(QStringLiteral("Halvorn: пакет оборван при отключении (%1 байт), не принят").arg(rest.size()));
    }
    host_.releaseButton();
    const bool wasClosing = closing_;
    // Must be cleared before the socket_disconnect() below, which would otherwise take the
    // connection for live and call this handler again.
    lamp_.connected = false;
    lamp_.writing = lamp_.reading = false;
    lamp_.writeCountdown = lamp_.readCountdown = 0;
    lamp_.shownWriting = lamp_.shownReading = false;
    host_.put_net(0);
    if (!wasClosing)
        socket_disconnect();
    // A close in mid-sequence ends it as failed instead of leaving it waiting for an answer.
    if (step_ == Step::Connecting || step_ == Step::Pinging) {
        connectBreak_ = true;
        finishSequence();
    }
}

void HalvornLink::onError(QAbstractSocket::SocketError error)
{
    // The peer's orderly close is the disconnect, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError && lamp_.connected)
        return;
    host_.addLogLine(get_socket_error(windows_socket_code(error)));
    connectBreak_ = true;
    // A failed attempt is dropped here; an established connection is left to its disconnected
    // signal.
    if (socket_->state() != QAbstractSocket::UnconnectedState && !lamp_.connected)
        socket_->abort();
    if (step_ == Step::Connecting || step_ == Step::Pinging)
        finishSequence();
}

void HalvornLink::onBytesWritten()
{
    soc_write();
}

void HalvornLink::onReadyRead()
{
    lamp_.reading = true;
    lamp_.readCountdown = kLampTicks;
    readStep();
}

// One bounded portion of work, entered from readyRead, from giveUp_ and from nextStep_.
void HalvornLink::readStep()
{
    nextStep_->stop();
    // Reads only when the framer has asked for bytes; otherwise pieces from the last portion are
    // still waiting in it, and reading on would let it grow.
    if (framerWaits_ && socket_->isOpen()) {
        const QByteArray bytes = socket_->read(kReadStepBytes);
        if (!bytes.isEmpty())
            framer_.append(bytes, clock_.elapsed());
    }
    framerWaits_ = readFramed(kStepPieces);
    // readyRead is not repeated for bytes already in the buffer, so the rest has to be scheduled
    // here or it would lie until new data came.
    if (!framerWaits_ || socket_->bytesAvailable() > 0)
        nextStep_->start();
}

// True when the framer needs more bytes, false when the count of pieces ran out first and more may
// be ready. Dropped pieces count as well, so a stream of junk cannot hold the event loop.
bool HalvornLink::readFramed(int pieces)
{
    for (int taken = 0; taken < pieces; ++taken) {
        QByteArray packet;
        const qint64 now = clock_.elapsed();
        const HalvornFramer::Status st = framer_.next(&packet, now);
        if (st == HalvornFramer::Status::NeedMore) {
            // Negative means that no packet is waiting for its end. The extra millisecond makes
            // the timer fire past the limit, not just before it.
            const qint64 due = framer_.msUntilGiveUp(now);
            if (due < 0)
                giveUp_->stop();
            else
                giveUp_->start(int(due) + 1);
            return true;
        }
        if (st == HalvornFramer::Status::GivenUp) {
            host_.addLogLine(halvorn_hex_line(packet));
            dropped(QStringLiteral("Halvorn: пакет не пришел целиком за %1 мс, его маркер отброшен").arg(kHalvornGiveUpMs),
                    packet.size());
            continue;
        }
        // Only the bad bytes are dropped; the packets after them are read on.
        if (st == HalvornFramer::Status::Bad) {
            host_.addLogLine(halvorn_hex_line(packet));
            dropped(QStringLiteral("Halvorn: неверная длина пакета, %1 байт отброшено").arg(packet.size()), packet.size());
            continue;
        }
        if (st == HalvornFramer::Status::Skipped) {
            host_.addLogLine(halvorn_hex_line(packet));
            dropped(QStringLiteral("Halvorn: байты вне пакета или оборванный пакет, %1 байт отброшено").arg(packet.size()),
                    packet.size());
            continue;
        }
        handle(packet);
    }
    return false;
}

// Limits the reports: a piece that junk_ does not let through is counted and told later in a
// summary line. A summary already due goes first, to keep the lines in order.
void HalvornLink::dropped(const QString& line, qsizetype bytes)
{
    const qint64 now = clock_.elapsed();
    const QString due = junk_.check(now);
    if (!due.isEmpty())
        host_.badPacket(due);
    // The timer is not restarted while it runs, so continuing junk cannot put the summary off.
    if (junk_.piece(bytes, now))
        host_.badPacket(line);
    else if (!junkTimer_->isActive())
        junkTimer_->start(int(std::max<qint64>(0, junk_.dueMs() - now)) + 1);
}

// Reports what is still counted, so that the figures of one connection do not run into the next.
void HalvornLink::junkEnd()
{
    junkTimer_->stop();
    const QString line = junk_.end();
    if (!line.isEmpty())
        host_.badPacket(line);
}

void HalvornLink::handle(const QByteArray& packet)
{
    const HalvornReceived r = decode_halvorn_packet(packet, eventNames);
    // The command is in bytes 1 and 2, low byte first: EE 03 gives 238 + 3 * 256 = 1006. The
    // packet must therefore have at least three bytes.
    const auto command = HalvornCommand(quint8(packet[1]) | (quint8(packet[2]) << 8));
    if (r.kind == HalvornReceived::Kind::Other
        && (command == HalvornCommand::Event || command == HalvornCommand::CoordRequest))
        dropped(QStringLiteral("Halvorn: пакет %1 короче своей записи (%2 байт), не принят")
                    .arg(quint16(command))
                    .arg(packet.size()),
                packet.size());
    // An exception from the host is caught, since it must not pass through Qt's event loop, and
    // its text is kept until the packet's own line has been logged.
    QString failure;
    try {
        switch (r.kind) {
        case HalvornReceived::Kind::PingAnswer:
            pingWaiting_ = false;
            // An answer that comes outside the ping step moves nothing on.
            if (step_ == Step::Pinging)
                afterPause(kStepPauseMs, &HalvornLink::formatStep);
            break;
        case HalvornReceived::Kind::Event:
            host_.halvornEvent(r.event);
            break;
        case HalvornReceived::Kind::CoordRequest:
            host_.coordRequest(r.request);
            break;
        case HalvornReceived::Kind::Other:
            break;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    host_.addLogLine(r.logLine);
    if (!failure.isEmpty())
        host_.addLogLine(failure);
}

}  // namespace corvane
