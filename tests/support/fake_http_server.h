#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of code that
// downloads: it serves bytes or files by path, given status codes, bodies that
// arrive slowly in pieces or break off, huge bodies made as they are sent,
// requests it never answers, and keeps a log of the requests and of how much
// of each body went out. It runs on the event loop of the thread that made it
// (the main thread).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;

namespace corvane::test {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;   // "GET"
    QByteArray target;   // as sent: path and query
    QByteArray version;  // "HTTP/1.1"
    HttpHeaders headers;
    QByteArray body;

    QByteArray path() const;  // the target without its query
    // The first header of that name (any case); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType;  // no Content-Type header when empty
    HttpHeaders headers;     // more headers
    // The body, sent piece by piece; Content-Length is the whole length.
    QList<QByteArray> chunks;
    int chunkDelayMs = 0;      // pause before every piece after the first
    int dropAfterChunks = -1;  // close the connection after that many pieces
    // No Content-Length header: the body ends when the connection closes.
    bool noContentLength = false;
    // After the pieces, this many filler bytes, made as the client takes
    // them (never held whole: a body of hundreds of MiB costs no memory).
    qint64 generatedBytes = 0;
    // The request is read and never answered; the connection stays open.
    bool neverAnswer = false;

    static HttpReply bytes(QByteArray body, QByteArray contentType = {}, int status = 200);
    QByteArray body() const;
};

// How one answer's body went out.
struct SentBody {
    QByteArray target;
    qint64 length = 0;  // the whole body
    qint64 sent = 0;    // body bytes handed to the connection's socket
    bool ended = false;       // sent whole, or the connection closed
    bool cutByClient = false;  // the client closed the connection before the end
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    // Starts listening at once; see isListening().
    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port><path>"
    QUrl url(const QByteArray& path = "/") const;

    // Replies for a path: a target with a query is matched as a whole first,
    // then by its path alone; anything else gets 404.
    void serve(const QByteArray& path, HttpReply reply);
    void serveBytes(const QByteArray& path, const QByteArray& body, const QByteArray& contentType = {});
    // False when the file cannot be read.
    bool serveFile(const QByteArray& path, const QString& filePath, const QByteArray& contentType = {});
    void serveStatus(const QByteArray& path, int status, const QByteArray& body = {});
    void serveSlow(const QByteArray& path, const QList<QByteArray>& chunks, int delayMs,
                   const QByteArray& contentType = {});
    void remove(const QByteArray& path);

    // A file that honours "Range: bytes=a-b" (206 with Content-Range; 416
    // when out of range), announces "Accept-Ranges: bytes" and the ETag when
    // one is given, and sends its body in pieces of `chunkBytes` with
    // `delayMs` between them (0: all at once).
    void serveRanged(const QByteArray& path, const QByteArray& body, const QByteArray& etag = {},
                     int chunkBytes = 0, int delayMs = 0);

    // Asked before the table; a reply it gives wins.
    using Handler = std::function<std::optional<HttpReply>(const HttpRequest&)>;
    void setHandler(Handler handler);

    QList<HttpRequest> requests() const { return m_requests; }
    int requestCount(const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }
    // TCP connections accepted so far (keep-alive shows as fewer than requests).
    int connectionsAccepted() const { return m_accepted; }
    // Every answer begun so far, in order.
    QList<SentBody> sentBodies() const { return m_bodies; }

    // Closes every open connection (a server that goes away mid-transfer).
    void dropConnections();
    // A server that goes away (connections refused, open ones closed) and
    // comes back on the same port; false when the port could not be had.
    void stopListening();
    bool resumeListening();

signals:
    void requestReceived(const corvane::test::HttpRequest& request);
    // An answer's body was sent whole or its connection closed.
    void bodyEnded();

private:
    class Connection;
    friend class Connection;
    HttpReply replyFor(const HttpRequest& request);
    void onNewConnection();

    QTcpServer* m_server;
    QHash<QByteArray, HttpReply> m_replies;
    struct RangedFile {
        QByteArray body;
        QByteArray etag;
        int chunkBytes = 0;
        int delayMs = 0;
    };
    QHash<QByteArray, RangedFile> m_ranged;
    static HttpReply rangedReply(const RangedFile& file, const HttpRequest& request);
    Handler m_handler;
    QList<HttpRequest> m_requests;
    QList<SentBody> m_bodies;
    QList<QPointer<Connection>> m_connections;
    int m_accepted = 0;
    quint16 m_port = 0;
};

}  // namespace corvane::test
