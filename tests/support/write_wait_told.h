#pragma once
// The status bar's write-wait notice seen from a test: a command whose write
// waits on a table another seat holds has returned, and while the table is
// still held the notice names that table and the window's events run.
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"

#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

namespace corvane::test {

// `ticks` counts a timer of the window's thread, set to 0 before the command.
inline void expectWriteWaitTold(const QLabel* notice, const QString& table, const TableLock& lock, const int& ticks)
{
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(lock.held()) << "the command waited for the table";
    ASSERT_TRUE(runEventsUntil([&] { return !notice->isHidden(); })) << "no notice while the write waited";
    EXPECT_EQ(notice->text(), QStringLiteral("Запись ждёт: таблица %1 занята другим рабочим местом").arg(table));
    EXPECT_TRUE(lock.held());
    EXPECT_GT(ticks, 0) << "the window turned while the write waited";
}

}  // namespace corvane::test
