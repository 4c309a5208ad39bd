#pragma once
// The remote service for tests: one loopback listener that speaks both
// protocol generations (told apart by byte 1 of a frame: a letter in
// generation 1, 1 in generation 5). It answers HAN, AUT, command 32 (the
// object login) and command 48 (the account login, answered by the
// command-49 object list, every record encrypted on its own), keeps a JSON
// log of every decoded request and connection event, and has a switchboard
// of faults. Blocking POSIX sockets, a thread per connection; built from the
// wire format here, not from the client's code (only the shared constants
// are taken from the client's headers).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

struct FakeServiceFaults {
    int splitParts = 1;       // every reply written in this many pieces ...
    int splitDelayMs = 0;     // ... this far apart
    int replyDelayMs = 0;     // a late reply
    bool closeMidReply = false;  // half the reply, then the connection closes
    bool refuseLogin = false;    // AUT, 32 and 48 are refused
    bool silent = false;         // no reply at all
    int truncateList = 0;        // the object list loses this many bytes at its end
    bool listOverrun = false;    // the last record's length runs past the end
    QByteArray unanswered;       // generation 1: this command gets no reply
    int dropMessageReply = 0;    // the n-th message reply (1: the first) closes the connection instead
    int corruptMessageReply = 0; // the n-th message reply loses its last byte inside the stream
    bool rejectSettings = false; // command 35 is answered with another frame than the ack
};

// An object of generation 5: its login, its settings record (command 1),
// its parameters (command 33 with 0x10) and its messages, numbered per
// object (command 33, parts acknowledged with command 0).
struct FakeServiceObject5 {
    QByteArray identity = QByteArray(8, '\0');
    QByteArray password;
    QByteArray settings;    // none: command 1 gets no settings frame
    QByteArray update;      // command 17: the settings for update
    quint8 updateCommand = 2;  // the command byte of the answer to 17
    QByteArray received;    // the device settings of the last command 35
    QByteArray parameters;  // the payload of the parameters reply
    std::vector<std::pair<quint32, QByteArray>> messages;
};

// A message the service keeps for the account (generation 1).
struct FakeServiceMessage {
    quint32 id = 0;
    QByteArray device;    // the device packet
    quint16 objectId = 0;
    quint32 unixTime = 0;
};

struct FakeServiceObject {
    QByteArray serviceId;  // 8 bytes
    quint8 version = 5;
    QByteArray password;
    QByteArray bcd;        // 8 bytes
};

// CRC-16/XMODEM, kept here apart from the client's own.
quint16 peer_crc16(const QByteArray& bytes);
QByteArray peer_frame_v1(const QByteArray& command, const QByteArray& payload);
QByteArray peer_frame_v5(quint8 command, const QByteArray& payload);
QByteArray peer_aes(const QByteArray& in, bool encrypt);
QByteArray peer_zlib(const QByteArray& plain);

class FakeService {
public:
    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Listens on 127.0.0.1, any free port.
    bool start();
    void stop();
    quint16 port() const { return port_; }

    void setFaults(const FakeServiceFaults& f);
    void setAccount(const QByteArray& login, const QByteArray& password);
    // The object login that command 32 accepts: 8 identity bytes and password.
    void setObjectLogin(const QByteArray& identity, const QByteArray& password);
    void setObjects(const std::vector<FakeServiceObject>& objects);
    // Generation 1: the object records of "GET" 0x10 (each the bytes from
    // byte 12 of its reply), and the account's messages ("GET" with bit 7,
    // then "RCV" pages). `firstPage` messages go in the first reply.
    void setRecordsV1(const std::vector<QByteArray>& records);
    void setMessagesV1(const std::vector<FakeServiceMessage>& messages, int firstPage = 200);
    void setObjects5(const std::vector<FakeServiceObject5>& objects);
    std::vector<FakeServiceObject5> objects5() const;
    // The login and passwords the service holds (after CHA) and whether
    // DEL emptied the messages.
    QByteArray login() const;
    QByteArray password() const;
    QByteArray devicePassword() const;
    int messagesLeft() const;
    // The next reply, whatever the request, is these bytes (split by the
    // faults like any other).
    void setNextReply(const QByteArray& bytes);

    // Every decoded request and connection event, in order.
    QJsonArray log() const;
    QByteArray logJson() const;
    int connections() const { return connections_.load(); }
    // Waits until `n` connections have ended.
    bool waitClosed(int n, int timeoutMs) const;

private:
    void acceptLoop();
    void serve(int fd, int conn);
    void reply(int fd, QByteArray bytes);
    void note(const QJsonObject& entry);
    QByteArray answer(int conn, const QByteArray& frame, bool* close);
    QByteArray answerV1(int conn, const QByteArray& cmd, const QByteArray& payload, QJsonObject& e, bool* close);
    QByteArray messagePage(int conn, int count, bool* close);
    QByteArray answerV5(int conn, quint8 cmd, const QByteArray& payload, QJsonObject& e, bool* close,
                        bool* handled);
    QByteArray messagePart(int conn, bool* close);

    // Per connection: where the object records and the messages stand.
    struct V1State {
        std::size_t nextRecord = 0;
        std::vector<FakeServiceMessage> pending;
        std::size_t nextMessage = 0;
        bool first = true;
        bool compressed = false;
        // Generation 5: the object logged in, its messages still to send.
        int object5 = -1;
        std::vector<std::pair<quint32, QByteArray>> pending5;
        std::size_t next5 = 0;
        int page5 = 200;
        bool open5 = false;
    };

    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    FakeServiceFaults faults_;
    QByteArray login_ = "demo";
    QByteArray password_ = "secret";
    QByteArray objIdentity_ = QByteArray(8, '\0');
    QByteArray objPassword_;
    std::vector<FakeServiceObject> objects_;
    QByteArray nextReply_;
    QJsonArray log_;
    QByteArray devicePassword_ = "470913";
    std::vector<QByteArray> recordsV1_;
    std::vector<FakeServiceMessage> messagesV1_;
    int firstPage_ = 200;
    int messageReplies_ = 0;
    std::map<int, V1State> v1_;
    std::vector<FakeServiceObject5> objects5_;
};

// A listener whose queue is full, so that a connect never completes.
class BlackHoleListener {
public:
    BlackHoleListener();
    ~BlackHoleListener();
    bool start();
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    std::vector<int> fillers_;
    quint16 port_ = 0;
};

}  // namespace corvane::test
