// The bookmark clipboard over the table: a branch copied and pasted keeps
// its shape, photos, comments and radius under new ids; a cut keeps the
// check states too; a drag moves rows without changing their ids and is
// refused into its own branch.
#include "geo/bookmark_clipboard.h"
#include "tests/geo/bookmark_edit_fixture.h"

#include <QApplication>
#include <QMimeData>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;
using test::scalar;

// Adds a reader of the in-memory tree to the editor fixture. Rows written straight to the table
// show in it after reload(), and an editor action shows after settle(), so a test calls one of
// these before it looks.
class BookmarkClipboardTest : public test::BookmarkEditFixture {
protected:
    // "caption@depth" of every node of a branch in tree order.
    QStringList shape(int top) const
    {
        // Depth counts from `top` and not from the root, so a branch and its copy nested deeper
        // give equal lists.
        QStringList out;
        const BookmarkTree& t = bookmarks.tree;
        // The lambda gets itself as its first argument because it has no name to call inside its
        // own body. The stated void return is needed too: a deduced one would not be known yet at
        // the recursive call.
        const auto walk = [&](auto&& self, int n, int depth) -> void {
            out << t.node(n).text + QLatin1Char('@') + QString::number(depth);
            for (int c : t.node(n).children)
                self(self, c, depth + 1);
        };
        walk(walk, top, 0);
        return out;
    }
};

// Covers a depth that falls by more than one between neighbouring entries. After w at 3 comes x at
// 1, which has to close u, v and w together and hang under t; closing a single level would give
// p|t|u|v|x.
TEST(BookmarkClipboardShape, AClimbOfTwoLevelsPutsTheNodeUnderTheTop)
{
    BookmarkClipboard c;
    // Sets a caption and a depth and leaves the rest of the entry at its defaults. The nesting
    // comes from the order of the calls and the depths alone.
    const auto group = [&](const char* caption, int depth) {
        ClipboardEntry e;
        e.caption = QString::fromUtf8(caption);
        e.depth = depth;
        c.entries.push_back(e);
    };
    group("t", 0);
    group("u", 1);
    group("v", 2);
    group("w", 3);
    group("x", 1);
    const std::vector<BookmarkRecord> rows = pasteRecords(c, QStringLiteral("p"));
    QStringList paths;
    for (const BookmarkRecord& r : rows)
        paths << r.group;
    // The records keep the order of the entries, and each group's path ends in its own caption
    // below the target path p.
    EXPECT_EQ(paths, (QStringList{"p|t", "p|t|u", "p|t|u|v", "p|t|u|v|w", "p|t|x"}));
}

TEST_F(BookmarkClipboardTest, ACopiedBranchPastedBesideAnotherGroupKeepsItsShapeTwice)
{
    QSqlDatabase d = db();
    // The length is given because the bytes hold a zero: without it the array would end after the
    // first 8. The 16 counts the literal's closing zero as well. A photo cut at a zero anywhere on
    // its way through the clipboard fails the comparison below.
    const QByteArray photo("\xff\xd8 jpeg \0 bytes", 16);
    // A row with an empty name stands for the group itself. src and src|d have such a row, while
    // src|a, src|a|b and src|a|b|c exist in the tree only through the paths of their bookmarks.
    insertBookmark(d, {QStringLiteral("src"), QString(), 255, 255, 255});
    const int p1 = insertBookmark(d, {QStringLiteral("src|a"), QStringLiteral("p1"), 37.5, 55.5, 12, true, photo,
                                      QStringLiteral("c1")});
    insertBookmark(d, {QStringLiteral("src|a|b"), QStringLiteral("p2"), 38, 56, 13});
    insertBookmark(d, {QStringLiteral("src|a|b|c"), QStringLiteral("p3"), 39, 57, 14});
    insertBookmark(d, {QStringLiteral("src|d"), QString(), 255, 255, 255});
    insertBookmark(d, {QStringLiteral("dst"), QStringLiteral("q"), 30, 50, 10});
    QSqlQuery q(d);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE bookmarks SET radius=777 WHERE id=%1").arg(p1)));
    reload();
    const QStringList original = shape(node(QStringLiteral("src")));
    EXPECT_EQ(original, (QStringList{"src@0", "a@1", "p1@2", "b@2", "p2@3", "c@3", "p3@4", "d@1"}));
    const int rowsBefore = scalar(d, QStringLiteral("SELECT COUNT(*) FROM bookmarks"));

    // The editor works on the panel's selected node, so each click follows a select(). The
    // clipboard is looked at after settle(), once the copy has been answered.
    select(node(QStringLiteral("src")));
    editor->btCopyClick();
    settle();
    ASSERT_EQ(clipboard.entries.size(), 8u);
    select(node(QStringLiteral("dst")));
    editor->btPasteClick();
    settle();
    // Pasted again without a new copy: the first paste must leave the clipboard filled.
    editor->btPasteClick();
    settle();

    // The pasted groups stand beside dst (top level), on the same paths as
    // the original, so the tree shows them merged: the rows tell the copies.
    EXPECT_EQ(shape(node(QStringLiteral("src"))).mid(0, 2), (QStringList{"src@0", "a@1"}));
    // Each of the 8 nodes becomes a row, also a, b and c, which had none of their own: 6 rows
    // before, 6 + 2 * 8 = 22 after.
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT COUNT(*) FROM bookmarks")), rowsBefore + 2 * 8);
    // The original rows are untouched; the copies have new ids and keep
    // photo, comment and radius, unchecked.
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT COUNT(*) FROM bookmarks WHERE b_name='p1'")), 3);
    // In id order the original comes first, since the copies were inserted later. The checks on
    // ids[0] and on the checked column rely on this.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, b_group, photo, comment, radius, checked FROM bookmarks "
                                      "WHERE b_name='p1' ORDER BY id")));
    std::vector<int> ids;
    while (q.next()) {
        ids.push_back(q.value(0).toInt());
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("src|a"));
        EXPECT_EQ(q.value(2).toByteArray(), photo);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("c1"));
        EXPECT_EQ(q.value(4).toInt(), 777);
        // The id was pushed above, so a size of 1 means the original row, which was inserted
        // checked.
        EXPECT_EQ(q.value(5).toInt(), ids.size() == 1 ? 1 : 0) << "copies stay unchecked";
    }
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], p1);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(BookmarkClipboardTest, APasteIntoAnotherGroupRebuildsTheShapeThere)
{
    QSqlDatabase d = db();
    insertBookmark(d, {QStringLiteral("src|a"), QStringLiteral("p1"), 37.5, 55.5, 12});
    insertBookmark(d, {QStringLiteral("src|a|b"), QStringLiteral("p2"), 38, 56, 13});
    const int target = insertBookmark(d, {QStringLiteral("dst|in"), QStringLiteral("q"), 30, 50, 10});
    reload();
    select(node(QStringLiteral("src|a")));
    editor->btCopyClick();
    settle();
    // The selected node is a bookmark, so the branch goes into the group that holds it, dst|in,
    // and becomes dst|in|a.
    select(bookmarks.tree.leafOf(target));
    editor->btPasteClick();
    settle();
    // Looked up after the paste has settled, since node numbers taken before it need not fit the
    // changed tree. The assertion below keeps a missing group's negative number from reaching
    // shape().
    const int pasted = node(QStringLiteral("dst|in|a"));
    ASSERT_GE(pasted, 0);
    EXPECT_EQ(shape(pasted), (QStringList{"a@0", "p1@1", "b@1", "p2@2"}));
    EXPECT_EQ(shape(node(QStringLiteral("src|a"))), (QStringList{"a@0", "p1@1", "b@1", "p2@2"}));
}

TEST_F(BookmarkClipboardTest, ACutKeepsEveryColumnForThePasteAndTakesOnlyItsRow)
{
    QSqlDatabase d = db();
    const QByteArray photo("photo-bytes");
    const int cut = insertBookmark(d, {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 11, true, photo,
                                       QStringLiteral("note")});
    // Same group and name as the cut row, with other coordinates: a cut that found its row by path
    // instead of id would take both or the wrong one.
    const int twin = insertBookmark(d, {QStringLiteral("g"), QStringLiteral("x"), 38, 56, 11});
    const int target = insertBookmark(d, {QStringLiteral("h"), QStringLiteral("y"), 30, 50, 10});
    QSqlQuery q(d);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE bookmarks SET radius=450 WHERE id=%1").arg(cut)));
    reload();
    select(bookmarks.tree.leafOf(cut));
    editor->btCutClick();
    settle();
    EXPECT_EQ(rows(), (QStringList{"g/x", "h/y"})) << "its same-named twin stays";
    // rows() reads g/x whichever of the two is left, so the id has to tell that the twin stayed.
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT id FROM bookmarks WHERE b_group='g'")), twin);
    select(bookmarks.tree.leafOf(target));
    editor->btPasteClick();
    settle();
    // The pasted row is the newest and so has the highest id. Its longitude of 37 also tells it
    // from the twin, which has 38.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT b_group, b_lon, b_level, photo, comment, radius, checked "
                                      "FROM bookmarks ORDER BY id DESC LIMIT 1")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("h"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 37);
    EXPECT_EQ(q.value(2).toInt(), 11);
    EXPECT_EQ(q.value(3).toByteArray(), photo);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("note"));
    EXPECT_EQ(q.value(5).toInt(), 450);
    // The check state comes back here, unlike after a copy, whose pasted rows are unchecked.
    EXPECT_EQ(q.value(6).toInt(), 1);
}

TEST_F(BookmarkClipboardTest, ADragMovesRowsKeepingTheirIdsAndIsRefusedIntoItsOwnBranch)
{
    QSqlDatabase d = db();
    const int moved = insertBookmark(d, {QStringLiteral("a"), QStringLiteral("x"), 37, 55, 11, true});
    const int inB = insertBookmark(d, {QStringLiteral("b"), QStringLiteral("y"), 30, 50, 10});
    const int deep = insertBookmark(d, {QStringLiteral("c|d"), QStringLiteral("z"), 30, 50, 10});
    insertBookmark(d, {QStringLiteral("c|d|e"), QStringLiteral("w"), 30, 50, 10});
    QSqlQuery q(d);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE bookmarks SET radius=900 WHERE id=%1").arg(moved)));
    reload();
    // The reference follows the editor's changes to the tree, but node numbers may not, so each
    // step asks again by id or path.
    const BookmarkTree& t = bookmarks.tree;
    EXPECT_TRUE(editor->moveNode(t.leafOf(moved), t.leafOf(inB)));
    settle();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT b_group, radius, checked FROM bookmarks WHERE id=%1").arg(moved)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(q.value(1).toInt(), 900);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_GE(t.leafOf(moved), 0);

    // A group dropped onto a node of its own branch, or onto itself: refused.
    const QStringList before = rows();
    // Three forms of the refusal: onto a bookmark deeper in the branch, onto a direct child group,
    // and onto the group itself. Each would put the branch under its own path.
    EXPECT_FALSE(editor->moveNode(node(QStringLiteral("c")), t.leafOf(deep)));
    settle();
    EXPECT_FALSE(editor->moveNode(node(QStringLiteral("c|d")), node(QStringLiteral("c|d|e"))));
    settle();
    EXPECT_FALSE(editor->moveNode(node(QStringLiteral("c")), node(QStringLiteral("c"))));
    settle();
    EXPECT_EQ(rows(), before);

    // A group dragged beside b's bookmark: its branch follows in one move.
    EXPECT_TRUE(editor->moveNode(node(QStringLiteral("c|d")), t.leafOf(inB)));
    settle();
    // The part of the path above the dragged group is replaced: c|d becomes b|d, and c|d|e becomes
    // b|d|e with it. The rows stay in id order, which shows they were updated in place.
    EXPECT_EQ(rows(), (QStringList{"b/x", "b/y", "b|d/z", "b|d|e/w"}));
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT id FROM bookmarks WHERE b_name='z'")), deep);
}

TEST_F(BookmarkClipboardTest, ADropOnTheTreeViewMovesThroughTheModel)
{
    QSqlDatabase d = db();
    const int moved = insertBookmark(d, {QStringLiteral("a"), QStringLiteral("x"), 37, 55, 11});
    const int inB = insertBookmark(d, {QStringLiteral("b"), QStringLiteral("y"), 30, 50, 10});
    reload();
    BookmarkTreeModel& m = bookmarks.model;
    // mimeData() hands over a new object that the caller must delete.
    std::unique_ptr<QMimeData> mime(m.mimeData({m.indexOf(bookmarks.tree.leafOf(moved))}));
    const QModelIndex onto = m.indexOf(bookmarks.tree.leafOf(inB));
    // Row -1 names no place between children, so the drop is on the item `onto` itself.
    ASSERT_TRUE(m.canDropMimeData(mime.get(), Qt::MoveAction, -1, 0, onto));
    // False is no refusal here: the move still follows, as the rows show at the end.
    EXPECT_FALSE(m.dropMimeData(mime.get(), Qt::MoveAction, -1, 0, onto)) << "the view removes nothing itself";
    EXPECT_EQ(rows(), (QStringList{"a/x", "b/y"})) << "moved once the drop has returned";
    // The move is started from the event loop. This must come before settle(), which could
    // otherwise find the editor not waiting yet and return before the move began.
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(rows(), (QStringList{"b/x", "b/y"}));
    EXPECT_EQ(scalar(d, QStringLiteral("SELECT id FROM bookmarks WHERE b_name='x'")), moved);
}

}  // namespace
}  // namespace corvane
