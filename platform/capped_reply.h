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
//
// A deadline bounds the whole answer in time as the cap bounds it in size:
// Qt's transfer timeout only ends a transfer that makes no progress, and a
// server that trickles a byte now and then makes progress for hours. Past
// the deadline the reply is aborted the same way and timedOut() holds.
#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;
class QTimer;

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

    // The whole answer must have come within `ms` from now (ms > 0).
    void setDeadline(int ms);
    int deadlineMs() const { return deadlineMs_; }
    // The answer was given up at its deadline.
    bool timedOut() const { return timedOut_; }

private:
    CappedReply(QNetworkReply* reply, qint64 capBytes);
    void checkLength();
    void readSome();
    void refuse();

    QNetworkReply* reply_;
    qint64 cap_;
    QByteArray body_;
    bool tooLarge_ = false;
    QTimer* deadline_ = nullptr;
    int deadlineMs_ = 0;
    bool timedOut_ = false;
};

// The reason given for a refused answer: "ответ сервера больше 4 МБ".
QString answerTooLargeText(qint64 capBytes);
// The reason given for an answer past its deadline: "ответ не получен за 8 с".
QString answerTooLateText(int deadlineMs);

}  // namespace corvane
