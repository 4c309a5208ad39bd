// The bookmark tree and the point cache built from the table: group nodes
// by path, leaves only from bookmark rows, the undefined group written back,
// the subtree check walk and the check states written in batches.
#include "geo/bookmarks.h"
#include "shell/app.h"
#include "tests/geo/bookmark_rows.h"
#include "tests/support/schema_fixture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTimer>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;
using test::scalar;
using test::TableRow;

// Drives one Bookmarks object against a real table: rows go in through SQL, are read into the tree
// and the cache by two separate refresh calls, and checks changed in memory go back with
// save_state_bookmarks. The checked flag lives in both tree nodes and cache entries, so the tests
// that tick groups load both before ticking. Results are read back by plain SQL or by a second
// Bookmarks, which shows that they reached the table and not just memory.
class BookmarkTreeDb : public test::SchemaDatabaseTest {
protected:
    // Passing -1 lists the top level. The captions keep the order of the children, so comparing
    // the list checks order as well as content.
    QStringList captions(int parent) const
    {
        QStringList out;
        for (int n : b.tree.children(parent))
            out << b.tree.node(n).text;
        return out;
    }
    // Gives the first match, or -1 for none. As -1 also names the top level, a failed lookup
    // handed to captions lists the roots, which matches none of the lists expected below.
    int child(int parent, const QString& text) const
    {
        for (int n : b.tree.children(parent))
            if (b.tree.node(n).text == text)
                return n;
        return -1;
    }

    Bookmarks b;
};

TEST_F(BookmarkTreeDb, GroupsByPathLeavesOnlyFromBookmarksAndTheUndefinedGroupWrittenBack)
{
    QSqlDatabase d = db();
    // The group row of a: a path a|b|c with only a present.
    insertBookmark(d, {QStringLiteral("a"), QString(), 255, 255, 255});
    // The group b has no row of its own, so its node can only come from this path. The returned id
    // is kept to find the leaf later.
    const int p1 = insertBookmark(d, {QStringLiteral("a|b|c"), QStringLiteral("p1"), 37.1, 55.1, 10});
    insertBookmark(d, {QStringLiteral("a|b|c"), QStringLiteral("p2"), 37.2, 55.2, 11});
    // A name with b_lon 255 makes only its groups.
    insertBookmark(d, {QStringLiteral("z"), QStringLiteral("named255"), 255, 55.0, 10});
    // An empty group text sends the row to the undefined group. Its id is needed to read b_group
    // back from the table.
    const int lost = insertBookmark(d, {QString(), QStringLiteral("lost"), 30, 50, 8});

    ASSERT_TRUE(b.refresh_tvBookMarks(d));
    const QString undefined = QStringLiteral("Неопределенная группа!");
    EXPECT_EQ(captions(-1), (QStringList{QStringLiteral("a"), QStringLiteral("z"), undefined}));
    const int a = child(-1, QStringLiteral("a"));
    ASSERT_GE(a, 0);
    EXPECT_EQ(captions(a), QStringList{QStringLiteral("b")});
    const int bNode = child(a, QStringLiteral("b"));
    EXPECT_EQ(captions(bNode), QStringList{QStringLiteral("c")});
    const int c = child(bNode, QStringLiteral("c"));
    EXPECT_EQ(captions(c), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_TRUE(captions(child(-1, QStringLiteral("z"))).isEmpty()) << "no leaf from the 255 row";
    EXPECT_EQ(captions(child(-1, undefined)), QStringList{QStringLiteral("lost")});
    // Five rows give five groups and three leaves: p2 reuses the c made for p1, and the row of a
    // shares its node with the first part of the path.
    EXPECT_EQ(b.tree.size(), 8) << "a, b, c, p1, p2, z, the undefined group, lost";

    const ArtIdPoint& leaf = b.tree.node(b.tree.leafOf(p1)).data;
    EXPECT_EQ(leaf.id, p1);
    EXPECT_EQ(leaf.level, 10);
    EXPECT_DOUBLE_EQ(leaf.lon, 37.1);
    // The row of a has an id in the table, yet the node keeps -1, so a group cannot be taken for a
    // bookmark by its id.
    EXPECT_TRUE(no_bookmark(b.tree.node(a).data));
    EXPECT_EQ(b.tree.node(a).data.id, -1);

    // Asks the table itself, since the caption in the tree would look the same if nothing had been
    // written.
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SELECT b_group FROM bookmarks WHERE id=?"));
    q.addBindValue(lost);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), undefined);

    // The cache: the rows with a position, in table order.
    ASSERT_TRUE(b.refresh_points(d));
    // Of the five rows, the row of a and named255 drop out because of their 255 position, and
    // three remain.
    QStringList cached;
    for (const recc& e : b.cache.entries())
        cached << e.name;
    EXPECT_EQ(cached, (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("lost")}));
}

TEST_F(BookmarkTreeDb, CheckingAGroupChecksEveryNodeBelowAndTheirCacheEntries)
{
    QSqlDatabase d = db();
    // Three leaves sit two groups below g and one directly in it, so the walk has to pass through
    // levels that hold no leaf of their own.
    for (int i = 0; i < 3; ++i)
        insertBookmark(d, {QStringLiteral("g|deep|deeper"), QStringLiteral("in%1").arg(i)});
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("top")});
    insertBookmark(d, {QStringLiteral("other"), QStringLiteral("outside")});
    ASSERT_TRUE(b.refresh_points(d));
    ASSERT_TRUE(b.refresh_tvBookMarks(d));

    // The user ticks g's box in the view (its children collapsed).
    const int g = b.tree.groupAt(QStringLiteral("g"));
    // Setting the data changes the ticked node as a view would. No panel is listening here, so the
    // walk over the subtree is started by hand on the next line.
    ASSERT_TRUE(b.model.setData(b.model.indexOf(g), Qt::Checked, Qt::CheckStateRole));
    b.checkClicked(g, true);
    for (int n : b.tree.order()) {
        // The prefix is enough to tell the branches apart because the only other group starts with
        // another letter.
        const bool below = b.tree.pathOf(n).startsWith(QStringLiteral("g"));
        EXPECT_EQ(b.tree.node(n).data.checked, below) << b.tree.pathOf(n).toStdString();
    }
    for (const recc& e : b.cache.entries())
        EXPECT_EQ(e.checked, e.name != QStringLiteral("outside")) << e.name.toStdString();

    const CheckSaveReport r = b.save_state_bookmarks(d);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Three leaves under deeper plus top make 4. Group nodes are ticked too but add nothing to the
    // sum.
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT SUM(checked) FROM bookmarks")), 4);
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT checked FROM bookmarks WHERE b_name='outside'")), 0);

    // Unticking a subgroup leaves the rest.
    b.checkClicked(b.tree.groupAt(QStringLiteral("g|deep")), false);
    ASSERT_TRUE(b.save_state_bookmarks(d).ok);
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT SUM(checked) FROM bookmarks")), 1);
}

TEST_F(BookmarkTreeDb, ThousandAndOneCheckStatesGoOutInThreeBatchesAndMatchTheTree)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    QStringList values;
    // 1001 is 7 * 143, so each of the seven groups gets exactly 143 rows.
    for (int i = 0; i < 1001; ++i)
        values << QStringLiteral("('grp%1','b%2',37.5,55.5,12,0)").arg(i % 7).arg(i);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO bookmarks (b_group,b_name,b_lon,b_lat,b_level,checked) VALUES ")
                       + values.join(QLatin1Char(','))));
    ASSERT_TRUE(b.refresh_points(d));
    ASSERT_TRUE(b.refresh_tvBookMarks(d));
    ASSERT_EQ(b.cache.size(), 1001);

    // Ticks 143 leaves; the inversion then leaves 1001 - 143 = 858 ticked, a mix of both states in
    // every batch-sized stretch of rows.
    b.checkClicked(b.tree.groupAt(QStringLiteral("grp3")), true);
    b.checkAll(BookmarkTree::CheckAll::Invert);
    int treeChecked = 0;
    // Groups carry a checked flag as well, so only bookmark nodes are counted; otherwise the
    // number could not equal the sum over the table.
    for (int n = 0; n < b.tree.size(); ++n)
        treeChecked += b.tree.isBookmark(n) && b.tree.node(n).data.checked;
    struct Steps final : ProgressSink {
        void progress(int done, int total) override { seen.emplace_back(done, total); }
        std::vector<std::pair<int, int>> seen;
    } steps;
    const CheckSaveReport r = b.save_state_bookmarks(d, &steps);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // One row more than two full batches forces a short last one: 500 + 500 + 1.
    EXPECT_EQ(r.batches, (std::vector<int>{500, 500, 1}));
    // The first number is the running total after a batch, not the size of that batch.
    EXPECT_EQ(steps.seen, (std::vector<std::pair<int, int>>{{500, 1001}, {1000, 1001}, {1001, 1001}}));
    EXPECT_EQ(treeChecked, 1001 - 143);
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT SUM(checked) FROM bookmarks")), treeChecked);

    // Read back after a "restart".
    Bookmarks again;
    // Only the tree is refreshed, so its flags can come from nowhere but the checked column.
    ASSERT_TRUE(again.refresh_tvBookMarks(d));
    for (int n = 0; n < again.tree.size(); ++n)
        if (again.tree.isBookmark(n))
            EXPECT_EQ(again.tree.node(n).data.checked, !again.tree.pathOf(n).startsWith(QStringLiteral("grp3|")));
}

TEST_F(BookmarkTreeDb, ABatchThatFailsEndsTheWritingWithItsError)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    QStringList values;
    for (int i = 0; i < 1001; ++i)
        values << QStringLiteral("('g','b%1',37.5,55.5,12,0)").arg(i);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO bookmarks (b_group,b_name,b_lon,b_lat,b_level,checked) VALUES ")
                       + values.join(QLatin1Char(','))));
    ASSERT_TRUE(b.refresh_points(d));

    // The table dropped by another connection once the first batch is out.
    struct Dropper final : ProgressSink {
        // Takes a function and not a connection, so the second connection is opened only inside
        // the callback.
        explicit Dropper(std::function<QSqlDatabase()> other) : other(std::move(other)) {}
        void progress(int done, int) override
        {
            seen << done;
            // The size is 1 only during the first call, so the table is dropped once, between the
            // first batch and the second.
            if (seen.size() == 1)
                QSqlQuery(other()).exec(QStringLiteral("DROP TABLE bookmarks"));
        }
        std::function<QSqlDatabase()> other;
        QList<int> seen;
    } dropper([this] { return openConnection(QStringLiteral("dropper")); });
    // This overload works on cache entries alone, which is why the tree is not built in this test.
    const CheckSaveReport r = Bookmarks::save_state_bookmarks(d, b.cache.entries(), &dropper);
    // Qt wants no query or handle left on a connection that is removed; the temporaries in the
    // callback are gone by now.
    QSqlDatabase::removeDatabase(QStringLiteral("dropper"));

    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Only batches that were written are listed, and the failing one reports no progress either.
    EXPECT_EQ(r.batches, std::vector<int>{500}) << "the writing stops at the failing batch";
    EXPECT_EQ(dropper.seen, QList<int>{500});
}

TEST_F(BookmarkTreeDb, ATreeWhoseRowsDoNotReadStaysAsItWas)
{
    QSqlDatabase d = db();
    insertBookmark(d, {QStringLiteral("a"), QStringLiteral("p1"), 37.1, 55.1, 10});
    ASSERT_TRUE(b.refresh_tvBookMarks(d));
    const int nodes = b.tree.size();
    // With no nodes at the start, the comparison after the failed read would prove nothing.
    ASSERT_GT(nodes, 0);

    QSqlQuery q(d);
    // Renaming makes the read fail while the row survives, and the name is restored at the end.
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks TO bookmarks_away")));
    QString error;
    EXPECT_FALSE(b.refresh_tvBookMarks(d, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(b.tree.size(), nodes) << "an unread table passed for an empty one";
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks_away TO bookmarks")));
}

}  // namespace
}  // namespace corvane
