/*
 * Works out how much a download requests at a time and which remote rows it wants. Choices by id
 * compare with the last message taken, while choices by time first convert local moments to stored
 * Unix seconds through storedUnix. The functions keep no state and depend only on their arguments.
 */
#include "intake/download_job.h"

#include "shell/daycount.h"
#include "shell/local_time.h"

#include <cmath>

namespace corvane {

int downloadPageSize(DataSource mode, bool lowBandwidth, int packetsPerRequest)
{
    // A count of 0 or less is ignored, and the source's own page size applies.
    if (lowBandwidth && packetsPerRequest > 0)
        return packetsPerRequest;
    return sourceKind(mode).readsServiceDatabase() ? kServicePage : kWorkstationPage;
}

qint64 storedUnix(double local, double tzOffset, bool seasonalTime, double now)
{
    return DateTimeToUnix(localToStored(local, tzOffset, seasonalTime, now));
}

QString downloadCondition(const ConditionInput& in)
{
    const bool workstation = sourceKind(in.mode).readsWorkstationDatabase();
    const QString n = QString::number(in.lastMessageId);
    // The moment of a row in Unix seconds: mode 0 keeps it, mode 4 has a
    // date and a time (the session runs in UTC, like the stored times).
    const QString moment = workstation ? QStringLiteral("(UNIX_TIMESTAMP(`date`)+TIME_TO_SEC(`time`))")
                                       : QStringLiteral("`time`");
    switch (in.choice.kind) {
    case DownloadChoiceKind::NewData:
        return QStringLiteral("(id>%1)").arg(n);
    case DownloadChoiceKind::LastDays: {
        // Fewer than one day counts as one. The time of day is kept: from 45000.5, 10 days back is
        // 44990.5, not midnight.
        const int days = std::max(1, in.choice.days);
        const qint64 from = storedUnix(in.localNow - days, in.tzOffset, in.seasonalTime, in.localNow);
        return QStringLiteral("(%1>%2)").arg(moment).arg(from);
    }
    case DownloadChoiceKind::All:
        return QString();
    case DownloadChoiceKind::NewForObject:
        return QStringLiteral("(id>%1) AND (%2=%3)")
            .arg(n, workstation ? QStringLiteral("id_obj") : QStringLiteral("oid"))
            .arg(in.choice.objectId);
    // Times of day are cut off, so 45000.7 to 45000.2 covers the whole day from 45000 up to 45001.
    case DownloadChoiceKind::Period: {
        const double first = std::floor(in.choice.date1);
        const double afterLast = std::floor(in.choice.date2) + 1;
        const qint64 from = storedUnix(first, in.tzOffset, in.seasonalTime, in.localNow);
        const qint64 to = storedUnix(afterLast, in.tzOffset, in.seasonalTime, in.localNow);
        QString c = QStringLiteral("(%1>=%2) AND (%1<%3)").arg(moment).arg(from).arg(to);
        if (workstation) {
            // The dates around the bounds let the date index narrow the rows.
            const QString d1 = dec_date(UnixToDateTime(from));
            const QString d2 = dec_date(UnixToDateTime(to));
            // BETWEEN includes its second date although the upper bound is exclusive; the exact
            // condition after it removes the surplus rows.
            c = QStringLiteral("(`date` BETWEEN '%1' AND '%2') AND ").arg(d1, d2) + c;
        }
        return c;
    }
    }
    return QString();
}

}  // namespace corvane
