// The bookmarks' check states written by their store on a worker: a table
// held by another workstation leaves the caller going on and the states
// land when it is freed, saves asked meanwhile come down to one of the
// last states, a failed save is told and the next one writes the states as
// they are then, the end's wait is bounded, and a store the closing
// program gave up on starts and tells nothing more.
#include "geo/bookmark_state_store.h"
#include "geo/bookmarks.h"
#include "tests/geo/bookmark_rows.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QSqlQuery>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;
using test::scalar;

class BookmarkStateStoreTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* name : {"a", "b", "c"})
            ids.push_back(insertBookmark(db(), {QStringLiteral("g"), QString::fromLatin1(name), 37, 55, 10}));
        ASSERT_TRUE(b.refresh_points(db()));
        connections = std::make_unique<FixedConnection>(params());
        store = std::make_unique<BookmarkStateStore>();
        store->setConnections(connections.get());
        QObject::connect(store.get(), &StateSaveStore::saved, store.get(),
                         [this](bool ok, const QString& error) { answers.push_back({ok, error}); });
    }

    // The checked names in the table, in id order.
    QString checkedNames()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT b_name FROM bookmarks WHERE checked=1 ORDER BY id")));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    }
    void check(int index, bool on) { b.cache.setChecked(ids[size_t(index)], on); }
    bool settle() { return test::runEventsUntil([this] { return !store->busy(); }); }

    Bookmarks b;
    std::vector<int> ids;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<BookmarkStateStore> store;
    std::vector<std::pair<bool, QString>> answers;
};

TEST_F(BookmarkStateStoreTest, SavesAskedWhileTheTableIsHeldLandAsTheLastStatesWhenItIsFreed)
{
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
    ASSERT_TRUE(lock.locked());

    check(0, true);
    store->save(b);  // runs, and waits for the table
    check(1, true);
    store->save(b);
    check(0, false);
    check(2, true);
    store->save(b);
    EXPECT_TRUE(store->busy());
    test::runEventsFor(150);
    EXPECT_TRUE(answers.empty()) << "nothing written while the table is held";

    lock.release();
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.size(), 2u) << "the running save, then one of the last states";
    EXPECT_TRUE(answers[0].first) << answers[0].second.toStdString();
    EXPECT_TRUE(answers[1].first) << answers[1].second.toStdString();
    EXPECT_EQ(checkedNames(), QStringLiteral("b,c"));
}

TEST_F(BookmarkStateStoreTest, AFailedSaveIsToldAndTheNextOneWritesTheStatesAsTheyAreThen)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks TO bookmarks_away")));
    check(0, true);
    store->save(b);
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(answers[0].second.isEmpty()) << "the failure says why";

    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks_away TO bookmarks")));
    check(1, true);
    store->save(b);
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].first) << answers[1].second.toStdString();
    EXPECT_EQ(checkedNames(), QStringLiteral("a,b")) << "the earlier tick is written too";
}

TEST_F(BookmarkStateStoreTest, AConnectionThatDoesNotOpenIsToldAndNothingIsAskedWithoutConnections)
{
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    store->setConnections(&broken);
    check(0, true);
    store->save(b);
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(answers[0].second.isEmpty());

    BookmarkStateStore none;
    none.save(b);
    EXPECT_FALSE(none.busy());
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT SUM(checked) FROM bookmarks")), 0);
}

TEST_F(BookmarkStateStoreTest, TheEndsWaitWritesTheLastStatesOrGivesUpAtItsBound)
{
    {
        // Freed within the bound: the waiting save is written too.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"), 300);
        ASSERT_TRUE(lock.locked());
        check(0, true);
        store->save(b);
        check(1, true);
        store->save(b);
        EXPECT_TRUE(store->finishBeforeExit(10000));
        EXPECT_FALSE(store->busy());
    }
    EXPECT_EQ(checkedNames(), QStringLiteral("a,b"));

    // Held past the bound: the wait says so; the store then goes without
    // waiting for the lock, and its answer is dropped.
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
    ASSERT_TRUE(lock.locked());
    check(2, true);
    store->save(b);
    EXPECT_FALSE(store->finishBeforeExit(200));
    EXPECT_TRUE(store->busy());
    const size_t told = answers.size();
    store.reset();
    lock.release();
    test::runEventsFor(50);
    EXPECT_EQ(answers.size(), told);
    EXPECT_EQ(checkedNames(), QStringLiteral("a,b"));
}

TEST_F(BookmarkStateStoreTest, AStoreGivenUpOnStartsNothingMoreAndTellsNothing)
{
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
    ASSERT_TRUE(lock.locked());
    check(0, true);
    store->save(b);
    check(1, true);
    store->save(b);
    EXPECT_FALSE(store->finishBeforeExit(200));
    store->abandon();
    check(2, true);
    store->save(b);
    lock.release();
    // The running save was already on its way: it lands, unheard; the one
    // waiting behind it and the one asked after are never started.
    ASSERT_TRUE(settle());
    test::runEventsFor(50);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(checkedNames(), QStringLiteral("a"));
}

}  // namespace
}  // namespace corvane
