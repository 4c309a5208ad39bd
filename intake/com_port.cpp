/*
 * Runs one serial port in one of two modes: a device that is polled and answers in packets, or an
 * NMEA receiver that sends lines by itself. onReadyRead() hands the bytes to the mode's path,
 * which ends in a row given to writer_; rowStored() later finds that row by its ticket and does
 * what has to wait for the store, such as the device's acknowledgement and the log entry. tmCom_
 * both polls the device and reopens a lost port, partial_ limits the wait for the rest of a
 * packet, and tmTestCom_ limits the receiver's test.
 */
#include "intake/com_port.h"

#include "intake/day_time.h"
#include "intake/intake_objects.h"
#include "platform/com_port_name.h"
#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <algorithm>

namespace corvane {

namespace {

// Named texts.
constexpr int kPortOpened = 463;     // "подключение com-порта"
constexpr int kPortNotOpened = 464;  // "невозможно подключить com-порт"
constexpr int kErrorTitle = 465;     // "ОШИБКА!"
constexpr int kNoReceiver = 466;     // "Невозможно подключиться к GPS-приемнику..."
constexpr int kPortClosed = 819;     // "отключение com-порта"
constexpr int kPortError = 820;      // "ошибка com-порта"
constexpr int kPacket = 833;         // ": Пакет 18 байт"
constexpr int kNoObject = 834;       // "Не принят! Не выбран объект!"
constexpr int kTakenFor = 835;       // "Принят для объекта:"

const QString kPrefix = QStringLiteral("COM-порт: ");

}  // namespace

ComPort::ComPort(Settings& settings, Session& session, ComPortHost& host, QObject* parent)
    : QObject(parent), settings_(settings), session_(session), host_(host)
{
    tmCom_.setObjectName(QStringLiteral("tmCom"));
    tmCom_.setInterval(2000);
    tmTestCom_.setObjectName(QStringLiteral("tmTestCom"));
    tmTestCom_.setInterval(kReceiverTestMs);
    partial_.setSingleShot(true);
    partial_.setInterval(kPartialPacketMs);
    connect(&tmCom_, &QTimer::timeout, this, &ComPort::tmComTimer);
    connect(&tmTestCom_, &QTimer::timeout, this, &ComPort::tmTestComTimer);
    connect(&partial_, &QTimer::timeout, this, &ComPort::partialTimeout);
    connect(&port_, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &ComPort::onError);
    connect(&writer_, &ComRowWriter::stored, this, &ComPort::rowStored);
}

// Closing and the count below still report to host_, so the host must outlive this object.
ComPort::~ComPort()
{
    closeComPort();
    // Rows still waiting (a table held to the end) are dropped with the
    // writer: say how many.
    if (const int n = writer_.waiting())
        host_.status(kPrefix + QStringLiteral("не сохранено сообщений: %1").arg(n));
}

double ComPort::tzOffset() const { return session_.tzOffset; }

bool ComPort::openPort(QString* error)
{
    // A port that is still open is closed first, which also empties the framer and the line
    // buffer, so no old bytes mix with the new connection's.
    closePort();
    const QString device = comPortDevice(settings_.comPort);
    port_.setPortName(device);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setBaudRate(settings_.comSpeed);
    if (port_.open(QIODevice::ReadWrite)) {
        // A speed the driver cannot set fails the open.
        if (port_.baudRate() == settings_.comSpeed || port_.setBaudRate(settings_.comSpeed)) {
            lost_ = false;
            // Discards what the driver had already collected, so that reading starts with fresh
            // bytes.
            port_.clear();
            return true;
        }
        if (error)
            *error = QStringLiteral("%1 (%2): скорость %3 не поддерживается")
                         .arg(comPortName(settings_.comPort), device)
                         .arg(settings_.comSpeed);
        port_.close();
        return false;
    }
    if (error)
        *error = QStringLiteral("%1 (%2): %3").arg(comPortName(settings_.comPort), device, port_.errorString());
    return false;
}

// Drops the half-collected input with the port but leaves mode_ and tmCom_ alone, so that
// onError() can close the port and still have it reopened in the same mode. closeComPort() is the
// full stop.
void ComPort::closePort()
{
    partial_.stop();
    framer_.clear();
    lines_.clear();
    if (port_.isOpen())
        port_.close();
}

bool ComPort::connect_to_tarvisk()
{
    testing_ = false;
    tmTestCom_.stop();
    mode_ = Mode::Device;
    QString why;
    if (!openPort(&why)) {
        // A failed open can already have run onError(), which starts this timer while the mode is
        // Device; stopped here, it makes no retries after a failed connect.
        tmCom_.stop();
        mode_ = Mode::Closed;
        host_.status(restr(kPortNotOpened));
        host_.status(kPrefix + why);
        return false;
    }
    // comPeriod is in seconds and is held to at least one: 0 gives 1000 ms, 5 gives 5000 ms. An
    // interval of 0 would make the timer fire without pause.
    tmCom_.setInterval(std::max(1, settings_.comPeriod) * 1000);
    tmCom_.start();
    complained_ = false;
    host_.status(restr(kPortOpened));
    return true;
}

// Success here means only that the port opened. Whether a receiver is there is settled later
// through endTest(): by the first recognised sentence in nmeaLine(), or by tmTestCom_ running out.
bool ComPort::connect_to_gps()
{
    tmCom_.stop();
    tmTestCom_.stop();
    testing_ = false;
    mode_ = Mode::Nmea;
    nmea_.reset();
    nmea_.setPeriod(settings_.comPeriod);
    QString why;
    if (!openPort(&why)) {
        closePort();
        mode_ = Mode::Closed;
        host_.status(kPrefix + why);
        host_.showError(restr(kErrorTitle), restr(kNoReceiver));
        return false;
    }
    complained_ = false;
    testing_ = true;
    tmTestCom_.start();
    return true;
}

void ComPort::closeComPort()
{
    tmCom_.stop();
    tmTestCom_.stop();
    testing_ = false;
    lost_ = false;
    closePort();
    mode_ = Mode::Closed;
}

void ComPort::btCOMClick()
{
    framer_.clear();
    if (port_.isOpen()) {
        closePort();
        host_.status(restr(kPortClosed));
    }
    const SourceChannel channel = sourceKind(settings_.source()).channel();
    if (channel == SourceChannel::DeviceOnComPort) {
        connect_to_tarvisk();
        return;
    }
    if (channel != SourceChannel::NmeaReceiver)
        return;
    // The receiver is opened again without its test; its lines go on.
    tmCom_.stop();
    tmTestCom_.stop();
    testing_ = false;
    mode_ = Mode::Nmea;
    nmea_.setPeriod(settings_.comPeriod);
    QString why;
    if (openPort(&why)) {
        host_.status(restr(kPortOpened));
    } else {
        mode_ = Mode::Closed;
        host_.status(restr(kPortNotOpened));
        host_.status(kPrefix + why);
    }
}

// With the port closed a tick is an attempt to reopen it, otherwise a poll. After a reopening, the
// device is polled in the same tick, while a receiver needs no polls and the timer stops.
void ComPort::tmComTimer()
{
    if (!port_.isOpen()) {
        // The port went away: try it again on every tick.
        QString why;
        if (!openPort(&why)) {
            complain(restr(kPortError) + QStringLiteral(": ") + why);
            return;
        }
        host_.status(restr(kPortOpened));
        settled();
        if (mode_ == Mode::Nmea) {
            tmCom_.stop();
            return;
        }
    }
    // While a packet's row is being stored, the device is not asked for another; deviceRowStored()
    // lets polling go on.
    if (mode_ != Mode::Device || deviceRow_)
        return;
    if (port_.write(&kComPoll, 1) != 1)
        complain(restr(kPortError));
}

// Starting the timer again begins a full period, so the next poll comes one period after the last
// answer was dealt with.
void ComPort::resumePolling()
{
    if (!deviceRow_ && mode_ == Mode::Device)
        tmCom_.start();
}

void ComPort::tmTestComTimer()
{
    if (session_.closing)
        return;
    tmTestCom_.stop();
    if (testing_)
        endTest(false);
}

// A passed test leaves the port open and the mode at Nmea; a failed one closes both before the
// error is shown.
void ComPort::endTest(bool received)
{
    testing_ = false;
    tmTestCom_.stop();
    if (!received) {
        closePort();
        mode_ = Mode::Closed;
        host_.showError(restr(kErrorTitle), restr(kNoReceiver));
    }
    emit receiverTested(received);
}

void ComPort::onError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::PermissionError)
        return;
    // The error text has to be read before closePort(), because closing the device resets it.
    complain(restr(kPortError) + QStringLiteral(": ") + port_.errorString());
    closePort();
    if (mode_ == Mode::Closed)
        return;
    lost_ = true;
    // connect_to_gps() does not set this interval, as a receiver is not polled; here the timer
    // serves for the reopening attempts. In Device mode connect_to_tarvisk() has set it.
    if (mode_ == Mode::Nmea)
        tmCom_.setInterval(std::max(1, settings_.comPeriod) * 1000);
    // A timer already running is left alone, so that repeated errors do not keep pushing the next
    // attempt back.
    if (!tmCom_.isActive())
        tmCom_.start();
}

void ComPort::onReadyRead()
{
    const QByteArray bytes = port_.readAll();
    if (bytes.isEmpty())
        return;
    if (mode_ == Mode::Device)
        deviceBytes(bytes);
    else if (mode_ == Mode::Nmea)
        nmeaBytes(bytes);
}

// Reports the first trouble and then stays silent until complained_ is cleared, as a successful
// connect does; otherwise a missing port would add a line on each tick.
void ComPort::complain(const QString& line)
{
    if (complained_)
        return;
    complained_ = true;
    host_.status(kPrefix + line);
}

void ComPort::ack()
{
    if (port_.write(&kComAck, 1) != 1)
        complain(restr(kPortError));
}

void ComPort::deviceBytes(const QByteArray& bytes)
{
    const int index = host_.selectedObject();
    // Polling stops as soon as an answer begins, so that no second answer runs into this one. A
    // packet arriving as 10 and 8 bytes passes here twice: the first piece starts partial_, the
    // second stops it and completes the packet.
    tmCom_.stop();
    partial_.stop();
    switch (framer_.feed(bytes)) {
    case ComPacketFramer::Result::Partial:
        partial_.start();  // polling waits for the rest
        return;
    case ComPacketFramer::Result::Overflow:
        complain(QStringLiteral("ответ прибора длиннее %1 байт отброшен").arg(kComPacketSize));
        break;
    case ComPacketFramer::Result::BadCrc:
        complain(QStringLiteral("пакет с неверной контрольной суммой отброшен"));
        break;
    case ComPacketFramer::Result::Packet:
        devicePacket(index);
        break;
    }
    resumePolling();
}

void ComPort::partialTimeout()
{
    // Taken before the buffer is cleared, since the message below reports it.
    const int had = framer_.buffered();
    framer_.clear();
    if (mode_ != Mode::Device)
        return;
    complain(QStringLiteral("неполный пакет (%1 байт) отброшен").arg(had));
    resumePolling();
}

// The acknowledgement depends on the outcome: none without a selected object, at once for a record
// com_row() drops, and for a stored row only when rowStored() reports success.
void ComPort::devicePacket(int index)
{
    const double now = host_.localNow();
    host_.status(day_display_text(now) + restr(kPacket));
    IntakeObjects* objects = host_.objects();
    if (index < 0 || !objects) {
        host_.status(restr(kNoObject));
        return;
    }
    if (deviceRow_)
        return;  // unasked: the row before it is still being stored, no "Y"
    const int idObj = objects->idObjAt(index);
    host_.status(restr(kTakenFor) + QString::number(idObj));
    const DecodedRecord d = decode_com_record(framer_.record());
    const std::optional<pending_row> row = com_row(d, idObj, now, tzOffset());
    if (!row) {
        ack();  // a record the time rules drop is not sent again
        return;
    }
    const quint64 ticket = writer_.store(host_.connection(), *row, true);
    // The ticket is known here only after store() returns, so this relies on stored() arriving
    // later; a signal sent from within store() would find no matching row.
    deviceRow_ = DeviceRow{ticket, idObj, d, *row};
}

// Device and receiver rows share the writer and are told apart by ticket; a ticket found in
// neither place is ignored.
void ComPort::rowStored(quint64 ticket, bool ok, const QString& error)
{
    if (deviceRow_ && deviceRow_->ticket == ticket) {
        deviceRowStored(ok, error);
        return;
    }
    const auto it = nmeaRows_.find(ticket);
    if (it == nmeaRows_.end())
        return;
    // Copied out because erasing the map element ends the life of the entry.
    const mess_auto entry = it->second;
    nmeaRows_.erase(it);
    if (!ok) {
        complain(QStringLiteral("сообщение не сохранено: ") + error);
        return;
    }
    settled();
    if (host_.messageLogOn())
        host_.addtotable({entry});
    host_.refresh_bads();
}

void ComPort::deviceRowStored(bool ok, const QString& error)
{
    const DeviceRow done = *deviceRow_;
    // Released before the rest, because resumePolling() does nothing while a row is held; the copy
    // above keeps its data for use below.
    deviceRow_.reset();
    if (!ok) {
        complain(QStringLiteral("сообщение не сохранено, прибор повторит его: ") + error);
    } else {
        // The "Y" goes only to the port the packet came from.
        if (mode_ == Mode::Device && port_.isOpen())
            ack();
        settled();
        IntakeObjects* objects = host_.objects();
        // The index is looked up again from the id, as the object list may have changed while the
        // row was being stored. An object that is gone gets no live state, but the log entry is
        // still made.
        const int index = objects ? objects->ind_from_id_obj(done.idObj) : -1;
        if (index >= 0)
            com_live_state(*objects, index, done.record, done.idObj);
        if (host_.messageLogOn())
            host_.addtotable({com_window_entry(done.row, tzOffset(), objects)});
    }
    // With the port closed the timer is left as it is, so a pending attempt to reopen is not put
    // off.
    if (port_.isOpen())
        resumePolling();
}

void ComPort::nmeaBytes(const QByteArray& bytes)
{
    bool overflowed = false;
    const QStringList lines = lines_.feed(bytes, &overflowed);
    if (overflowed)
        complain(QStringLiteral("строка длиннее %1 байт отброшена").arg(NmeaLineBuffer::kMaxLine));
    for (const QString& line : lines) {
        nmeaLine(line);
        if (mode_ != Mode::Nmea)
            break;  // the test closed the port
    }
}

void ComPort::nmeaLine(const QString& line)
{
    const int index = host_.selectedObject();
    IntakeObjects* objects = host_.objects();
    // Without a selected object the line is still handled, with id 0, so the test and the position
    // panel work before an object is chosen.
    const int idObj = index >= 0 && objects ? objects->idObjAt(index) : 0;
    const NmeaReceiver::Outcome out = nmea_.handleLine(line, idObj, host_.localNow());
    // Any recognised sentence passes the test; it need not bring a position to show or a row to
    // store.
    if (out.sentence != NmeaReceiver::Line::Other && testing_)
        endTest(true);
    if (out.panel)
        host_.showFix(*out.panel);
    if (!out.store)
        return;
    const quint64 ticket = writer_.store(host_.connection(), out.store->row, false);
    // The log entry is made now and kept under its ticket until rowStored(). Several receiver rows
    // can wait at once, unlike the device's single row.
    nmeaRows_.emplace(ticket, nmea_window_entry(*out.store, tzOffset()));
    nmea_.stored();
}

}  // namespace corvane
