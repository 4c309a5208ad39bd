// The reads of the bookmarks panel on the read store's worker: the tree's
// rows (the undefined group written back), the cache's rows and one
// bookmark's details come back as answers; a table held by another
// workstation leaves the caller going on and the answer comes when it is
// freed; a connection that does not open is told and is never an empty
// table; an answer to a store that is gone is dropped.
#include "geo/bookmark_read_store.h"
#include "geo/bookmarks.h"
#include "tests/geo/bookmark_rows.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

// Each read returns a ticket, and its answer arrives later through a signal while events run. The
// fixture files the answers by ticket, so a test can ask several things at once and tell the
// answers apart.
class BookmarkReadStoreTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before its database is used.
        if (HasFatalFailure())
            return;
        connections = std::make_unique<FixedConnection>(params());
        store = std::make_unique<BookmarkReadStore>();
        store->setConnections(connections.get());
        // The three signals have the same signature and share one handler. The store is also the
        // context object, so the connections end with it.
        for (auto signal : {&BookmarkReadStore::treeRead, &BookmarkReadStore::pointsRead,
                            &BookmarkReadStore::detailsRead})
            QObject::connect(store.get(), signal, store.get(),
                             [this](quint64 ticket, const BookmarkReadAnswer& a) { answers[ticket] = a; });
    }
    bool settle() { return test::runEventsUntil([this] { return store->pending() == 0; }); }

    // Members are destroyed in reverse order, so the store goes before the connections it was
    // given a plain pointer to.
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<BookmarkReadStore> store;
    std::map<quint64, BookmarkReadAnswer> answers;
};

TEST_F(BookmarkReadStoreTest, TheRowsAndTheDetailsComeBackOnceAHeldTableIsFreed)
{
    insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("a"), 37, 55, 10});
    // Stored with an empty group; the tree read has to return it under undefinedGroupName().
    insertBookmark(db(), {QString(), QStringLiteral("loose"), 38, 56, 10});
    const int photo = insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("p"), 37, 55, 10, false,
                                            QByteArray("jpeg bytes"), QStringLiteral("note")});
    quint64 tree = 0;
    quint64 points = 0;
    quint64 details = 0;
    quint64 missing = 0;
    {
        // The lock lasts until the end of this block and settle() comes after it; waiting inside
        // would wait for reads that cannot finish.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
        ASSERT_TRUE(lock.locked());
        tree = store->readTree();
        points = store->readPoints();
        details = store->readDetails(photo);
        missing = store->readDetails(photo + 100);
        EXPECT_EQ(store->pending(), 4);
        // Gives a premature answer the chance to be delivered; without running events, answers
        // would be empty in any case.
        test::runEventsFor(150);
        EXPECT_TRUE(answers.empty()) << "nothing read while the table is held";
    }
    ASSERT_TRUE(settle());
    // Checked before the lookups, because operator[] on the map would quietly create an empty
    // answer for a ticket that never got one.
    ASSERT_EQ(answers.size(), 4u);

    const BookmarkReadAnswer& t = answers[tree];
    ASSERT_TRUE(t.ok) << t.error.toStdString();
    QStringList groups;
    for (const BookmarkRow& r : t.rows)
        groups << r.group + QLatin1Char('/') + r.name;
    EXPECT_EQ(groups, (QStringList{"g/a", undefinedGroupName() + "/loose", "g/p"}));
    const BookmarkReadAnswer& p = answers[points];
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.rows.size(), 3u);

    const BookmarkReadAnswer& d = answers[details];
    ASSERT_TRUE(d.details);
    EXPECT_EQ(d.id, photo);
    EXPECT_EQ(d.details->name, QStringLiteral("p"));
    EXPECT_EQ(d.details->photo, QByteArray("jpeg bytes"));
    EXPECT_EQ(d.details->comment, QStringLiteral("note"));
    EXPECT_FALSE(answers[missing].details) << "no such row";
}

TEST_F(BookmarkReadStoreTest, AConnectionThatDoesNotOpenIsToldAndAGoneStoreAnswersNothing)
{
    insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("a"), 37, 55, 10});
    ConnectionParams bad = params();
    // No socket exists at this path, so the connection fails to open. The answer must then carry
    // ok false and an error, which tells it from a table without rows.
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    store->setConnections(&broken);
    const quint64 tree = store->readTree();
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.count(tree), 1u);
    EXPECT_FALSE(answers[tree].ok);
    EXPECT_FALSE(answers[tree].error.isEmpty());
    EXPECT_TRUE(answers[tree].rows.empty());

    BookmarkReadStore none;
    // Ticket 0 means that no read was started, so no answer will follow.
    EXPECT_EQ(none.readPoints(), 0u) << "nothing asked without connections";

    store->setConnections(connections.get());
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"), 300);
        ASSERT_TRUE(lock.locked());
        // Asked while the table is held, so the read is still unanswered when the store is
        // destroyed on the next line.
        store->readPoints();
        store.reset();
    }
    test::runEventsFor(50);
    // The one answer is that of the failed tree read; the late one for the points was not
    // delivered.
    EXPECT_EQ(answers.size(), 1u);
}

}  // namespace
}  // namespace corvane
