// The notice of writes waiting on held tables, for the writes a dispatcher
// makes: a bookmark added (the bookmark editor's store) and the settings
// applied (the settings writer on table params). With the table held by
// another workstation the notice names it while the write waits and goes
// when the write lands, with the row stored; a write that lands at once is
// not told; writes waiting on two tables are named together until the last
// lands.
#include "data/settings_writer.h"
#include "data/write_waits.h"
#include "geo/bookmark_edit_store.h"
#include "shell/settings_store.h"
#include "tests/geo/bookmark_rows.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

// Two asynchronous writes run against tables that a separate lock can hold, while a WriteWaits
// object reports which tables keep them waiting. Each write is packed as a Write, so one test body
// can drive either: ask it, turn the event loop until landed() is true, then confirm the row with
// stored(). Signal handlers set the landed flags and append every reported table list to changes,
// which lets a test check the sequence of notices as well as the present one. The fixture hands
// waits to neither the store nor the writer.
class WriteWaitNoticeTest : public SchemaDatabaseTest {
protected:
    // One of the dispatcher's writes: how it is asked, whether it has been
    // answered, whether its row is in the table.
    struct Write {
        QString table;
        std::function<void()> ask;
        std::function<bool()> landed;
        std::function<bool()> stored;
    };

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the setup would go on without its database.
        if (HasFatalFailure())
            return;
        connections = std::make_unique<FixedConnection>(params());
        store = std::make_unique<BookmarkEditStore>();
        store->setConnections(connections.get());
        QObject::connect(store.get(), &BookmarkEditStore::answered, store.get(),
                         [this](quint64, const BookmarkEditAnswer& a) {
                             // Set before the expectation and whatever a.ok says, so a failed
                             // write ends the wait and shows its error instead of running into a
                             // timeout.
                             bookmarkAnswered = true;
                             EXPECT_TRUE(a.ok) << a.error.toStdString();
                         });
        writer = std::make_unique<SettingsWriter>(*connections);
        QObject::connect(writer.get(), &SettingsWriter::saved, writer.get(),
                         [this](bool ok, const QString& error, const QStringList&) {
                             settingsSaved = true;
                             EXPECT_TRUE(ok) << error.toStdString();
                         });
        QObject::connect(&waits, &WriteWaits::changed, &waits,
                         [this](const QStringList& tables) { changes.push_back(tables); });
    }
    void TearDown() override
    {
        // The writer and the store were both given connections, so they go first, while it and the
        // base fixture's database still exist.
        writer.reset();
        store.reset();
        SchemaDatabaseTest::TearDown();
    }

    Write bookmark()
    {
        // The lambdas capture the fixture, not locals, so the Write stays usable after this
        // returns. The flag behind landed() is not reset, so within one test a second ask() would
        // look answered at once.
        return {QStringLiteral("bookmarks"),
                [this] {
                    BookmarkRecord row;
                    row.group = QStringLiteral("Склады");
                    row.name = QStringLiteral("Ворота");
                    row.lon = 37.5;
                    row.lat = 55.7;
                    row.level = 12;
                    ASSERT_NE(store->addBookmark(row), 0u);
                },
                [this] { return bookmarkAnswered; },
                [this] {
                    // Exactly one row is required, so a bookmark inserted twice fails just as a
                    // missing one does.
                    return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks WHERE b_name = 'Ворота'")) == 1;
                }};
    }
    Write settings()
    {
        return {QStringLiteral("params"),
                [this] {
                    Settings values;
                    values.remoteDbHost = QStringLiteral("held.example");
                    writer->write(values);
                },
                [this] { return settingsSaved; },
                [this] {
                    Settings stored;
                    return loadSettingsRows(db(), stored) && stored.remoteDbHost == QStringLiteral("held.example");
                }};
    }
    std::unique_ptr<TableLock> hold(const QString& table)
    {
        // For bookmarks this runs LOCK TABLES bookmarks WRITE. Such a lock keeps other sessions
        // from reading too, so stored() belongs after the release.
        auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES %1 WRITE").arg(table),
                                                testCapMs(kHangCapMs));
        // ASSERT_TRUE cannot be used here because it needs a function returning void.
        EXPECT_TRUE(lock->locked());
        return lock;
    }

    WriteWaits waits;
    std::vector<QStringList> changes;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<BookmarkEditStore> store;
    std::unique_ptr<SettingsWriter> writer;
    bool bookmarkAnswered = false;
    bool settingsSaved = false;
};

TEST_F(WriteWaitNoticeTest, AWriteOnAHeldTableIsToldWhileItWaitsAndNoLongerOnceItLands)
{
    for (const Write& write : {bookmark(), settings()}) {
        SCOPED_TRACE(write.table.toStdString());
        // Without this the second pass would still hold the first pass's two entries and the
        // comparison at the end would fail.
        changes.clear();
        auto lock = hold(write.table);
        write.ask();
        ASSERT_TRUE(runEventsUntil([this] { return !waits.tables().isEmpty(); }));
        EXPECT_EQ(waits.tables(), QStringList{write.table});
        EXPECT_EQ(writeWaitText(waits.tables()),
                  QStringLiteral("Запись ждёт: таблица %1 занята другим рабочим местом").arg(write.table));
        EXPECT_TRUE(lock->held()) << "told while the write waits";
        EXPECT_FALSE(write.landed());

        lock->release();
        ASSERT_TRUE(runEventsUntil(write.landed));
        // The write's answer and the end of the notice are separate events, so each gets its own
        // wait.
        ASSERT_TRUE(runEventsUntil([this] { return waits.tables().isEmpty(); }));
        EXPECT_TRUE(write.stored());
        // For the first pass that is {"bookmarks"} and then an empty list; a repeated or extra
        // signal would fail here.
        EXPECT_EQ(changes, (std::vector<QStringList>{{write.table}, {}}));
    }
}

TEST_F(WriteWaitNoticeTest, AWriteThatLandsAtOnceIsNotTold)
{
    for (const Write& write : {bookmark(), settings()}) {
        SCOPED_TRACE(write.table.toStdString());
        write.ask();
        ASSERT_TRUE(runEventsUntil(write.landed));
        EXPECT_TRUE(write.stored());
    }
    // Runs on past the notice delay plus two look intervals, so a notice raised late for a
    // finished write would still be caught.
    runEventsFor(WriteWaits::kNoticeAfterMs + 2 * WriteWaits::kLookMs);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(writeWaitText(waits.tables()).isEmpty());
}

TEST_F(WriteWaitNoticeTest, WritesWaitingOnTwoTablesAreNamedUntilTheLastLands)
{
    const Write first = bookmark();
    const Write second = settings();
    auto firstLock = hold(first.table);
    auto secondLock = hold(second.table);
    first.ask();
    second.ask();
    // The tables may be reported one after the other, so the wait is for both rather than for the
    // first notice.
    ASSERT_TRUE(runEventsUntil([this] { return waits.tables().size() == 2; }));
    EXPECT_EQ(waits.tables(), (QStringList{QStringLiteral("bookmarks"), QStringLiteral("params")}));
    EXPECT_EQ(writeWaitText(waits.tables()),
              QStringLiteral("Запись ждёт: таблицы bookmarks, params заняты другим рабочим местом"));

    firstLock->release();
    ASSERT_TRUE(runEventsUntil(first.landed));
    // Waits for the exact remaining list, since an empty one would mean the second write's notice
    // was dropped along with the first's.
    ASSERT_TRUE(runEventsUntil([this] { return waits.tables() == QStringList{QStringLiteral("params")}; }));
    EXPECT_FALSE(second.landed());
    EXPECT_TRUE(secondLock->held());

    secondLock->release();
    ASSERT_TRUE(runEventsUntil(second.landed));
    ASSERT_TRUE(runEventsUntil([this] { return waits.tables().isEmpty(); }));
    EXPECT_TRUE(first.stored());
    EXPECT_TRUE(second.stored());
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
