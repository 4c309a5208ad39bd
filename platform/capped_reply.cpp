/*
 * Collects a network reply's body in a bounded buffer while it arrives. checkLength() judges the
 * announced size and readSome() the bytes that really came; both end in refuse(), after which
 * tooLarge_ stays set. The deadline timer aborts the reply separately and marks timedOut_. A
 * handler of finished() looks at these two flags and then calls takeBody().
 */
#include "platform/capped_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace corvane {

CappedReply* CappedReply::attach(QNetworkReply* reply, qint64 capBytes)
{
    return new CappedReply(reply, capBytes);
}

CappedReply* CappedReply::of(const QNetworkReply& reply)
{
    // The constructor makes the reader a direct child of its reply, so no separate table is
    // needed.
    return reply.findChild<CappedReply*>(QString(), Qt::FindDirectChildrenOnly);
}

CappedReply::CappedReply(QNetworkReply* reply, qint64 capBytes)
    : QObject(reply), reply_(reply), cap_(qMax<qint64>(capBytes, 1))
{
    reply->setReadBufferSize(kReadAheadBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &CappedReply::checkLength);
    connect(reply, &QNetworkReply::readyRead, this, &CappedReply::readSome);
}

void CappedReply::checkLength()
{
    if (tooLarge_)
        return;
    // An answer may come without a length, as a chunked one does; then readSome() alone enforces
    // the cap.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > cap_)
        refuse();
}

void CappedReply::readSome()
{
    if (tooLarge_)
        return;
    // One byte past the room left is enough to know the answer is too large.
    const qint64 room = qMax<qint64>(cap_ - body_.size(), 0);
    // With a cap of 10 and 8 bytes held, room is 2 and up to 3 are read: a total of 10 stays, 11
    // is refused.
    body_ += reply_->read(room + 1);
    if (body_.size() > cap_)
        refuse();
}

void CappedReply::refuse()
{
    // Set before abort(), so that handlers of finished() already see the reason.
    tooLarge_ = true;
    body_ = QByteArray();
    // finished() follows from here, with the reply's error set.
    if (!reply_->isFinished())
        reply_->abort();
}

void CappedReply::setDeadline(int ms)
{
    if (reply_->isFinished())
        return;
    deadlineMs_ = qMax(ms, 1);
    if (!deadline_) {
        deadline_ = new QTimer(this);
        deadline_->setSingleShot(true);
        connect(deadline_, &QTimer::timeout, this, [this] {
            if (reply_->isFinished() || tooLarge_)
                return;
            timedOut_ = true;
            reply_->abort();
        });
        connect(reply_, &QNetworkReply::finished, deadline_, &QTimer::stop);
    }
    // Restarts a running timer, so a later call replaces the earlier deadline and counts from now.
    deadline_->start(deadlineMs_);
}

QByteArray CappedReply::takeBody()
{
    // Bytes may still wait in the reply after the last readyRead; a closed reply can't be read,
    // and body_ is then all there is.
    if (reply_->isOpen())
        readSome();
    // Moves the body out, so it is handed over once.
    return tooLarge_ ? QByteArray() : std::exchange(body_, QByteArray());
}

QString answerTooLargeText(qint64 capBytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    QString size;
    // The largest unit that divides evenly is used: 524288 gives "512 КБ", while 1536 stays "1536
    // байт".
    if (capBytes % kMiB == 0)
        size = QStringLiteral("%1 МБ").arg(capBytes / kMiB);
    else if (capBytes % kKiB == 0)
        size = QStringLiteral("%1 КБ").arg(capBytes / kKiB);
    else
        size = QStringLiteral("%1 байт").arg(capBytes);
    return QStringLiteral("ответ сервера больше ") + size;
}

QString answerTooLateText(int deadlineMs)
{
    // Divided as a floating-point number, so 1500 ms shows as 1.5 and not 1.
    return QStringLiteral("ответ не получен за %1 с").arg(deadlineMs / 1000.0);
}

}  // namespace corvane
