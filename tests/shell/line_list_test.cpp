// The bounded list of log lines: appends and drops its oldest line without
// resetting its views, or empties itself once full, as it is told.
#include <gtest/gtest.h>

#include <QList>

#include <utility>

#include "shell/line_list.h"

namespace corvane {
namespace CORVANE_TU {

constexpr int kLines = 100;
constexpr int kChars = 40;

TEST(LineList, KeepsTheNewestLinesEachCutToItsLength)
{
    LineList log(kLines, LineList::WhenFull::DropOldest, kChars);
    const int extra = 25;
    for (int i = 0; i < kLines + extra; ++i)
        log.append(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log.lineCount(), kLines);
    EXPECT_EQ(log.line(0), QStringLiteral("line %1").arg(extra));
    EXPECT_EQ(log.line(kLines - 1), QStringLiteral("line %1").arg(kLines + extra - 1));
    EXPECT_EQ(log.stringList().size(), kLines);

    const QString fits(kChars, QLatin1Char('a'));
    log.append(fits);
    EXPECT_EQ(log.line(log.lineCount() - 1), fits);
    log.append(QString(100000, QLatin1Char('b')));
    EXPECT_EQ(log.line(log.lineCount() - 1), QString(kChars - 1, QLatin1Char('b')) + QChar(0x2026));
    log.replaceLast(QString(kChars + 1, QLatin1Char('c')));
    EXPECT_EQ(log.line(log.lineCount() - 1), QString(kChars - 1, QLatin1Char('c')) + QChar(0x2026));
    EXPECT_EQ(log.lineCount(), kLines);

    qsizetype chars = 0;
    for (int i = 0; i < log.lineCount(); ++i)
        chars += log.line(i).size();
    EXPECT_EQ(log.textSize(), chars);
    log.clear();
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_EQ(log.textSize(), 0);
    log.replaceLast(QStringLiteral("first"));
    EXPECT_EQ(log.stringList(), QStringList{QStringLiteral("first")});
}

// A full log: each new line is one row out at the top and one in at the
// bottom, never a reset that makes a view lay out every row again.
TEST(LineList, AFullLogMovesByOneRowEachWay)
{
    LineList log(kLines, LineList::WhenFull::DropOldest, kChars);
    for (int i = 0; i < kLines; ++i)
        log.append(QStringLiteral("old"));
    QList<std::pair<int, int>> removed, inserted;
    int resets = 0;
    QObject::connect(&log, &QAbstractItemModel::rowsRemoved, &log,
                     [&](const QModelIndex&, int first, int last) { removed.append({first, last}); });
    QObject::connect(&log, &QAbstractItemModel::rowsInserted, &log,
                     [&](const QModelIndex&, int first, int last) { inserted.append({first, last}); });
    QObject::connect(&log, &QAbstractItemModel::modelReset, &log, [&] { ++resets; });
    log.append(QStringLiteral("new"));
    EXPECT_EQ(removed, (QList<std::pair<int, int>>{{0, 0}}));
    const int last = kLines - 1;
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{last, last}}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(log.line(last), QStringLiteral("new"));
}

// Emptied when a line arrives while it holds more than its lines (so at
// most one more), whether the line is appended or replaces the last one;
// lines are kept whole when no length is given.
TEST(LineList, AnEmptyingListHoldsOneLineMoreThenStartsAgain)
{
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "append" : "replace");
        LineList log(kLines, LineList::WhenFull::Empty);
        for (int i = 0; i <= kLines; ++i)
            log.append(QString(1000, QLatin1Char('x')));
        ASSERT_EQ(log.lineCount(), kLines + 1);
        EXPECT_EQ(log.line(kLines).size(), 1000);
        if (append)
            log.append(QStringLiteral("next"));
        else
            log.replaceLast(QStringLiteral("next"));
        EXPECT_EQ(log.stringList(), QStringList{QStringLiteral("next")});
        EXPECT_EQ(log.textSize(), 4);
    }
}

}  // namespace
}  // namespace corvane
