/*
 * Serves prepared HTTP answers on the loopback address and records the requests and how much of
 * each body was sent. Each accepted socket gets a Connection, which cuts requests out of the
 * incoming bytes, asks replyFor() for the answer and sends it piece by piece. Connections write
 * straight into the server's request and body lists. Everything runs on the event loop without
 * locks, so a test must let events run for an answer to progress.
 */
#include "tests/support/fake_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace corvane::test {
namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Applies only while the blank line that ends the headers has not arrived; a larger buffer then
// drops the connection.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// A made-up body goes out in pieces of this size, and only while the socket
// holds less than kPumpHighBytes not yet taken by the system.
constexpr qint64 kPumpPieceBytes = 64 * 1024;
constexpr qint64 kPumpHighBytes = 256 * 1024;

}  // namespace

// The target without its query: "/a?x=1" gives "/a".
QByteArray HttpRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// The first header of that name wins. A missing header and an empty one both give an empty result.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpReply HttpReply::bytes(QByteArray body, QByteArray contentType, int status)
{
    HttpReply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.chunks = {std::move(body)};
    return r;
}

QByteArray HttpReply::body() const
{
    QByteArray all;
    for (const QByteArray& c : chunks)
        all += c;
    return all;
}

// One client connection: reads requests one after another and answers each
// before it looks at the next.
class FakeHttpServer::Connection : public QObject {
public:
    Connection(FakeHttpServer* owner, QTcpSocket* socket)
        : QObject(owner)
        , m_owner(owner)
        , m_socket(socket)
    {
        // The socket comes as a child of the QTcpServer; taking it over ties its life to this
        // connection.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_generating)
                pump();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            // A disconnect counts as the client's doing unless this side set m_closing first, so
            // every deliberate close must set that flag beforehand.
            bodyOver(!m_closing);
            deleteLater();
        });
    }

    void drop()
    {
        m_closing = true;
        // The record is closed before abort(), whose disconnected signal then finds nothing left
        // to end.
        bodyOver(false);
        m_socket->abort();
        deleteLater();
    }

private:
    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer()
    {
        // While an answer is in progress, further requests stay in m_buffer; sendNextChunk() calls
        // back here once the answer is done.
        while (!m_busy) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > kMaxHeaderBytes)
                    drop();
                return;
            }
            HttpRequest request;
            // Splitting at LF leaves a CR on each line, which trimmed() removes.
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            if (first.size() != 3) {
                m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_socket->disconnectFromHost();
                m_buffer.clear();
                return;
            }
            request.method = first.at(0);
            request.target = first.at(1);
            request.version = first.at(2);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            // The 4 is the blank line's CR LF CR LF: with end at 100 and a length of 20, the
            // request is complete at 124 bytes. A missing Content-Length reads as 0.
            if (m_buffer.size() < end + 4 + length)
                return;  // the body is still coming
            request.body = m_buffer.mid(end + 4, length);
            // Removes just this request, so the start of a following one stays in the buffer.
            m_buffer.remove(0, end + 4 + length);
            respond(request);
        }
    }

    void respond(const HttpRequest& request)
    {
        m_owner->m_requests.append(request);
        // The reply is copied before the signal goes out, so a slot that changes what is served
        // affects later requests and not this one.
        const HttpReply reply = m_owner->replyFor(request);
        emit m_owner->requestReceived(request);  // may not delete us: we are children of the server

        m_close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0
                  || request.version == "HTTP/1.0";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        if (reply.neverAnswer) {
            m_busy = true;  // and stays so: nothing more is read or sent here
            return;
        }
        const QByteArray body = reply.body();
        const qint64 length = body.size() + reply.generatedBytes;
        if (reply.noContentLength)
            m_close = true;  // the end of the body is the end of the connection
        else
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!reply.contentType.isEmpty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += m_close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        m_socket->write(head);

        // A HEAD answer keeps the Content-Length of the full body but sends none of it. Its record
        // has length 0, so it can't count as cut short.
        const bool headOnly = request.method == "HEAD";
        m_pending = headOnly ? QList<QByteArray>{} : reply.chunks;
        m_generateLeft = headOnly ? 0 : reply.generatedBytes;
        SentBody record;
        record.target = request.target;
        record.length = headOnly ? 0 : length;
        m_owner->m_bodies.append(record);
        // An index is kept instead of a reference because other connections append to the same
        // list, which may move its elements.
        m_record = int(m_owner->m_bodies.size()) - 1;
        m_delayMs = reply.chunkDelayMs;
        m_dropAfter = reply.dropAfterChunks;
        m_sent = 0;
        m_busy = true;
        sendNextChunk();
    }

    void sendNextChunk()
    {
        // A limit of 0 closes right after the head, while one above the number of pieces never
        // takes effect. disconnectFromHost() still sends what is waiting, and m_busy stays set so
        // no other request is answered.
        if (m_dropAfter >= 0 && m_sent >= m_dropAfter) {
            // Close once the pieces sent so far are out, short of Content-Length.
            m_pending.clear();
            m_generateLeft = 0;
            m_generating = false;
            m_buffer.clear();
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (m_pending.isEmpty()) {
            if (m_generateLeft > 0) {
                m_generating = true;
                pump();
                return;
            }
            // The body counts as ended once the socket has been given all of it, which may be
            // before the client has received it.
            bodyOver(false);
            m_busy = false;
            if (m_close) {
                m_closing = true;
                m_socket->disconnectFromHost();
                return;
            }
            processBuffer();
            return;
        }
        const QByteArray piece = m_pending.takeFirst();
        countSent(piece.size());
        m_socket->write(piece);
        m_socket->flush();
        ++m_sent;
        // The last piece ends the answer without a trailing delay. With a drop limit set, the
        // timer runs first, so the close comes one delay after the last piece.
        if (m_pending.isEmpty() && m_dropAfter < 0) {
            sendNextChunk();
            return;
        }
        QPointer<Connection> self(this);
        // Even a delay of 0 goes through the event loop, so other events can run between pieces.
        QTimer::singleShot(m_delayMs, this, [self] {
            if (self)
                self->sendNextChunk();
        });
    }

    // The made-up body: more filler whenever the socket has taken most of
    // what it was given; the answer ends as the pieces do.
    void pump()
    {
        static const QByteArray filler(kPumpPieceBytes, 'x');
        // The limit is tested before each piece, so the socket may hold up to almost one piece
        // more than it. A body of 150000 bytes goes out as 65536, 65536 and 18928; when the loop
        // stops early, bytesWritten resumes it.
        while (m_generateLeft > 0 && m_socket->state() == QAbstractSocket::ConnectedState
               && m_socket->bytesToWrite() < kPumpHighBytes) {
            const qint64 n = qMin(m_generateLeft, kPumpPieceBytes);
            m_generateLeft -= n;
            countSent(n);
            m_socket->write(filler.constData(), n);
        }
        if (m_generateLeft == 0) {
            // Cleared first, so that later bytesWritten signals do not enter pump() again for a
            // finished body.
            m_generating = false;
            sendNextChunk();
        }
    }

    void countSent(qint64 n)
    {
        // Counts bytes handed to the socket, not bytes the client has read.
        if (m_record >= 0)
            m_owner->m_bodies[m_record].sent += n;
    }

    // The answer in progress has ended: sent whole, or its connection closed
    // (by the client when `byClient`).
    void bodyOver(bool byClient)
    {
        if (m_record < 0)
            return;
        SentBody& record = m_owner->m_bodies[m_record];
        // Forgetting the record makes a second call do nothing, as when a connection closes after
        // its answer was complete.
        m_record = -1;
        if (record.ended)
            return;
        record.ended = true;
        // With a length of 1000 and 400 sent, a close by the client counts as a cut; the same
        // close by the server does not.
        record.cutByClient = byClient && record.sent < record.length;
        // Emitted last, so slots see the finished record.
        emit m_owner->bodyEnded();
    }

    FakeHttpServer* m_owner;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    QList<QByteArray> m_pending;
    int m_delayMs = 0;
    // A negative value means the answer is never cut.
    int m_dropAfter = -1;
    int m_sent = 0;
    qint64 m_generateLeft = 0;
    bool m_generating = false;  // the pieces are out; the made-up body goes
    int m_record = -1;  // the answer in progress in the owner's list
    // An answer is in progress, or withheld for good; no further request is taken from the buffer.
    bool m_busy = false;
    // Set anew for each request: close the connection once this answer is out.
    bool m_close = false;
    bool m_closing = false;  // the server closes this connection itself
};

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    m_server->listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() = default;

void FakeHttpServer::stopListening()
{
    // Read before close(), after which serverPort() gives 0. resumeListening() needs it to come
    // back at the same address.
    m_port = m_server->serverPort();
    m_server->close();
    dropConnections();
}

bool FakeHttpServer::resumeListening()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_port);
}

bool FakeHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeHttpServer::url(const QByteArray& path) const
{
    // Uses the current port, so take the URL while the server is listening.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + QString::fromLatin1(path));
}

void FakeHttpServer::serve(const QByteArray& path, HttpReply reply)
{
    // The key may include a query, since replyFor() tries the full target before the bare path. A
    // second call for the same key replaces the first.
    m_replies.insert(path, std::move(reply));
}

void FakeHttpServer::serveBytes(const QByteArray& path, const QByteArray& body, const QByteArray& contentType)
{
    serve(path, HttpReply::bytes(body, contentType));
}

bool FakeHttpServer::serveFile(const QByteArray& path, const QString& filePath, const QByteArray& contentType)
{
    QFile f(filePath);
    // The contents are read now, so later changes to the file do not show. On failure, an earlier
    // reply for the path stays in place.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    serveBytes(path, f.readAll(), contentType);
    return true;
}

void FakeHttpServer::serveStatus(const QByteArray& path, int status, const QByteArray& body)
{
    serve(path, HttpReply::bytes(body, {}, status));
}

void FakeHttpServer::serveSlow(const QByteArray& path, const QList<QByteArray>& chunks, int delayMs,
                               const QByteArray& contentType)
{
    HttpReply r;
    r.chunks = chunks;
    r.chunkDelayMs = delayMs;
    r.contentType = contentType;
    serve(path, std::move(r));
}

void FakeHttpServer::remove(const QByteArray& path)
{
    m_replies.remove(path);
    m_ranged.remove(path);
}

void FakeHttpServer::serveRanged(const QByteArray& path, const QByteArray& body, const QByteArray& etag,
                                 int chunkBytes, int delayMs)
{
    // Kept apart from m_replies and looked up first, so it hides a plain reply for the same path.
    m_ranged.insert(path, RangedFile{body, etag, chunkBytes, delayMs});
}

// Builds the whole answer or the requested part. For a body of 1000 bytes, "bytes=200-299" gives
// status 206, "bytes 200-299/1000" and 100 bytes, and "bytes=200-" runs to byte 999.
HttpReply FakeHttpServer::rangedReply(const RangedFile& file, const HttpRequest& request)
{
    HttpReply r;
    r.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    if (!file.etag.isEmpty())
        r.headers.append({QByteArray("ETag"), file.etag});
    const qsizetype size = file.body.size();
    qsizetype from = 0;
    qsizetype to = size - 1;
    const QByteArray range = request.header("Range");
    if (range.startsWith("bytes=")) {
        const QList<QByteArray> ends = range.mid(6).split('-');
        bool okFrom = false;
        from = ends.value(0).trimmed().toLongLong(&okFrom);
        bool okTo = false;
        const qsizetype last = ends.value(1).trimmed().toLongLong(&okTo);
        // Without a readable end, the range runs to the last byte; an end past the body is clipped
        // to it.
        if (okTo)
            to = qMin(last, size - 1);
        // A start at or past the end gets 416 with the full size and no body, so any range of an
        // empty body ends here.
        if (!okFrom || from >= size || from > to) {
            r.status = 416;
            r.headers.append({"Content-Range", "bytes */" + QByteArray::number(size)});
            return r;
        }
        r.status = 206;
        r.headers.append({QByteArray("Content-Range"), "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                                               + QByteArray::number(size)});
    }
    const QByteArray part = file.body.mid(from, to - from + 1);
    // Without a chunk size the part goes out in one piece; with 40, a part of 100 bytes becomes
    // 40, 40 and 20.
    const qsizetype step = file.chunkBytes > 0 ? file.chunkBytes : qMax<qsizetype>(part.size(), 1);
    for (qsizetype at = 0; at < part.size(); at += step)
        r.chunks.append(part.mid(at, step));
    r.chunkDelayMs = file.delayMs;
    return r;
}

void FakeHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

int FakeHttpServer::requestCount(const QByteArray& path) const
{
    int n = 0;
    for (const HttpRequest& r : m_requests)
        if (r.target == path || r.path() == path)
            ++n;
    return n;
}

void FakeHttpServer::dropConnections()
{
    // drop() can emit bodyEnded, and a slot may call back into the server, so the loop runs over a
    // copy. Pointers to connections already deleted are null and skipped.
    const QList<QPointer<Connection>> connections = m_connections;
    m_connections.clear();
    for (const QPointer<Connection>& c : connections)
        if (c)
            c->drop();
}

HttpReply FakeHttpServer::replyFor(const HttpRequest& request)
{
    // The handler comes first and may return nothing to let the tables decide: ranged files, then
    // the full target, then the bare path, then 404.
    if (m_handler) {
        if (std::optional<HttpReply> r = m_handler(request))
            return *r;
    }
    const auto ranged = m_ranged.constFind(request.path());
    if (ranged != m_ranged.constEnd())
        return rangedReply(*ranged, request);
    auto it = m_replies.constFind(request.target);
    if (it == m_replies.constEnd())
        it = m_replies.constFind(request.path());
    if (it != m_replies.constEnd())
        return *it;
    return HttpReply::bytes("not found", "text/plain", 404);
}

void FakeHttpServer::onNewConnection()
{
    // Connections delete themselves and leave null pointers in the list, which are cleared out
    // here.
    m_connections.removeAll(nullptr);
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_connections.append(new Connection(this, socket));
        ++m_accepted;
    }
}

}  // namespace corvane::test
