// The request conditions of the five choices on both remote tables, and the
// page sizes.
#include <gtest/gtest.h>

#include "intake/download_job.h"
#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

// Each choice runs against both tables where their SQL differs. RemoteMySql compares a single
// numeric `time` column and names the object oid, while OtherWorkstation adds a date and a time
// column together and names it id_obj.
TEST(DownloadCondition, EachChoiceOnBothTables)
{
    // Noon rather than midnight makes LastDays show that it counts back from the moment itself:
    // two days back is 10 December 12:00 local, 09:00 as stored.
    const double now = EncodeDate(2026, 12, 12) + 0.5;  // local noon
    const double tz = -3.0 / 24;                        // stored = local - 3 h
    // Local midnight moves back three hours to 11 December 21:00 as stored, which is why the
    // Period case on the split columns starts its BETWEEN at 2026-12-11.
    const qint64 today = DateTimeToUnix(EncodeDate(2026, 12, 12) + tz);
    const qint64 tomorrow = today + 86400;
    struct Case {
        DataSource mode;
        DownloadChoiceKind kind;
        QString expected;
    } cases[] = {
        {DataSource::RemoteMySql, DownloadChoiceKind::NewData, QStringLiteral("(id>5000)")},
        {DataSource::OtherWorkstation, DownloadChoiceKind::NewData, QStringLiteral("(id>5000)")},
        {DataSource::RemoteMySql, DownloadChoiceKind::All, QString()},
        {DataSource::RemoteMySql, DownloadChoiceKind::NewForObject, QStringLiteral("(id>5000) AND (oid=7)")},
        {DataSource::OtherWorkstation, DownloadChoiceKind::NewForObject, QStringLiteral("(id>5000) AND (id_obj=7)")},
        {DataSource::RemoteMySql, DownloadChoiceKind::LastDays,
         QStringLiteral("(`time`>%1)").arg(DateTimeToUnix(now - 2 + tz))},
        {DataSource::OtherWorkstation, DownloadChoiceKind::LastDays,
         QStringLiteral("((UNIX_TIMESTAMP(`date`)+TIME_TO_SEC(`time`))>%1)").arg(DateTimeToUnix(now - 2 + tz))},
        // Today to today: from the start of today to the start of tomorrow.
        {DataSource::RemoteMySql, DownloadChoiceKind::Period,
         QStringLiteral("(`time`>=%1) AND (`time`<%2)").arg(today).arg(tomorrow)},
        {DataSource::OtherWorkstation, DownloadChoiceKind::Period,
         QStringLiteral("(`date` BETWEEN '2026-12-11' AND '2026-12-12') AND "
                        "((UNIX_TIMESTAMP(`date`)+TIME_TO_SEC(`time`))>=%1) AND "
                        "((UNIX_TIMESTAMP(`date`)+TIME_TO_SEC(`time`))<%2)")
             .arg(today)
             .arg(tomorrow)},
    };
    for (const Case& c : cases) {
        ConditionInput in;
        in.mode = c.mode;
        in.choice.kind = c.kind;
        // Every case gets all the fields, so the expected text also shows which ones a choice
        // ignores: All stays empty despite days, object and last id.
        in.choice.days = 2;
        in.choice.objectId = 7;
        in.choice.date1 = EncodeDate(2026, 12, 12);
        in.choice.date2 = EncodeDate(2026, 12, 12);
        in.lastMessageId = 5000;
        in.tzOffset = tz;
        in.localNow = now;
        // All cases share this one check, so the printed mode and kind tell which one failed.
        EXPECT_EQ(downloadCondition(in), c.expected) << int(c.mode) << " " << int(c.kind);
    }
}

// With the flag false the size depends on the source, and the 20 passed in has no effect. With it
// true, that 20 is the page size for the sources tried here.
TEST(DownloadCondition, PageSizes)
{
    EXPECT_EQ(downloadPageSize(DataSource::RemoteMySql, false, 20), 50);
    EXPECT_EQ(downloadPageSize(DataSource::OtherWorkstation, false, 20), 200);
    EXPECT_EQ(downloadPageSize(DataSource::RemoteMySql, true, 20), 20);
    EXPECT_EQ(downloadPageSize(DataSource::OtherWorkstation, true, 20), 20);
    EXPECT_EQ(downloadPageSize(DataSource::Service, false, 20), 200);
    EXPECT_EQ(downloadPageSize(DataSource::Service5, true, 20), 20);
}

}  // namespace
}  // namespace corvane
