/*
 * Turns a download choice into the request bytes of either generation, numbers in big-endian
 * order. The kind byte comes first and tells whether an id or times follow; choiceFrom and
 * choiceTo supply the times as stored Unix seconds. Bit 7 is added to that first byte last, once
 * the switch has written it.
 */
#include "intake/service_requests.h"

#include <cmath>

namespace corvane {

namespace {

void be32(QByteArray& b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

void be16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

}  // namespace

// Times are counted in days, so LastDays keeps the current time of day, while a period starts at
// midnight through floor(). A day count below 1 is taken as 1.
qint64 choiceFrom(const DownloadJob& job)
{
    if (job.choice.kind == DownloadChoiceKind::LastDays) {
        const int days = std::max(1, job.choice.days);
        return storedUnix(job.localNow - days, job.tzOffset, job.seasonalTime, job.localNow);
    }
    return storedUnix(std::floor(job.choice.date1), job.tzOffset, job.seasonalTime, job.localNow);
}

qint64 choiceTo(const DownloadJob& job)
{
    // The end is the midnight after the last day: a date2 of 45000.6 becomes 45001, so the whole
    // of day 45000 is covered.
    return storedUnix(std::floor(job.choice.date2) + 1, job.tzOffset, job.seasonalTime, job.localNow);
}

QByteArray v1MessageRequest(const DownloadJob& job, qint64 counter)
{
    QByteArray p;
    const quint32 next = quint32(counter + 1);
    switch (job.choice.kind) {
    case DownloadChoiceKind::NewData:
        p.append(char(0x00));
        be32(p, next);
        break;
    case DownloadChoiceKind::LastDays:
        p.append(char(0x01));
        be32(p, quint32(choiceFrom(job)));
        break;
    case DownloadChoiceKind::All:
        p.append(char(0x00));
        be32(p, 1);
        break;
    case DownloadChoiceKind::NewForObject:
        p.append(char(0x02));
        be16(p, quint16(job.choice.objectId));
        be32(p, next);
        break;
    case DownloadChoiceKind::Period:
        p.append(char(0x03));
        be32(p, quint32(choiceFrom(job)));
        be32(p, quint32(choiceTo(job)));
        break;
    }
    p[0] = char(quint8(p[0]) | 0x80);
    return p;
}

QByteArray v5MessageRequest(const DownloadJob& job, qint64 counter, int pageSize, bool compressed)
{
    QByteArray p;
    // The page size travels in 16 bits; clamping keeps a larger value from wrapping round and zero
    // from being sent.
    const quint16 page = quint16(std::clamp(pageSize, 1, 65535));
    switch (job.choice.kind) {
    case DownloadChoiceKind::NewData:
    case DownloadChoiceKind::NewForObject:
        p.append(char(2));
        be16(p, page);
        be32(p, quint32(counter + 1));
        break;
    case DownloadChoiceKind::All:
        p.append(char(2));
        be16(p, page);
        be32(p, 0);
        break;
    case DownloadChoiceKind::LastDays:
        p.append(char(1));
        be16(p, page);
        be32(p, quint32(choiceFrom(job)));
        break;
    case DownloadChoiceKind::Period:
        // Shares kind 1 with LastDays; the second time makes the difference, 11 bytes against 7.
        p.append(char(1));
        be16(p, page);
        be32(p, quint32(choiceFrom(job)));
        be32(p, quint32(choiceTo(job)));
        break;
    }
    if (compressed)
        p[0] = char(quint8(p[0]) | 0x80);
    return p;
}

}  // namespace corvane
