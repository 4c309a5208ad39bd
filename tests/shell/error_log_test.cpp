// The error panel's list: time stamps, the cap, copy and clear.
#include "shell/error_log.h"
#include "tests/shell/qt_print.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(ErrorLogTest, AnEntryCarriesDateTimeAndTextAndAsksForThePanel)
{
    ErrorLog log;
    // A fixed clock makes the stamp predictable down to the second.
    log.setClock([] { return QDateTime(QDate(2013, 3, 5), QTime(14, 5, 9)); });
    int shown = 0;
    // The lambda runs inside the emission, so the count is already right when the add returns.
    QObject::connect(&log, &ErrorLog::showRequested, [&] { ++shown; });
    log.errors_Lines_Add(QStringLiteral("Ошибка: TForm1"));
    ASSERT_EQ(log.entryCount(), 1);
    EXPECT_EQ(log.entry(0), QStringLiteral("05-03-2013 14:05:09 Ошибка: TForm1"));
    EXPECT_EQ(log.currentRow(), 0);
    EXPECT_EQ(shown, 1);
}

TEST(ErrorLogTest, TheListIsEmptiedWhenItHoldsMoreThanTheCap)
{
    ErrorLog log;
    // The <= adds one entry more than the cap, and all of them stay. The size is tested before an
    // entry goes in, so only the next add finds too many, empties the list and leaves its own
    // entry alone.
    for (int i = 0; i <= ErrorLog::kMaxEntries; ++i)
        log.errors_Lines_Add(QStringLiteral("e"));
    EXPECT_EQ(log.entryCount(), ErrorLog::kMaxEntries + 1);
    log.errors_Lines_Add(QStringLiteral("last"));
    ASSERT_EQ(log.entryCount(), 1);
    // No clock is set here, so only the end of the entry can be compared.
    EXPECT_TRUE(log.entry(0).endsWith(QStringLiteral(" last")));
}

TEST(ErrorLogTest, CopyJoinsEveryEntryWithCrLfAndAnEmptyListCopiesNothing)
{
    ErrorLog log;
    EXPECT_EQ(log.copyText(), QString());
    log.setClock([] { return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)); });
    log.errors_Lines_Add(QStringLiteral("a"));
    log.errors_Lines_Add(QStringLiteral("b"));
    // The last entry ends in CR LF too, not just the ones between.
    EXPECT_EQ(log.copyText(),
              QStringLiteral("02-01-2020 03:04:05 a\r\n02-01-2020 03:04:05 b\r\n"));
    log.clear();
    EXPECT_EQ(log.entryCount(), 0);
    EXPECT_EQ(log.copyText(), QString());
}

}  // namespace
}  // namespace corvane
