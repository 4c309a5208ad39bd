// The groups dialog's store: each request runs on a worker with its own
// connection and answers once with its ticket and the list read after a
// change, one request runs at a time, a connection that does not open is an
// error and never an empty list, a load that cannot read leaves the group
// active, a table held by another workstation leaves the caller free
// until the table is freed, and an import's steps come before its answer.
#include "geo/primitive_groups_store.h"
#include "tests/support/run_events.h"
#include "tests/support/primitive_line.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QSqlQuery>

#include <memory>
#include <optional>

namespace corvane {
namespace CORVANE_TU {

// Tests the store without a dialog: a request returns a nonzero ticket at once, or 0 if it is not
// taken, and the result comes later through `answered` when events run. `ask()` and `answerOf()`
// turn that into a value by running events until the ticket's answer arrives. The tests use
// `db()`, apart from the worker's connection, to spoil tables or to check what landed. Table locks
// stop the worker at a known statement, so the tests can look at the calling side meanwhile.
Primitive line(const QString& comment)
{
    return test::primitiveLine(comment);
}

class PrimitiveGroupsStoreTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = std::make_unique<FixedConnection>(params());
        store = std::make_unique<PrimitiveGroupsStore>();
        store->setConnections(connections.get());
    }
    void TearDown() override
    {
        // The store goes before the database and before the connections it points to, since a
        // worker may still be using them.
        store.reset();
        SchemaDatabaseTest::TearDown();
    }

    // The answer to `ticket`, or none within `ms`.
    std::optional<PrimitiveGroupsAnswer> answerOf(quint64 ticket, int ms = kHangCapMs)
    {
        // Connecting after the request was made loses nothing as long as no events ran in between.
        // An answer delivered in an earlier event run is not found here, and the wait then lasts
        // the full `ms`.
        std::optional<PrimitiveGroupsAnswer> got;
        // Breaks the connection on return, so a later answer cannot write to the dead `got`.
        QObject ctx;
        QObject::connect(store.get(), &PrimitiveGroupsStore::answered, &ctx,
                         [&got, ticket](quint64 t, const PrimitiveGroupsAnswer& a) {
                             if (t == ticket)
                                 got = a;
                         });
        test::runEventsUntil([&got] { return got.has_value(); }, ms);
        return got;
    }
    // The answer to a request that must be taken.
    PrimitiveGroupsAnswer ask(quint64 ticket)
    {
        // A ticket of 0 gets no answer, so the wait below would only run out; this check names the
        // real cause.
        EXPECT_NE(ticket, 0u);
        const auto a = answerOf(ticket);
        EXPECT_TRUE(a.has_value());
        // A missing answer has already failed the test; the default one lets the following checks
        // run without touching an empty optional.
        return a.value_or(PrimitiveGroupsAnswer{});
    }
    // Puts name and active flag into one string, "Город+" or "Город-", so one comparison covers
    // order, names and flags.
    static QStringList names(const PrimitiveGroupsAnswer& a)
    {
        QStringList out;
        for (const PrimitiveGroupRow& r : a.rows)
            out << r.name + (r.active ? QStringLiteral("+") : QStringLiteral("-"));
        return out;
    }

    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<PrimitiveGroupsStore> store;
};

TEST_F(PrimitiveGroupsStoreTest, EachRequestAnswersOnceWithTheListReadAfterIt)
{
    const quint64 first = store->add(QStringLiteral("Город"));
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(store->busy());
    // The second request is dropped and not queued: the list after the first shows only "Город".
    EXPECT_EQ(store->add(QStringLiteral("Другая")), 0u) << "one request at a time";
    auto a = answerOf(first);
    ASSERT_TRUE(a);
    EXPECT_FALSE(store->busy());
    ASSERT_TRUE(a->ok) << a->error.toStdString();
    EXPECT_GT(a->id, 0);
    ASSERT_TRUE(a->reread && a->rowsRead);
    EXPECT_EQ(names(*a), QStringList{QStringLiteral("Город+")});
    const qint64 city = a->id;
    const qint64 river = ask(store->add(QStringLiteral("Река"))).id;

    // Renaming onto another group's exact name is refused, nothing written.
    a = ask(store->rename(river, QStringLiteral("Город")));
    EXPECT_FALSE(a->ok);
    EXPECT_TRUE(a->refused);
    // A refused rename still brings the list, and it shows both names as they were.
    EXPECT_EQ(names(*a), (QStringList{QStringLiteral("Город+"), QStringLiteral("Река+")}));
    a = ask(store->rename(river, QStringLiteral("Озеро")));
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(names(*a), (QStringList{QStringLiteral("Город+"), QStringLiteral("Озеро+")}));

    a = ask(store->setActive(river, false));
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(names(*a), (QStringList{QStringLiteral("Город+"), QStringLiteral("Озеро-")}));

    // A save keeps the second of two equal comments for the editor.
    a = ask(store->save(city, {line(QStringLiteral("Дорога")), line(QStringLiteral("Дорога")),
                              line(QStringLiteral("Тропа"))},
                        false));
    EXPECT_TRUE(a->ok) << a->error.toStdString();
    // Three go in: the first "Дорога" and "Тропа" are stored, which makes 2, and the repeated
    // "Дорога" comes back in `kept`.
    EXPECT_EQ(a->save.saved, 2);
    ASSERT_EQ(a->save.kept.size(), 1u);
    EXPECT_EQ(a->save.kept[0].comment, QStringLiteral("Дорога"));
    EXPECT_TRUE(a->rowsRead);

    // The active groups for a map file: only the city.
    a = ask(store->readActive());
    EXPECT_TRUE(a->ok);
    // "Озеро" was made inactive above, so it is left out though it is still in the list.
    ASSERT_EQ(a->map.groups.size(), 1u);
    EXPECT_EQ(a->map.groups[0].name, QStringLiteral("Город"));
    EXPECT_EQ(a->map.groups[0].primitives.size(), 2u);
    // This answer carries no list, so its empty `rows` must not be shown as one.
    EXPECT_FALSE(a->reread);

    // A load gives the primitives and leaves the group inactive.
    a = ask(store->load(city));
    EXPECT_TRUE(a->ok);
    ASSERT_EQ(a->loaded.size(), 2u);
    // The stored order is the order of the save with the repeated comment left out, so "Тропа" has
    // moved from third to second.
    EXPECT_EQ(a->loaded[1].comment, QStringLiteral("Тропа"));
    EXPECT_EQ(names(*a), (QStringList{QStringLiteral("Город-"), QStringLiteral("Озеро-")}));

    a = ask(store->remove(city));
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(names(*a), QStringList{QStringLiteral("Озеро-")});
    a = ask(store->read());
    EXPECT_TRUE(a->ok && a->rowsRead);
    EXPECT_EQ(names(*a), QStringList{QStringLiteral("Озеро-")});
}

TEST_F(PrimitiveGroupsStoreTest, AConnectionThatDoesNotOpenIsAnErrorAndNeverAnEmptyList)
{
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    // Dies with the test body, so the store is put back on the fixture's connection at the end.
    FixedConnection broken(bad);
    store->setConnections(&broken);
    for (const bool change : {false, true}) {
        // A plain read and a change both have to open the connection, and both must fail in the
        // same way.
        const auto a = ask(change ? store->add(QStringLiteral("x")) : store->read());
        EXPECT_FALSE(a.ok);
        EXPECT_FALSE(a.error.isEmpty());
        EXPECT_FALSE(a.reread) << "nothing was read: the old list stays";
    }
    store->setConnections(connections.get());
}

TEST_F(PrimitiveGroupsStoreTest, ALoadWhosePrimitivesDoNotReadLeavesTheGroupActive)
{
    const qint64 id = ask(store->add(QStringLiteral("Город"))).id;
    // The group holds no primitives, yet the load still needs this table, so its absence alone
    // makes the load fail. The list comes from `sobj_groups` and can still be read afterwards.
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE sobj_coords")));
    const auto a = ask(store->load(id));
    EXPECT_FALSE(a.ok);
    EXPECT_FALSE(a.error.isEmpty());
    EXPECT_EQ(names(a), QStringList{QStringLiteral("Город+")});
}

TEST_F(PrimitiveGroupsStoreTest, AHeldTableLeavesTheCallerFreeAndTheChangeLandsWhenFreed)
{
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES sobj_groups WRITE"), 8000);
    ASSERT_TRUE(lock.locked());
    // The lock is already confirmed, so the worker cannot slip the insert in before it.
    const quint64 ticket = store->add(QStringLiteral("Город"));
    ASSERT_NE(ticket, 0u);
    EXPECT_TRUE(lock.held()) << "the request came back at once";
    test::PostedEvents events;
    events.post();
    // The wait inside `answerOf` is also what runs the posted event counted below.
    EXPECT_FALSE(answerOf(ticket, 300)) << "no answer while the table is held";
    EXPECT_EQ(events.ran, 1) << "the caller's events ran meanwhile";
    std::optional<PrimitiveGroupsAnswer> a;
    // Connected before the release, so the answer cannot pass unseen. The ticket need not be
    // compared, as only one request is open.
    QObject::connect(store.get(), &PrimitiveGroupsStore::answered, store.get(),
                     [&a](quint64, const PrimitiveGroupsAnswer& got) { a = got; });
    lock.release();
    ASSERT_TRUE(test::runEventsUntil([&a] { return a.has_value(); }));
    EXPECT_TRUE(a->ok) << a->error.toStdString();
    EXPECT_EQ(names(*a), QStringList{QStringLiteral("Город+")});
}

TEST_F(PrimitiveGroupsStoreTest, AnImportHeldByALockedTableLandsWhenFreedWithItsStepsBeforeTheAnswer)
{
    const qint64 city = ask(store->add(QStringLiteral("Город"))).id;
    ASSERT_TRUE(ask(store->save(city, {line(QStringLiteral("Дорога"))}, false)).ok);
    KvqMap map;
    // One group exists and has a clashing comment, the other is new and empty; the empty one gives
    // a group step and no primitive steps.
    map.groups = {KvqGroup{QStringLiteral("Город"), {line(QStringLiteral("Дорога")), line(QStringLiteral("Мост"))}},
                  KvqGroup{QStringLiteral("Пусто"), {}}};
    QStringList steps;
    QObject ctx;
    // All three signals write to one list, which makes their order relative to each other visible.
    QObject::connect(store.get(), &PrimitiveGroupsStore::importGroup, &ctx, [&steps](const QString& n, int i, int c) {
        steps << QStringLiteral("group %1 %2/%3").arg(n).arg(i).arg(c);
    });
    QObject::connect(store.get(), &PrimitiveGroupsStore::importPrimitive, &ctx,
                     [&steps](const QString& n, int i, int c) {
                         steps << QStringLiteral("primitive %1 %2/%3").arg(n).arg(i).arg(c);
                     });
    QObject::connect(store.get(), &PrimitiveGroupsStore::answered, &ctx,
                     [&steps](quint64, const PrimitiveGroupsAnswer&) { steps << QStringLiteral("answer"); });
    quint64 ticket = 0;
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES primitives WRITE"), 8000);
        ASSERT_TRUE(lock.locked());
        ticket = store->importMap(map, ImportModes{2, 2});
        ASSERT_NE(ticket, 0u);
        EXPECT_TRUE(lock.held()) << "the request came back at once";
        EXPECT_FALSE(answerOf(ticket, 300)) << "no answer while the table is held";
        // The group's step is sent before `primitives` is needed, so it gets through while the
        // lock stops the rest. Indexes count from 0: the first of two groups is 0/2.
        EXPECT_EQ(steps, QStringList{QStringLiteral("group Город 0/2")}) << "held at the group's primitives";
    }
    const auto a = answerOf(ticket);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->ok) << a->error.toStdString();
    // The group that was already there counts as well as the new one. The 4 vertices are two for
    // each of the two primitives.
    EXPECT_EQ(a->imported.groups, 2);
    EXPECT_EQ(a->imported.primitives, 2);
    EXPECT_EQ(a->imported.vertices, 4);
    EXPECT_EQ(names(*a), (QStringList{QStringLiteral("Город+"), QStringLiteral("Пусто+")}));
    // The steps give the names from the file: the first primitive is shown as "Дорога" though it
    // is stored as "Дорога1".
    EXPECT_EQ(steps, (QStringList{QStringLiteral("group Город 0/2"), QStringLiteral("primitive Дорога 0/2"),
                                  QStringLiteral("primitive Мост 1/2"), QStringLiteral("group Пусто 1/2"),
                                  QStringLiteral("answer")}));
    std::vector<Primitive> stored;
    ASSERT_TRUE(loadGroup(db(), city, stored));
    QStringList comments;
    for (const Primitive& p : stored)
        comments << p.comment;
    EXPECT_EQ(comments, (QStringList{QStringLiteral("Дорога"), QStringLiteral("Дорога1"), QStringLiteral("Мост")}));

    // Many primitives: their steps are thinned, the group's last one comes.
    KvqGroup many{QStringLiteral("Много"), {}};
    for (int i = 0; i < 3000; ++i)
        many.primitives.push_back(line(QStringLiteral("Т%1").arg(i)));
    map.groups = {many};
    steps.clear();
    ASSERT_TRUE(ask(store->importMap(map, ImportModes{2, 2})).ok);
    // The group, the last primitive and the answer make three steps, so a fourth proves that some
    // progress between them is shown too.
    ASSERT_GE(steps.size(), 4);
    EXPECT_LT(steps.size(), 1000);
    // The very last step is "answer", so the one before it must be primitive 2999, the last of
    // 3000 counted from 0.
    EXPECT_EQ(steps[steps.size() - 2], QStringLiteral("primitive Т2999 2999/3000"))
        << steps.join(" / ").toStdString();
}

TEST_F(PrimitiveGroupsStoreTest, AStoreGoneWhileTheTableIsHeldEndsWithoutWaitingForTheLock)
{
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES sobj_groups WRITE"), 8000);
    ASSERT_TRUE(lock.locked());
    ASSERT_NE(store->read(), 0u);
    // Gives the worker time to reach the locked table, so the reset meets a statement that is
    // really waiting.
    test::runEventsFor(100);
    store.reset();
    // The lock is released only after this check, so still holding it shows that destroying the
    // store did not wait for the table.
    EXPECT_TRUE(lock.held()) << "the waiting statement was cut";
}

}  // namespace
}  // namespace corvane
