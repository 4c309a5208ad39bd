#pragma once
// The body of an HTTP answer read with a cap: what a reader expects (a tile,
// a version file, a search answer, a picture) has a size it cannot pass, and
// an answer beyond it is refused as soon as that shows, without reading the
// rest.
//
// Attached to a reply right after the request is sent, it
// - refuses the answer when its Content-Length says more than the cap;
// - reads the body as it arrives (Qt holds at most kReadAheadBytes of it
//   unread, so the transfer waits for this reader instead of filling
//   memory) and refuses it the moment it passes the cap.
// Refusing aborts the reply (its finished() follows, with
// OperationCanceledError) and drops what was read, so memory stays within
// the cap plus one read-ahead whatever the server sends.
#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace corvane {

class CappedReply : public QObject {
    Q_OBJECT
public:
    // Qt's own buffer of a reply not yet read.
    static constexpr qint64 kReadAheadBytes = 64 * 1024;

    // Watches `reply`, as its child (it goes with the reply). capBytes > 0.
    static CappedReply* attach(QNetworkReply* reply, qint64 capBytes);
    // The reader attached to `reply`; none when none is.
    static CappedReply* of(const QNetworkReply& reply);

    qint64 cap() const { return cap_; }
    // The answer was refused for its size.
    bool tooLarge() const { return tooLarge_; }
    // The body so far, with what the reply still holds (call once it has
    // finished); empty once refused.
    QByteArray takeBody();

private:
    CappedReply(QNetworkReply* reply, qint64 capBytes);
    void checkLength();
    void readSome();
    void refuse();

    QNetworkReply* reply_;
    qint64 cap_;
    QByteArray body_;
    bool tooLarge_ = false;
};

// The reason given for a refused answer: "ответ сервера больше 4 МБ".
QString answerTooLargeText(qint64 capBytes);

}  // namespace corvane
