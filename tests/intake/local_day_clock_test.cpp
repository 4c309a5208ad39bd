// The tracker server's clock: the same day count as the local wall clock
// read through the zone files, across the changes of a zone's offset, with
// the clock set back, and in a zone that never changes its offset.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <iterator>
#include <string>

#include "intake/day_time.h"
#include "intake/local_day_clock.h"
#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

// The process's zone for one test, put back afterwards.
class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

double throughZoneFiles(qint64 ms)
{
    return toDayCount(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime());
}

std::string utcText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Moments in increasing order around Berlin's changes of 2026 (29 March and
// 25 October, 01:00 UTC), a new year in local time only, and the epoch.
const qint64 kBerlinMoments[] = {
    utcMs(1969, 12, 31, 23, 59, 59, 999), utcMs(1970, 1, 1, 0, 0, 0, 0),
    utcMs(2025, 12, 31, 23, 30, 0, 0),    utcMs(2026, 3, 29, 0, 59, 59, 999),
    utcMs(2026, 3, 29, 1, 0, 0, 0),       utcMs(2026, 3, 29, 1, 0, 0, 1),
    utcMs(2026, 7, 1, 12, 0, 0, 500),     utcMs(2026, 10, 25, 0, 59, 59, 999),
    utcMs(2026, 10, 25, 1, 0, 0, 0),      utcMs(2026, 10, 25, 1, 0, 30, 0),
    utcMs(2026, 10, 25, 1, 2, 0, 0),      utcMs(2026, 12, 16, 13, 45, 7, 123),
};

TEST(LocalDayClock, ReadsAsTheZoneFilesAcrossTheChangesOfOffset)
{
    const ZoneForTest zone("Europe/Berlin");
    ASSERT_TRUE(QTimeZone::systemTimeZone().isValid());
    LocalDayClock forward;
    for (const qint64 ms : kBerlinMoments)
        EXPECT_EQ(forward.at(ms), throughZoneFiles(ms)) << utcText(ms);
    // The same clock set back, moment by moment.
    for (auto it = std::rbegin(kBerlinMoments); it != std::rend(kBerlinMoments); ++it)
        EXPECT_EQ(forward.at(*it), throughZoneFiles(*it)) << utcText(*it);
}

TEST(LocalDayClock, SecondBySecondOverAChangeOfOffset)
{
    const ZoneForTest zone("Europe/Berlin");
    LocalDayClock clock;
    // 02:00 local winter time becomes 03:00 summer time: readings jump an
    // hour at the change and not a millisecond before.
    for (qint64 ms = utcMs(2026, 3, 29, 0, 58, 17, 130); ms < utcMs(2026, 3, 29, 1, 2, 0, 0); ms += 250)
        ASSERT_EQ(clock.at(ms), throughZoneFiles(ms)) << utcText(ms);
}

TEST(LocalDayClock, AZoneWithoutChangesIsLookedUpAgainEveryMinute)
{
    const ZoneForTest zone("Asia/Tokyo");
    LocalDayClock clock;
    const qint64 start = utcMs(2026, 12, 16, 14, 59, 0, 0);  // 23:59 in Tokyo
    for (qint64 ms = start; ms < start + 5 * 60000; ms += 7001)
        ASSERT_EQ(clock.at(ms), throughZoneFiles(ms)) << utcText(ms);
    // The machine's zone changes while the clock runs: seen within a minute.
    const qint64 before = start + 5 * 60000;
    EXPECT_EQ(clock.at(before), throughZoneFiles(before));
    const ZoneForTest moved("Europe/Moscow");
    EXPECT_EQ(clock.at(before + 60000), throughZoneFiles(before + 60000));
}

TEST(LocalDayClock, NowLiesBetweenTwoReadingsOfTheWallClock)
{
    LocalDayClock clock;
    for (int i = 0; i < 3; ++i) {
        const double before = local_now_days();
        const double reading = clock.now();
        const double after = local_now_days();
        EXPECT_LE(before, reading);
        EXPECT_LE(reading, after);
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
