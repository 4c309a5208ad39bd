#pragma once
// The link to the security program Halvorn: a TCP client on the main
// thread, event-driven. It builds and sends the packets, frames and reads
// what arrives, keeps the link lamp, and runs the connection sequence of
// the button btHalvorn as a state machine moved on by its timers and the
// socket's signals (no nested event loops):
//
//   start the program when it is not running (and wait for the operator's
//   OK) -> show the connect window -> one second -> connect -> connected:
//   100 ms -> ping (6005) -> answer 1006: 100 ms -> message format (6009)
//   -> done: the connect window closes.
//
// Cancel in the connect window or a socket error ends the sequence; a link
// that is not up then releases the button. A dropped connection puts the
// lamp to 0 and releases the button.
//
// What it shows or stores goes through HalvornLinkHost (the wiring).
//
// Received bytes are read in bounded steps: at most kReadStepBytes into the
// framer and at most kStepPieces packets or dropped pieces handled, then
// the next step is a zero timer away, so a burst from the peer never holds
// the main thread; the socket keeps at most kReadBufferBytes, the rest
// waits in the peer's TCP window. Dropped bytes reach the status log as
// HalvornJunkReport says: a few lines of their own in a window of time,
// then one line with the count of the rest, not a line per piece.
#include "intake/halvorn_packet.h"
#include "platform/process_list.h"
#include "shell/form_defaults.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace corvane {

struct Settings;

// The link lamp: flags and countdowns in lamp-timer ticks.
struct HalvornLamp {
    bool connected = false;
    bool writing = false;
    bool reading = false;
    bool shownWriting = false;
    bool shownReading = false;
    qint16 writeCountdown = 0;
    qint16 readCountdown = 0;
};

class HalvornLinkHost {
public:
    virtual ~HalvornLinkHost() = default;
    // add_to_log_halvorn: a line of the link log (time and two spaces added).
    virtual void addLogLine(const QString& line) = 0;
    // Picture `image` of the lamp into imgNet (0 off, 1 connected, 2 writing,
    // 3 reading, 4 both).
    virtual void put_net(int image) = 0;
    // btHalvorn goes up (without a click).
    virtual void releaseButton() = 0;
    // The security program was started: the operator's OK (modal balloon).
    virtual void confirmStarted() = 0;
    // The connect window during the sequence (coordinate controls hidden)
    // and its end.
    virtual void showConnecting() = 0;
    virtual void closeConnecting() = 0;
    // Received bytes that are not a whole packet of their command (a length
    // out of range, a cut packet): a line for the status log.
    virtual void badPacket(const QString& line) = 0;
    // A received event (1010) and coordinate request (1011).
    virtual void halvornEvent(const HalvornEvent& e) = 0;
    virtual void coordRequest(const HalvornRequest& r) = 0;
};

class HalvornLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kLampTicks = 10;
    static constexpr int kStartPauseMs = 1000;
    static constexpr int kStepPauseMs = 100;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    static constexpr qint64 kReadStepBytes = 16 * 1024;
    static constexpr int kStepPieces = 256;
    // What the running program is called in the process list.
    static constexpr char kProgramName[] = "halvorn.exe";

    enum class Step { Off, Connecting, Pinging, Done };

    HalvornLink(Settings& settings, HalvornLinkHost& host, QObject* parent = nullptr);
    ~HalvornLink() override;

    // btHalvornClick: down switches the link on, up switches it off.
    void btHalvornClick(bool down);
    // Cancel in the connect window: the ping failed, the sequence ends.
    void cancel();

    void socket_connect();
    void socket_disconnect();
    bool send_buf_halvorn(const QByteArray& bytes);
    bool send_command(quint16 command);  // an 11-byte packet (6005)
    bool mess_on_halvorn();              // 6009
    bool set_coords_halvorn(double lat, double lon, int object, int partition);  // 6012

    // The lamp timer's step: counts down, draws the lamp when it changed.
    bool put_status_halvorn();
    void reset_status_halvorn();
    void soc_write();

    // Get_Processes: the running programs' names.
    static QStringList Get_Processes();
    // The names Get_Processes gives for these processes.
    static QStringList processNames(const QList<ProcessInfo>& processes);
    // Whether the security program runs (its name in lower case).
    static bool programRunning(const QStringList& names);

    bool active() const;
    Step step() const { return step_; }
    bool connectBreak() const { return connectBreak_; }
    bool pingWaiting() const { return pingWaiting_; }
    bool pingFailed() const { return pingFailed_; }
    const HalvornLamp& lamp() const { return lamp_; }
    // The event texts of the log lines (the current language's).
    QList<HalvornEventName> eventNames;
    // Tests: the program list in place of the system's.
    std::function<QStringList()> processes;

signals:
    // The sequence has ended (connected or not).
    void sequenceEnded(bool connected);

private:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();
    // One bounded step of reading: bytes from the socket into the framer
    // when it waits for more, then readFramed; the next step is queued
    // while bytes or pieces are left.
    void readStep();
    // Takes out at most `pieces` of what the framer holds and, while a
    // packet is left unfinished, times its give-up. True when the framer
    // waits for more bytes.
    bool readFramed(int pieces);
    // A dropped piece of received bytes: `line` for the status log, or
    // only counted once the window has had its lines (HalvornJunkReport).
    void dropped(const QString& line, qsizetype bytes);
    // The link closes: the line of the pieces counted, if any.
    void junkEnd();
    void onBytesWritten();
    void afterPause(int ms, void (HalvornLink::*next)());
    void connectStep();
    void pingStep();
    void formatStep();
    void finishSequence();
    void handle(const QByteArray& packet);
    void releaseLink();

    Settings& settings_;
    HalvornLinkHost& host_;
    QTcpSocket* socket_ = nullptr;
    QTimer* pause_ = nullptr;
    QTimer* giveUp_ = nullptr;  // a packet not whole within kHalvornGiveUpMs
    QTimer* nextStep_ = nullptr;  // the next read step (zero timer)
    QTimer* junkTimer_ = nullptr; // the line of the counted pieces when their window ends
    HalvornJunkReport junk_;
    bool framerWaits_ = true;    // the framer has handed out all it can
    QElapsedTimer clock_;
    void (HalvornLink::*next_)() = nullptr;
    HalvornFramer framer_;
    HalvornLamp lamp_;
    Step step_ = Step::Off;
    bool connectBreak_ = false;
    bool pingWaiting_ = false;
    bool pingFailed_ = false;
    bool closing_ = false;
};

}  // namespace corvane
