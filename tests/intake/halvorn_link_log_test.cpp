// The link log's lines: a bounded list that appends and drops its oldest
// line without resetting its views.
#include <gtest/gtest.h>

#include <QList>

#include <utility>

#include "intake/halvorn_link_log.h"

namespace corvane {
namespace CORVANE_TU {

TEST(HalvornLinkLog, KeepsTheNewestLinesEachCutToItsLength)
{
    HalvornLinkLog log;
    const int extra = 25;
    for (int i = 0; i < HalvornLinkLog::kMaxLines + extra; ++i)
        log.append(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log.lineCount(), HalvornLinkLog::kMaxLines);
    EXPECT_EQ(log.line(0), QStringLiteral("line %1").arg(extra));
    EXPECT_EQ(log.line(HalvornLinkLog::kMaxLines - 1),
              QStringLiteral("line %1").arg(HalvornLinkLog::kMaxLines + extra - 1));
    EXPECT_EQ(log.data(log.index(0)).toString(), log.line(0));

    const QString fits(HalvornLinkLog::kMaxLineChars, QLatin1Char('a'));
    log.append(fits);
    EXPECT_EQ(log.line(log.lineCount() - 1), fits);
    log.append(QString(100000, QLatin1Char('b')));
    const QString cut = log.line(log.lineCount() - 1);
    EXPECT_EQ(cut.size(), HalvornLinkLog::kMaxLineChars);
    EXPECT_EQ(cut, QString(HalvornLinkLog::kMaxLineChars - 1, QLatin1Char('b')) + QChar(0x2026));

    qsizetype chars = 0;
    for (int i = 0; i < log.lineCount(); ++i)
        chars += log.line(i).size();
    EXPECT_EQ(log.textSize(), chars);
    log.clear();
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_EQ(log.textSize(), 0);
}

// A full log: each new line is one row out at the top and one in at the
// bottom, never a reset that makes a view lay out every row again.
TEST(HalvornLinkLog, AFullLogMovesByOneRowEachWay)
{
    HalvornLinkLog log;
    for (int i = 0; i < HalvornLinkLog::kMaxLines; ++i)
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
    const int last = HalvornLinkLog::kMaxLines - 1;
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{last, last}}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(log.line(last), QStringLiteral("new"));
}

}  // namespace
}  // namespace corvane
