/*
 * Plays the remote service over real loopback sockets, so that client code can be run against
 * known answers and chosen faults. An accept thread gives each connection its own worker, which
 * gathers bytes, cuts them into frames, has the answer built and then writes it. Answers are built
 * under one mutex that also covers the accounts, objects, messages, faults and log, so a test may
 * change these while connections run. Progress through a listing is kept per connection number.
 * Writing happens outside the mutex, and the faults are applied there or while the answer is
 * built. start() must succeed before port() means anything, and stop() joins all threads.
 */
#include "tests/support/fake_service.h"

#include "intake/service_cipher.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "tests/support/test_caps.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace corvane::test {

namespace {

void sleep_ms(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// send() may take fewer bytes than offered, so the loop goes on from where it stopped.
// MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE could end the test
// process.
bool write_all(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

void put_be32(QByteArray& b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

// Gives 0 when fewer than four bytes remain, so a request with its start id cut off selects from
// id 0. The casts through quint8 keep bytes above 0x7F from being sign-extended into the higher
// bits.
quint32 get_be32(const QByteArray& b, qsizetype at)
{
    if (at + 4 > b.size())
        return 0;
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex().toUpper()); }

// Without a zero byte the length becomes -1, which makes mid() return all the rest.
QByteArray until_zero(const QByteArray& b, qsizetype from)
{
    const qsizetype z = b.indexOf('\0', from);
    return b.mid(from, z < 0 ? -1 : z - from);
}

}  // namespace

// Bitwise, top bit first, starting from 0. The single byte 0x01 becomes 0x0100, is shifted up to
// 0x8000, and the eighth step drops the top bit and leaves 0x1021.
quint16 peer_crc16(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// The sum covers the leading '$' too and goes out high byte first; serve() checks the same range
// when it looks for the end of a generation 1 frame.
static QByteArray with_crc(QByteArray f)
{
    const quint16 crc = peer_crc16(f);
    f.append(char(crc >> 8));
    f.append(char(crc & 0xFF));
    return f;
}

// The frame carries no length. A receiver has to find its end through the CRC.
QByteArray peer_frame_v1(const QByteArray& command, const QByteArray& payload)
{
    return with_crc("$" + command + payload);
}

// Seven header bytes, the payload and two CRC bytes: "NO" makes a frame of 11 bytes with the
// length field 00 02. The payload must stay below 65536 bytes to fit that field.
QByteArray peer_frame_v5(quint8 command, const QByteArray& payload)
{
    // The explicit 4 is needed because the literal contains zero bytes, at which a plain C string
    // would end.
    QByteArray f("$\x01\x00\x00", 4);
    f.append(char(command));
    f.append(char(payload.size() >> 8));
    f.append(char(payload.size() & 0xFF));
    f.append(payload);
    return with_crc(f);
}

// Works on whole blocks without padding: of 37 bytes the first 32 are processed and the tail is
// dropped, so callers pad before encrypting. A new context per call starts again from the same IV,
// which lets each list record be decrypted alone.
QByteArray peer_aes(const QByteArray& in, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
                      reinterpret_cast<const unsigned char*>(kServiceCipherKey),
                      reinterpret_cast<const unsigned char*>(kServiceCipherIv), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const int whole = int(in.size() - in.size() % 16);
    QByteArray out(whole + 16, '\0');
    int n = 0, t = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                     reinterpret_cast<const unsigned char*>(in.constData()), whole);
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &t);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + t);
    return out;
}

QByteArray peer_zlib(const QByteArray& plain)
{
    // compressBound() gives the worst-case size for the buffer; compress() then overwrites size
    // with the real length, to which the result is cut. The result is a bare zlib stream, without
    // the length prefix that qCompress() adds.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()));
    out.resize(qsizetype(size));
    return out;
}

FakeService::FakeService() = default;

// The threads use this object, so they have to end before its members are destroyed.
FakeService::~FakeService() { stop(); }

// The port is left at 0, so the system picks one, and getsockname() reads it back. The accept
// thread starts last because it needs the listening socket. After a failed bind or listen the
// socket stays in listenFd_ until stop() closes it.
bool FakeService::start()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0)
        return false;
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// The accept thread is joined first, since it is the one that adds to workers_; after that the
// vector can be walked without a lock. The listener is closed once nobody polls it. A second call
// finds nothing left to do, which lets a test stop the service before the destructor does.
void FakeService::stop()
{
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (auto& t : workers_)
        if (t.joinable())
            t.join();
    workers_.clear();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

void FakeService::setFaults(const FakeServiceFaults& f)
{
    std::lock_guard lock(mutex_);
    faults_ = f;
}

void FakeService::setAccount(const QByteArray& login, const QByteArray& password)
{
    std::lock_guard lock(mutex_);
    login_ = login;
    password_ = password;
}

void FakeService::setObjectLogin(const QByteArray& identity, const QByteArray& password)
{
    std::lock_guard lock(mutex_);
    objIdentity_ = identity;
    objPassword_ = password;
}

void FakeService::setObjects(const std::vector<FakeServiceObject>& objects)
{
    std::lock_guard lock(mutex_);
    objects_ = objects;
}

// Holds for one request: answer() takes the bytes and clears them. Empty bytes mean that there is
// no override.
void FakeService::setNextReply(const QByteArray& bytes)
{
    std::lock_guard lock(mutex_);
    nextReply_ = bytes;
}

QJsonArray FakeService::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

QByteArray FakeService::logJson() const { return QJsonDocument(log()).toJson(QJsonDocument::Compact); }

// Counts connections ended since the start, not those ended during the call. The count rises after
// the "closed" entry is logged, so on true the log already holds n such entries. The last check
// covers a close during the final sleep.
bool FakeService::waitClosed(int n, int timeoutMs) const
{
    const int capMs = testCapMs(timeoutMs);
    for (int waited = 0; waited < capMs; waited += 10) {
        if (closed_.load() >= n)
            return true;
        sleep_ms(10);
    }
    return closed_.load() >= n;
}

void FakeService::note(const QJsonObject& entry)
{
    std::lock_guard lock(mutex_);
    log_.append(entry);
}

void FakeService::acceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ even when no client connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int conn = ++connections_;
        // Noted before the worker starts, so "open" precedes this connection's requests in the
        // log. Connection numbers begin at 1.
        note({{"conn", conn}, {"event", "open"}});
        workers_.emplace_back([this, fd, conn] { serve(fd, conn); });
    }
}

// One read may hold part of a frame or several frames, so bytes collect in buf and the inner loop
// takes out complete frames until more input is needed. Frames are answered one after another in
// the order they came. On the way out the socket is closed first, then the event is logged, then
// closed_ is raised for waitClosed().
void FakeService::serve(int fd, int conn)
{
    QByteArray buf;
    bool open = true;
    while (open && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buf.append(chunk, n);
        for (;;) {
            const qsizetype start = buf.indexOf('$');
            if (start < 0) {
                buf.clear();
                break;
            }
            buf.remove(0, start);
            qsizetype size = 0;
            // A lone '$' cannot show its generation yet; it goes to the other branch, whose loop
            // does not run below six bytes, and waits there.
            if (buf.size() >= 2 && buf.at(1) == char(1)) {
                // The length sits in bytes 5 and 6, so seven bytes are needed to read it. The 9 is
                // the header plus the CRC: a length of 00 20 makes a frame of 41 bytes.
                if (buf.size() >= 7)
                    size = 9 + (quint8(buf.at(5)) << 8 | quint8(buf.at(6)));
                if (size == 0 || buf.size() < size)
                    break;
            } else {
                // Tries growing prefixes and takes the shortest whose last two bytes are the CRC
                // of what precedes them. Six is the smallest frame: '$', three letters and the
                // CRC. Without a match the bytes stay in buf until more arrive.
                for (qsizetype L = 6; L <= buf.size() && size == 0; ++L) {
                    const quint16 crc = quint16(quint8(buf.at(L - 2)) << 8 | quint8(buf.at(L - 1)));
                    if (peer_crc16(buf.left(L - 2)) == crc)
                        size = L;
                }
                if (size == 0)
                    break;
            }
            const QByteArray frame = buf.left(size);
            buf.remove(0, size);
            bool close = false;
            // answer() has released the mutex when it returns, so a slow reply holds up neither
            // the other connections nor a test calling a setter.
            QByteArray out = answer(conn, frame, &close);
            if (!out.isEmpty())
                reply(fd, out);
            FakeServiceFaults f;
            {
                std::lock_guard lock(mutex_);
                f = faults_;
            }
            // reply() has sent half by now, and the connection must end for the client to see a
            // cut reply. An unanswered request does not trigger this.
            if (f.closeMidReply && !out.isEmpty())
                close = true;
            if (close) {
                open = false;
                break;
            }
        }
    }
    ::close(fd);
    note({{"conn", conn}, {"event", "closed"}});
    ++closed_;
}

// The faults have an order: silent wins over the rest, then comes the delay, then the half reply,
// and splitting applies when none of these ended the call.
void FakeService::reply(int fd, QByteArray bytes)
{
    FakeServiceFaults f;
    {
        std::lock_guard lock(mutex_);
        f = faults_;
    }
    if (f.silent)
        return;
    // A late reply waits in slices, so that a delay longer than the test
    // does not hold the service's end.
    for (int waited = 0; waited < f.replyDelayMs && !stop_; waited += 10)
        sleep_ms(qMin(10, f.replyDelayMs - waited));
    if (stop_)
        return;
    if (f.closeMidReply) {
        write_all(fd, bytes.constData(), bytes.size() / 2);
        return;
    }
    // The step is rounded up: 10 bytes in 3 parts go out as 4, 4 and 2. Small replies can take
    // fewer pieces than asked, as 5 bytes in 4 parts go out as 2, 2 and 1. qMax keeps 0 parts from
    // dividing by zero.
    const int parts = qMax(1, f.splitParts);
    const qsizetype step = (bytes.size() + parts - 1) / parts;
    for (qsizetype off = 0; off < bytes.size(); off += step) {
        if (off > 0)
            sleep_ms(f.splitDelayMs);
        if (!write_all(fd, bytes.constData() + off, qMin(step, bytes.size() - off)))
            return;
    }
}

// Decodes one frame, builds its reply and logs it, all under the mutex, so the log order is the
// order in which requests took effect. The frame must be complete, as serve() cuts it: at least 6
// bytes in generation 1 and 9 in generation 5, which the fixed offsets below rely on.
QByteArray FakeService::answer(int conn, const QByteArray& frame, bool* close)
{
    std::unique_lock lock(mutex_);
    const FakeServiceFaults f = faults_;
    QByteArray override = nextReply_;
    nextReply_.clear();
    QJsonObject e{{"conn", conn}};
    QByteArray out;
    if (frame.at(1) != char(1)) {
        const QByteArray cmd = frame.mid(1, 3);
        const QByteArray payload = frame.mid(4, frame.size() - 6);
        e["gen"] = 1;
        e["cmd"] = QString::fromLatin1(cmd);
        if (cmd == "HAN") {
            out = peer_frame_v1("HAN", "Y");
        } else if (cmd == "AUT") {
            // Login and password each follow a length byte. With a login of 4 bytes, the
            // password's length is at index 5 and its text starts at 6. Missing parts read as
            // empty.
            const int l = payload.isEmpty() ? 0 : quint8(payload.at(0));
            const QByteArray login = payload.mid(1, l);
            const int p = payload.size() > 1 + l ? quint8(payload.at(1 + l)) : 0;
            const QByteArray pass = payload.mid(2 + l, p);
            e["login"] = QString::fromLatin1(login);
            e["password"] = QString::fromLatin1(pass);
            const bool ok = !f.refuseLogin && login == login_ && pass == password_;
            out = peer_frame_v1("AUT", ok ? "Y" : "N");
        } else {
            out = answerV1(conn, cmd, payload, e, close);
        }
    } else {
        const quint8 cmd = quint8(frame.at(4));
        const QByteArray payload = frame.mid(7, frame.size() - 9);
        e["gen"] = 5;
        e["cmd"] = int(cmd);
        bool handled = false;
        // The two logins are kept out of answerV5(), which serves an object already logged in.
        // Other commands go there first and fall back to the general answers below.
        if (cmd != 32 && cmd != 48)
            out = answerV5(conn, cmd, payload, e, close, &handled);
        // Tested by flag and not by an empty reply: a dropped message reply is empty on purpose
        // and must not turn into an acknowledgement.
        if (handled) {
        } else if (cmd == 32) {
            const QByteArray plain = peer_aes(payload, false);
            const QByteArray identity = plain.left(8);
            // The password ends at the first zero because the text is filled up to whole blocks: 8
            // identity bytes and 5 of password leave 3 bytes of filling.
            const QByteArray pass = until_zero(plain, 8);
            e["identity"] = hex(identity);
            e["password"] = QString::fromLatin1(pass);
            e["plainSize"] = int(plain.size());
            V1State& st = v1_[conn];
            // Reset before the search, so a login that matches no object also forgets the one
            // chosen earlier on this connection. If several objects match, the last one counts.
            st.object5 = -1;
            for (std::size_t k = 0; k < objects5_.size(); ++k)
                if (objects5_[k].identity == identity && objects5_[k].password == pass)
                    st.object5 = int(k);
            // A login set by setObjectLogin() is accepted without an object behind it; object5
            // then stays -1 and later commands get the general answers.
            const bool ok = !f.refuseLogin && ((identity == objIdentity_ && pass == objPassword_) || st.object5 >= 0);
            out = ok ? QByteArray(reinterpret_cast<const char*>(kServiceLoginAnswer.data()), kServiceLoginAnswer.size())
                     : peer_frame_v5(32, "NO");
        } else if (cmd == 48) {
            const QByteArray plain = peer_aes(payload, false);
            const QByteArray login = until_zero(plain, 0);
            // The password starts after the login's closing zero: for a 4-byte login, at index 5.
            const QByteArray pass = until_zero(plain, login.size() + 1);
            e["login"] = QString::fromLatin1(login);
            e["password"] = QString::fromLatin1(pass);
            e["plainSize"] = int(plain.size());
            if (f.refuseLogin || login != login_ || pass != password_) {
                out = peer_frame_v5(50, "NO");
            } else {
                QByteArray list;
                list.append(char(objects_.size()));
                for (std::size_t i = 0; i < objects_.size(); ++i) {
                    const FakeServiceObject& o = objects_[i];
                    // A record is 18 bytes plus the password: id cut or filled to 8, version,
                    // password length, password, and bcd cut or filled to 8. A password of 6 gives
                    // 24, filled to 32, since peer_aes() would drop an unfinished last block.
                    QByteArray rec = o.serviceId.leftJustified(8, '\0', true);
                    rec.append(char(o.version));
                    rec.append(char(o.password.size()));
                    rec.append(o.password);
                    rec.append(o.bcd.leftJustified(8, '\0', true));
                    while (rec.size() % 16)
                        rec.append('\0');
                    const QByteArray c = peer_aes(rec, true);
                    const bool last = i + 1 == objects_.size();
                    // With the overrun fault a last record of 32 bytes claims 132. The cap of 255
                    // keeps the claim within its one byte.
                    list.append(char(f.listOverrun && last ? qMin(255, int(c.size()) + 100) : int(c.size())));
                    list.append(c);
                }
                out = peer_frame_v5(49, list);
                // Cut after framing, so the header still gives the full length and the client is
                // left waiting for bytes that do not come. The CRC at the end goes first.
                if (f.truncateList > 0)
                    out.chop(qMin<qsizetype>(f.truncateList, out.size()));
            }
        } else if (cmd == 35) {
            // The settings record, decoded field by field.
            e["payload"] = hex(payload);
            // The readers below share this position and move it even past the end, so a short
            // record yields empty texts and zeros instead of reading outside the payload.
            qsizetype at = 0;
            auto text = [&]() {
                const int n = at < payload.size() ? quint8(payload.at(at)) : 0;
                const QByteArray t = payload.mid(at + 1, n);
                at += 1 + n;
                return QString::fromLatin1(t);
            };
            auto be16 = [&]() {
                const int v = at + 1 < payload.size() ? (quint8(payload.at(at)) << 8 | quint8(payload.at(at + 1))) : 0;
                at += 2;
                return v;
            };
            e["name"] = text();
            e["password"] = text();
            e["client"] = text();
            // Read just to step over a fourth text; without it the fields that follow would be
            // taken from the wrong place.
            text();
            e["rest"] = be16();
            e["group"] = at < payload.size() ? quint8(payload.at(at)) : 0;
            ++at;
            e["plate"] = text();
            e["fuel"] = hex(payload.mid(at, 4));
            at += 4;
            e["drivers"] = be16();
            // The number just read is the byte length of a block, which is skipped here; options
            // works the same way.
            at += e["drivers"].toInt();
            e["minfuel"] = be16();
            e["maxfuel"] = be16();
            e["capacity"] = be16();
            e["maxspeed"] = be16();
            e["options"] = be16();
            at += e["options"].toInt();
            e["hard"] = be16();
            e["size"] = int(payload.size());
            {
                V1State& st = v1_[conn];
                // At this point the position is at the first byte of the last block, whose length
                // is "hard". The index is checked again because setObjects5() may have put in a
                // shorter list since the login.
                if (st.object5 >= 0 && st.object5 < int(objects5_.size()))
                    objects5_[std::size_t(st.object5)].received = payload.mid(at, e["hard"].toInt());
            }
            // A rejection changes the reply alone; the settings have been stored and logged by
            // then.
            out = f.rejectSettings ? peer_frame_v5(35, "NO")
                                   : QByteArray(reinterpret_cast<const char*>(kServiceAck.data()), kServiceAck.size());
        } else {
            e["payload"] = hex(payload);
            out = QByteArray(reinterpret_cast<const char*>(kServiceAck.data()), kServiceAck.size());
        }
    }
    // Appended last because the branches and handlers above add their fields to the entry.
    log_.append(e);
    lock.unlock();
    // The override replaces the bytes sent, not the processing: the request has been logged and
    // its changes to the state stay.
    if (!override.isEmpty())
        return override;
    return out;
}

// Connections remember their object by index, so after this call a logged-in connection refers to
// whatever now stands at that place.
void FakeService::setObjects5(const std::vector<FakeServiceObject5>& objects)
{
    std::lock_guard lock(mutex_);
    objects5_ = objects;
}

std::vector<FakeServiceObject5> FakeService::objects5() const
{
    std::lock_guard lock(mutex_);
    return objects5_;
}

// Called with the mutex held.
QByteArray FakeService::messagePart(int conn, bool* close)
{
    V1State& st = v1_[conn];
    // The counter is shared by all connections and both generations, and setFaults() does not
    // reset it. It is at least 1 here, so a fault value of 0 matches nothing.
    ++messageReplies_;
    if (faults_.dropMessageReply == messageReplies_) {
        *close = true;
        return {};
    }
    QByteArray payload(1, '\0');
    put_be32(payload, quint32(st.pending5.size()));
    // A total of 0 ends the transfer. Five messages at two a part go out as 2, 2 and 1, each part
    // giving the total 5, and the next acknowledgement gets this closing part. Clearing open5
    // sends a later command 0 to the general answer.
    if (st.next5 >= st.pending5.size()) {
        payload = QByteArray(1, '\0');
        put_be32(payload, 0);
        st.open5 = false;
    }
    for (int k = 0; k < st.page5 && st.next5 < st.pending5.size(); ++k, ++st.next5) {
        const auto& m = st.pending5[st.next5];
        put_be32(payload, m.first);
        payload.append(char(m.second.size() >> 8));
        payload.append(char(m.second.size() & 0xFF));
        payload.append(m.second);
    }
    const QByteArray frame = peer_frame_v5(33, payload);
    // The finished frame is compressed as a whole, header and CRC included.
    return st.compressed ? peer_zlib(frame) : frame;
}

// Called with the mutex held; *handled false leaves the frame to the
// generic answer.
QByteArray FakeService::answerV5(int conn, quint8 cmd, const QByteArray& payload, QJsonObject& e, bool* close,
                                 bool* handled)
{
    V1State& st = v1_[conn];
    // Leaves *handled false, so a connection without an object gets the general answer.
    if (st.object5 < 0 || st.object5 >= int(objects5_.size()))
        return {};
    const FakeServiceObject5& o = objects5_[std::size_t(st.object5)];
    e["payload"] = hex(payload);
    e["object"] = hex(o.identity);
    if (cmd == 1) {
        *handled = true;
        return o.settings.isEmpty() ? peer_frame_v5(3, {}) : peer_frame_v5(2, o.settings);
    }
    if (cmd == 17) {
        *handled = true;
        return peer_frame_v5(o.updateCommand, o.update);
    }
    if (cmd == 33 && payload == QByteArray(1, char(0x10))) {
        *handled = true;
        return peer_frame_v5(33, o.parameters);
    }
    if (cmd == 33 && payload.size() >= 7) {
        *handled = true;
        // The low seven bits are the kind and bit 7 asks for compression. 82 00 0A 00 00 00 05
        // means kind 2, compressed, ten messages a part, ids from 5.
        const quint8 kind = quint8(payload.at(0)) & 0x7F;
        st.compressed = quint8(payload.at(0)) & 0x80;
        // At least 1, because a page of 0 would send parts without messages and the transfer would
        // not advance.
        st.page5 = qMax(1, quint8(payload.at(1)) << 8 | quint8(payload.at(2)));
        const quint32 from = get_be32(payload, 3);
        st.pending5.clear();
        st.next5 = 0;
        // The start id filters for kind 2; other kinds take the whole list. Messages stay in the
        // order the test gave.
        for (const auto& m : o.messages)
            if (kind != 2 || m.first >= from)
                st.pending5.push_back(m);
        st.open5 = true;
        return messagePart(conn, close);
    }
    // During an open transfer command 0 acknowledges the last part and so asks for the next one.
    if (cmd == 0 && st.open5) {
        *handled = true;
        return messagePart(conn, close);
    }
    return {};
}

void FakeService::setRecordsV1(const std::vector<QByteArray>& records)
{
    std::lock_guard lock(mutex_);
    recordsV1_ = records;
}

void FakeService::setMessagesV1(const std::vector<FakeServiceMessage>& messages, int firstPage)
{
    std::lock_guard lock(mutex_);
    messagesV1_ = messages;
    firstPage_ = firstPage;
}

QByteArray FakeService::login() const
{
    std::lock_guard lock(mutex_);
    return login_;
}

QByteArray FakeService::password() const
{
    std::lock_guard lock(mutex_);
    return password_;
}

QByteArray FakeService::devicePassword() const
{
    std::lock_guard lock(mutex_);
    return devicePassword_;
}

int FakeService::messagesLeft() const
{
    std::lock_guard lock(mutex_);
    return int(messagesV1_.size());
}

// Called with the mutex held.
QByteArray FakeService::messagePage(int conn, int count, bool* close)
{
    V1State& st = v1_[conn];
    // An empty GET frame tells the client that nothing is left. It goes out uncompressed and,
    // unlike the closing part of generation 5, is not counted as a message reply.
    const QByteArray nothing = peer_frame_v1("GET", {});
    if (st.nextMessage >= st.pending.size() && !st.first)
        return nothing;
    if (st.pending.empty())
        return nothing;
    ++messageReplies_;
    if (faults_.dropMessageReply == messageReplies_) {
        *close = true;
        return {};
    }
    QByteArray text;
    for (int k = 0; k < count && st.nextMessage < st.pending.size(); ++k, ++st.nextMessage) {
        const FakeServiceMessage& m = st.pending[st.nextMessage];
        QByteArray payload;
        // The total stands in the first frame of a listing and is 0 in the others. Three messages
        // at two a page carry 3 and 0, then 0 on the second page.
        put_be32(payload, st.first && k == 0 ? quint32(st.pending.size()) : 0);
        put_be32(payload, m.id);
        payload.append(m.device);
        text.append(peer_frame_v1("GET", payload));
    }
    st.first = false;
    // Changes the last byte, which belongs to the last frame's CRC. This comes before compression,
    // so the stream still unpacks and the error shows in the frame check.
    if (faults_.corruptMessageReply == messageReplies_ && !text.isEmpty())
        text[text.size() - 1] = char(text.at(text.size() - 1) ^ 0x5A);
    return st.compressed ? peer_zlib(text) : text;
}

// Called with the mutex held.
QByteArray FakeService::answerV1(int conn, const QByteArray& cmd, const QByteArray& payload, QJsonObject& e,
                                 bool* close)
{
    e["payload"] = hex(payload);
    // The request is still logged. HAN and AUT do not come through here, as answer() handles them
    // itself.
    if (!faults_.unanswered.isEmpty() && cmd == faults_.unanswered)
        return {};
    V1State& st = v1_[conn];
    // Must stand before the general GET, which would read 0x10 as an unknown kind and find no
    // messages. The reply holds the total, the record's number from 1, and the record. With two
    // records the client sees 2/1, then 2/2 after RCV, then an empty GET.
    if (cmd == "GET" && payload == QByteArray(1, char(0x10))) {
        st.nextRecord = 0;
        if (recordsV1_.empty())
            return peer_frame_v1("GET", {});
        QByteArray p;
        put_be32(p, quint32(recordsV1_.size()));
        put_be32(p, 1);
        p.append(recordsV1_[0]);
        st.nextRecord = 1;
        return peer_frame_v1("GET", p);
    }
    if (cmd == "RCV" && payload.isEmpty()) {
        // Compared with the present list, which RMO or ADD may have changed since the listing
        // began.
        if (st.nextRecord >= recordsV1_.size())
            return peer_frame_v1("GET", {});
        QByteArray p;
        put_be32(p, quint32(recordsV1_.size()));
        put_be32(p, quint32(st.nextRecord + 1));
        p.append(recordsV1_[st.nextRecord++]);
        return peer_frame_v1("GET", p);
    }
    if (cmd == "GET" && !payload.isEmpty()) {
        const quint8 kind = quint8(payload.at(0)) & 0x7F;
        st.compressed = quint8(payload.at(0)) & 0x80;
        // The selection is copied per connection, so DEL or setMessagesV1() does not disturb a
        // listing in progress.
        st.pending.clear();
        st.nextMessage = 0;
        st.first = true;
        for (const FakeServiceMessage& m : messagesV1_) {
            bool take = false;
            // Kinds select by first id, first time, object with first id, or a time span whose end
            // is excluded: a span from 100 to 200 takes 199 but not 200. An unknown kind selects
            // nothing.
            switch (kind) {
            case 0: take = m.id >= get_be32(payload, 1); break;
            case 1: take = m.unixTime >= get_be32(payload, 1); break;
            case 2:
                take = payload.size() >= 7 && m.objectId == (quint8(payload[1]) << 8 | quint8(payload[2]))
                    && m.id >= get_be32(payload, 3);
                break;
            case 3: take = m.unixTime >= get_be32(payload, 1) && m.unixTime < get_be32(payload, 5); break;
            }
            if (take)
                st.pending.push_back(m);
        }
        // Pages go out in rising id order, however the test listed the messages.
        std::sort(st.pending.begin(), st.pending.end(),
                  [](const FakeServiceMessage& a, const FakeServiceMessage& b) { return a.id < b.id; });
        return messagePage(conn, firstPage_, close);
    }
    // Here the byte is the page size; the RCV that steps through object records has no payload.
    if (cmd == "RCV" && payload.size() == 1)
        return messagePage(conn, quint8(payload.at(0)), close);
    if (cmd == "RMO" && payload.size() == 2) {
        const int number = quint8(payload.at(0)) << 8 | quint8(payload.at(1));
        e["number"] = number;
        // A record begins with a length byte and a text, and the number follows: with a text of 3
        // bytes it is at indexes 4 and 5. Shorter records are kept, and the answer is "Y" even
        // when nothing matched.
        std::erase_if(recordsV1_, [number](const QByteArray& r) {
            const int n = r.isEmpty() ? 0 : quint8(r.at(0));
            return r.size() >= n + 3 && (quint8(r.at(n + 1)) << 8 | quint8(r.at(n + 2))) == number;
        });
        return peer_frame_v1("RMO", "Y");
    }
    if (cmd == "ADD" && !payload.isEmpty()) {
        // An added object is listed like the others: its record is the
        // object record of the list.
        const int n = quint8(payload.at(0));
        // A record too short to hold a number is logged without one but still added.
        if (payload.size() >= n + 3)
            e["number"] = quint8(payload.at(n + 1)) << 8 | quint8(payload.at(n + 2));
        recordsV1_.push_back(payload);
        return peer_frame_v1("ADD", "Y");
    }
    if (cmd == "DEL") {
        messagesV1_.clear();
        return peer_frame_v1("DEL", "Y");
    }
    if (cmd == "CHA") {
        QByteArray parts[4];
        qsizetype at = 0;
        // Four texts, each after its length byte; the fourth is read but not stored. Missing ones
        // become empty. The new login and password apply to the next AUT or command 48 on
        // whichever connection it comes.
        for (QByteArray& part : parts) {
            const int n = at < payload.size() ? quint8(payload.at(at)) : 0;
            part = payload.mid(at + 1, n);
            at += 1 + n;
        }
        e["login"] = QString::fromLatin1(parts[0]);
        e["password"] = QString::fromLatin1(parts[1]);
        e["devicePassword"] = QString::fromLatin1(parts[2]);
        login_ = parts[0];
        password_ = parts[1];
        devicePassword_ = parts[2];
        return peer_frame_v1("CHA", "Y");
    }
    return peer_frame_v1(cmd, "N");
}

BlackHoleListener::BlackHoleListener() = default;

BlackHoleListener::~BlackHoleListener()
{
    for (int fd : fillers_)
        ::close(fd);
    if (fd_ >= 0)
        ::close(fd_);
}

bool BlackHoleListener::start()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A backlog of 0 keeps the accept queue as small as the system allows, so a few connections
    // are enough to fill it.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0)
        return false;
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Fill the accept queue: connects that are never accepted.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang here. The
        // results are ignored, and the sockets stay open until the destructor so that they keep
        // their places in the queue.
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers_.push_back(c);
    }
    // Gives the loopback handshakes time to settle, so that the queue is full before the test
    // connects.
    sleep_ms(50);
    return true;
}

}  // namespace corvane::test
