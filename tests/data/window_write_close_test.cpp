// The windows' writes at the program's close: what did not land (still
// waiting for a table another workstation holds, dropped before it started,
// or failed once the close was asked for) is named once per window, with
// the kinds the window gives its writes; what landed, and what failed before
// the close, is not. Once the close has given up on a window's writes, the
// ones not started never run and no outcome reaches the window any more.
#include "data/bound_statement.h"
#include "data/window_write.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

class WindowWriteClose : public SchemaDatabaseTest {
protected:
    // Posts an insert of a plan for object `obj` into `table` on `w`; its
    // outcome counts in `outcomes`.
    void insert(WindowWrite& w, const QString& kind, int obj, const QString& table = QStringLiteral("s_plan"))
    {
        w.post(
            kind, params(),
            [obj, table](const DatabaseConnection& c, QString* error) {
                return execBound(c.database(),
                                 QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (id_obj) VALUES (?)"),
                                 {obj}, error);
            },
            [this](bool, const QString&) { ++outcomes; });
    }
    int plansOf(int obj)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM s_plan WHERE id_obj=%1").arg(obj)) && q.next());
        return q.value(0).toInt();
    }

    int sessionsWaitingForATable()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                          "WHERE STATE LIKE 'Waiting for table%'")) &&
                    q.next());
        return q.value(0).toInt();
    }

    int outcomes = 0;
};

TEST_F(WindowWriteClose, WhatDidNotLandIsNamedPerWindowAndNothingMoreRunsOnceGivenUp)
{
    TableLock held(params(), QStringLiteral("LOCK TABLES s_plan READ"), testCapMs(kHangCapMs));
    ASSERT_TRUE(held.locked());
    WindowWrite plan(QStringLiteral("plan_w"), QStringLiteral("изменения календаря событий не записаны"));
    WindowWrite link(QStringLiteral("link_w"), QStringLiteral("запись в таблицу s_halvorn не завершена"));
    WindowWrite free(QStringLiteral("free_w"), QStringLiteral("изменения справочника не записаны"));

    // A failure before the close was said by its window: not the close's.
    insert(link, QStringLiteral("квитирований"), 1, QStringLiteral("no_such_table"));
    ASSERT_TRUE(runEventsUntil([&] { return link.pending() == 0; }));

    WindowWrite::closeBegins();
    insert(plan, QString(), 7);  // runs and waits for the held table
    insert(plan, QString(), 8);  // waits behind it
    insert(link, QStringLiteral("квитирований"), 1, QStringLiteral("no_such_table"));
    insert(link, QStringLiteral("событий охраны"), 9);
    insert(link, QStringLiteral("событий охраны"), 9);
    insert(free, QString(), 1, QStringLiteral("gps_objects"));  // a free table: lands
    ASSERT_TRUE(runEventsUntil([&] { return link.pending() == 2 && free.pending() == 0; }));
    // The first write of each window runs: the server has it waiting for the
    // table (on a busy machine a worker may not have taken it yet, and the
    // give-up below would drop it unstarted).
    ASSERT_TRUE(runEventsUntil([&] { return sessionsWaitingForATable() == 2; }));

    EXPECT_FALSE(WindowWrite::finishAll(200)) << "the writes on the held table came back";
    EXPECT_TRUE(WindowWrite::giveUpAtClose());
    EXPECT_EQ(WindowWrite::unsavedAtClose(),
              QStringList({QStringLiteral("изменения календаря событий не записаны: 2"),
                           QStringLiteral("запись в таблицу s_halvorn не завершена: квитирований: 1, "
                                          "событий охраны: 2")}));
    // Given up: nothing posted any more runs, a second look finds nothing
    // waiting.
    insert(plan, QString(), 10);
    EXPECT_FALSE(WindowWrite::giveUpAtClose());
    EXPECT_TRUE(WindowWrite::finishAll(0));

    // The table is let go: the statement that was running lands, the writes
    // behind it never ran, and no outcome reaches the windows.
    const int outcomesBefore = outcomes;
    held.release();
    ASSERT_TRUE(runEventsUntil([&] { return plansOf(7) == 1 && plansOf(9) == 1; }));
    runEventsFor(300);
    EXPECT_EQ(plansOf(8), 0) << "a write not started when the close gave up ran";
    EXPECT_EQ(plansOf(9), 1);
    EXPECT_EQ(plansOf(10), 0) << "a write posted after the close gave up ran";
    EXPECT_EQ(outcomes, outcomesBefore);
}

// A window that goes while the close runs (its running write cut, the one
// behind it dropped) is still named; once said, a window is not said again
// when it goes.
TEST_F(WindowWriteClose, AWindowGoneDuringTheCloseIsStillNamedOnce)
{
    TableLock held(params(), QStringLiteral("LOCK TABLES s_plan WRITE"), testCapMs(kHangCapMs));
    ASSERT_TRUE(held.locked());
    auto gone = std::make_unique<WindowWrite>(QStringLiteral("gone_w"),
                                              QStringLiteral("изменения расписаний не записаны"));
    WindowWrite::closeBegins();
    insert(*gone, QString(), 7);
    insert(*gone, QString(), 8);
    gone.reset();  // cuts the wait for the held table
    EXPECT_TRUE(held.held()) << "the window's end waited for the table";
    EXPECT_EQ(WindowWrite::unsavedAtClose(), QStringList({QStringLiteral("изменения расписаний не записаны: 2")}));

    auto said = std::make_unique<WindowWrite>(QStringLiteral("said_w"),
                                              QStringLiteral("изменения расписаний не записаны"));
    WindowWrite::closeBegins();
    insert(*said, QString(), 9);
    EXPECT_EQ(WindowWrite::unsavedAtClose(), QStringList({QStringLiteral("изменения расписаний не записаны: 1")}));
    said.reset();
    EXPECT_TRUE(WindowWrite::unsavedAtClose().isEmpty());
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
