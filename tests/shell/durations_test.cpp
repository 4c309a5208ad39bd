/*
 * Tests the three duration texts and the month text, first in Russian and then in English.
 * Durations are doubles counted in days, so the expected texts follow from day fractions. The
 * interface language is shared through one Language instance, so the test that switches it has to
 * switch it back for the tests that expect Russian units.
 */
#include "shell/durations.h"
#include "tests/shell/qt_print.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "shell/daycount.h"
#include "shell/language.h"

namespace corvane {
namespace CORVANE_TU {

double duration(int days, int h, int m, int s)
{
    // 60.0 keeps the sum in floating point, so the division does not drop the fraction: 2 days
    // 3:05:09 becomes 2 + 11109 / 86400.
    return days + ((h * 60.0 + m) * 60 + s) / 86400;
}

TEST(Durations, AllThreeForms)
{
    struct Case {
        double d;
        // Zero parts are left out here, len2 keeps the hours even at 00, and len3 turns days into
        // hours: 2 days 3 h gives 51.
        const char16_t* len;
        const char16_t* len2;
        const char16_t* len3;
    };
    const Case cases[] = {
        {duration(2, 3, 5, 9), u"2дн03ч05мин09сек", u"2дн03ч05мин", u"51ч05мин"},
        {duration(0, 0, 0, 40), u"40сек", u"00ч", u"-"},
        {0.0, u"-", u"00ч", u"-"},
        {duration(0, 1, 0, 0), u"01ч", u"01ч", u"01ч"},
        {duration(0, 0, 7, 0), u"07мин", u"00ч07мин", u"07мин"},
        {duration(1, 0, 0, 1), u"1дн01сек", u"1дн00ч", u"24ч"},
        {duration(5, 0, 30, 0), u"5дн30мин", u"5дн00ч30мин", u"120ч30мин"},
        {duration(4, 4, 0, 0), u"4дн04ч", u"4дн04ч", u"100ч"},
        {duration(0, 23, 59, 59), u"23ч59мин59сек", u"23ч59мин", u"23ч59мин"},
        // 0.4 ms short of a full minute rounds up to it.
        {duration(0, 0, 1, 0) - 0.0004 / 86400, u"01мин", u"00ч01мин", u"01мин"},
        // Days wrap at 65536; so do the total hours of SecToLen3.
        {duration(65537, 2, 0, 0), u"1дн02ч", u"1дн02ч", u"26ч"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecToLen(c.d), QString::fromUtf16(c.len)) << c.d;
        EXPECT_EQ(SecToLen2(c.d), QString::fromUtf16(c.len2)) << c.d;
        EXPECT_EQ(SecToLen3(c.d), QString::fromUtf16(c.len3)) << c.d;
    }
}

TEST(Durations, UnitsAndMonthsFollowTheInterfaceLanguage)
{
    Language& lang = Language::instance();
    QTemporaryDir dir;
    lang.scan(dir.path());  // the built-in English is always offered
    ASSERT_EQ(lang.setlanguage(1), 1);
    const QString len = SecToLen(duration(2, 3, 5, 9));
    const QString len2 = SecToLen2(duration(2, 3, 5, 9));
    const QString len3 = SecToLen3(duration(2, 3, 5, 9));
    const QString month = Monthstr(EncodeDate(2013, 3, 5));
    // The texts are taken before this point and compared after it, so the last check can show that
    // Russian is back.
    lang.scan(dir.path() + QStringLiteral("/none"));
    lang.setlanguage(0);

    EXPECT_EQ(len, QStringLiteral("2d03h05min09s"));
    EXPECT_EQ(len3, QStringLiteral("51h05min"));
    EXPECT_FALSE(len2.contains(QStringLiteral("ч"))) << len2.toStdString();
    EXPECT_EQ(month, QStringLiteral("05-Mar-13"));
    EXPECT_EQ(SecToLen(duration(2, 3, 5, 9)), QStringLiteral("2дн03ч05мин09сек"));
}

}  // namespace
}  // namespace corvane
