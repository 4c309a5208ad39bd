// The bookmark tree without the database: quick search, the coordinate
// texts' bookmark lookup, the check walks, the drag format and the row kinds.
#include "geo/bookmarks.h"
#include "geo/windows/bookmark_tree_delegate.h"
#include "map/bookmark_drag.h"
#include "shell/geo_math.h"

#include <QBuffer>
#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Feeds rows made in memory to the tree, the cache and the model, so their rules can be checked
// without a connection. Lookups such as groupAt and leafOf turn a path or an id into a node index,
// which the other calls take, with -1 standing for no node. Tree order is depth first with
// siblings in the order they were added, and it decides which search hit or nearby bookmark is
// chosen. The cache keeps the order of the rows instead, so the same bookmark can stand at
// different places in the two.
BookmarkRow row(qint32 id, const QString& group, const QString& name, double lon = 37.0, double lat = 55.0)
{
    BookmarkRow r;
    r.id = id;
    r.group = group;
    r.name = name;
    r.lon = lon;
    r.lat = lat;
    r.level = 12;
    return r;
}

TEST(BookmarkTree, QuickSearchByPrefixOrContextWithoutRegardToCase)
{
    BookmarkTree t;
    t.addRow(row(1, QStringLiteral("g"), QStringLiteral("Xabc")));
    t.addRow(row(2, QStringLiteral("g"), QStringLiteral("Abc")));
    t.addRow(row(3, QStringLiteral("h"), QStringLiteral("Москва")));
    // Turns a search without a hit, a negative index, into an empty caption, so an empty expected
    // text below means nothing found.
    auto caption = [&](int n) { return n < 0 ? QString() : t.node(n).text; };
    struct Case {
        const char* text;
        bool context;
        const char* found;
    };
    // Tree order is g, Xabc, Abc, h, Москва. For ab the prefix search passes over Xabc and stops
    // at Abc, while the context search already stops at Xabc. An empty text finds nothing,
    // although every caption begins with it.
    const Case cases[] = {
        {"ab", false, "Abc"},
        {"ab", true, "Xabc"},
        {"AB", false, "Abc"},
        {"мос", false, "Москва"},
        {"СКВ", true, "Москва"},
        {"", false, ""},
        {"", true, ""},
        {"zz", true, ""},
        {"g", false, "g"},  // groups are found too
    };
    for (const Case& c : cases)
        EXPECT_EQ(caption(t.search(QString::fromUtf8(c.text), c.context)), QString::fromUtf8(c.found))
            << c.text << " context " << c.context;
}

TEST(BookmarkTree, ANewLeafGoesBesideTheSelectionAndABranchHoldsWhatIsBelowIt)
{
    // Used by the bookmark editor and the settlements directory alike.
    BookmarkTree t;
    // Gives a nested branch g, s, A and a separate one h, B, so that both ancestry and unrelated
    // nodes can be tried.
    t.addRow(row(1, QStringLiteral("g|s"), QStringLiteral("A")));
    t.addRow(row(2, QStringLiteral("h"), QStringLiteral("B")));
    const int g = t.groupAt(QStringLiteral("g"));
    const int s = t.groupAt(QStringLiteral("g|s"));
    const int h = t.groupAt(QStringLiteral("h"));
    const int a = t.leafOf(1);
    const int b = t.leafOf(2);
    // The lookups must succeed here because -1 is itself a meaningful argument further down; a
    // failed one would quietly test the case of no selection.
    ASSERT_GE(g, 0);
    ASSERT_GE(s, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);

    EXPECT_EQ(t.groupForNewLeaf(s), QStringLiteral("g|s")) << "a selected group takes it";
    EXPECT_EQ(t.groupForNewLeaf(g), QStringLiteral("g"));
    EXPECT_EQ(t.groupForNewLeaf(a), QStringLiteral("g|s")) << "a selected leaf: its group";
    EXPECT_EQ(t.groupForNewLeaf(b), QStringLiteral("h"));
    // With nothing selected the leaf goes to the undefined group rather than to an empty path.
    EXPECT_EQ(t.groupForNewLeaf(-1), undefinedGroupName());

    EXPECT_EQ(t.parentPathOf(a), QStringLiteral("g|s"));
    EXPECT_EQ(t.parentPathOf(s), QStringLiteral("g"));
    EXPECT_EQ(t.parentPathOf(g), QString()) << "the top level";
    EXPECT_EQ(t.parentPathOf(-1), QString());
    // The size is one past the last index, so the range is tried at both ends, and both give an
    // empty path.
    EXPECT_EQ(t.parentPathOf(t.size()), QString());

    // The node comes first and the root of the branch second; swapping them changes the answer, as
    // the pair g and s shows.
    EXPECT_TRUE(t.inBranch(a, g));
    EXPECT_TRUE(t.inBranch(a, s));
    EXPECT_TRUE(t.inBranch(s, s)) << "a node is in its own branch";
    EXPECT_FALSE(t.inBranch(g, s)) << "a group is not in the branch of its child";
    EXPECT_FALSE(t.inBranch(b, g));
    EXPECT_FALSE(t.inBranch(a, h));
}

TEST(BookmarkTree, CoordinateTextsNameTheLastBookmarkInTreeOrderWithinTheRadius)
{
    Bookmarks b;
    b.tree.addRow(row(1, QStringLiteral("a"), QStringLiteral("Склад"), 37.0, 55.0));
    // A whole degree away, so it stays outside both radii used here and cannot answer for the
    // store.
    b.tree.addRow(row(2, QStringLiteral("b"), QStringLiteral("Далеко"), 38.0, 56.0));
    // 50 m north of the store (a degree of latitude is about 111.2 km).
    const double lat50 = 55.0 + 0.05 / 111.195;
    // The radius is in metres: 50 lies within 100 here and outside the 40 used below. A hit puts
    // the name in lat and leaves lon empty.
    const coordText named = CrdToStr(37.0, lat50, 1, b.lookup(100));
    EXPECT_TRUE(named.named);
    EXPECT_EQ(named.lat, QStringLiteral("Склад"));
    EXPECT_TRUE(named.lon.isEmpty());
    // Outside the radius: coordinates.
    const coordText plain = CrdToStr(37.0, lat50, 1, b.lookup(40));
    EXPECT_FALSE(plain.named);
    EXPECT_TRUE(plain.lat.startsWith(QLatin1Char('N')));
    // Two in range: the later in tree order wins, though added first.
    Bookmarks two;
    two.tree.addRow(row(5, QStringLiteral("later"), QStringLiteral("Второй"), 37.0, 55.0));
    two.tree.addRow(row(6, QStringLiteral("first"), QStringLiteral("Первый"), 37.0, 55.0001));
    // Added last but placed under the first group, so it comes before Первый in the tree. All
    // three lie within about 11 m of the point asked for, and Второй is exactly on it, so neither
    // nearness nor the order of adding explains the result.
    two.tree.addRow(row(7, QStringLiteral("later"), QStringLiteral("Третий"), 37.0001, 55.0));
    // Tree order: later, Второй, Третий, first, Первый.
    EXPECT_EQ(CrdToStr(37.0, 55.0, 1, two.lookup(100)).lat, QStringLiteral("Первый"));
}

TEST(BookmarkTree, CheckAllNoneInvertReachEveryNodeAndCacheEntry)
{
    Bookmarks b;
    std::vector<BookmarkRow> rows = {row(1, QStringLiteral("a|b"), QStringLiteral("x")),
                                     row(2, QStringLiteral("a"), QStringLiteral("y")),
                                     row(3, QStringLiteral("c"), QStringLiteral("z"))};
    // Only y starts ticked, so an inversion has both states to turn over.
    rows[1].checked = true;
    for (const BookmarkRow& r : rows)
        b.tree.addRow(r);
    b.cache.rebuild(rows);
    // Writes the flags as digits, the tree before the slash and the cache after it, so one
    // comparison covers both copies.
    auto states = [&] {
        QString s;
        for (int n : b.tree.order())
            s += b.tree.node(n).data.checked ? QLatin1Char('1') : QLatin1Char('0');
        s += QLatin1Char('/');
        for (const recc& e : b.cache.entries())
            s += e.checked ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // Tree order: a, b, x, y, c, z; the cache in row order x, y, z.
    EXPECT_EQ(states(), QStringLiteral("000100/010"));
    b.checkAll(BookmarkTree::CheckAll::Invert);
    // Every node is flipped by itself: group a becomes ticked although its child y is now clear,
    // so a group's flag is not worked out from its children.
    EXPECT_EQ(states(), QStringLiteral("111011/101"));
    b.checkAll(BookmarkTree::CheckAll::None);
    EXPECT_EQ(states(), QStringLiteral("000000/000"));
    b.checkAll(BookmarkTree::CheckAll::All);
    EXPECT_EQ(states(), QStringLiteral("111111/111"));
}

TEST(BookmarkTree, RowKindsAndTheirCaptions)
{
    struct Case {
        const char* name;
        bool sign;
        bool camera;
        const char* caption;
    };
    // The kind and the caption are decided separately: grXXsg01 still counts as a sign but keeps
    // its raw name as caption. A camera loses its [cam] prefix.
    const Case cases[] = {
        {"gr03sg07", true, false, "Дорожный знак; гр:03/зн:07"},
        {"gr07sg12", true, false, "Дорожный знак; гр:07/зн:12"},
        {"[cam]Мост", false, true, "Мост"},
        {"Склад", false, false, "Склад"},
        {"grXXsg01", true, false, "grXXsg01"},  // the code does not read
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isRoadSign(name), c.sign) << c.name;
        EXPECT_EQ(isWebCamera(name), c.camera) << c.name;
        EXPECT_EQ(bookmarkRowText(name), QString::fromUtf8(c.caption)) << c.name;
    }
    // Either condition is enough: an empty name with ordinary numbers, or a single 255 beside a
    // proper name.
    EXPECT_TRUE(isGroupRow(QString(), 1, 1, 1));
    EXPECT_TRUE(isGroupRow(QStringLiteral("n"), 1, 255, 1));
    EXPECT_FALSE(isGroupRow(QStringLiteral("n"), 1, 1, 1));
}

TEST(BookmarkTree, ALeafIsDraggedInThePrivateFormatAGroupOnlyWithinTheTree)
{
    Bookmarks b;
    b.tree.addRow(row(42, QStringLiteral("g"), QStringLiteral("Склад"), 37.25, 55.5));
    // The row went straight into the tree, so the model goes through a rebuild before any index is
    // asked of it.
    b.model.beginRebuild();
    b.model.endRebuild();
    const QModelIndex group = b.model.index(0, 0);
    const QModelIndex leaf = b.model.index(0, 0, group);
    // A group is dragged within the tree (a move), never into the
    // schedules' point list: its drag has no bookmark format.
    ASSERT_TRUE(b.model.flags(group) & Qt::ItemIsDragEnabled);
    // Qt hands the mime data over to the caller, so the pointer has to be owned here.
    std::unique_ptr<QMimeData> groupMime(b.model.mimeData({group}));
    ASSERT_TRUE(groupMime);
    EXPECT_FALSE(decodeBookmarkDrag(groupMime.get()));
    // The same data still names the dragged node to the tree's own model, which is what a move
    // inside the tree needs.
    EXPECT_EQ(b.model.draggedNode(groupMime.get()), b.model.nodeOf(group));
    ASSERT_TRUE(b.model.flags(leaf) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> mime(b.model.mimeData({leaf}));
    ASSERT_TRUE(mime);
    const std::optional<BookmarkDrag> drag = decodeBookmarkDrag(mime.get());
    ASSERT_TRUE(drag);
    EXPECT_EQ(*drag, (BookmarkDrag{42, QStringLiteral("Склад"), 37.25, 55.5, false}));
    // Bytes that do not parse give an empty optional, not a half-filled drag.
    EXPECT_FALSE(decodeBookmarkDrag(QByteArray("garbage")));
}

TEST(BookmarkTree, APhotoThatIsNotAJpegGivesAnEmptyPicture)
{
    EXPECT_TRUE(decodePhoto(QByteArray("not a picture at all")).isNull());
    EXPECT_TRUE(decodePhoto(QByteArray()).isNull());
    // Unequal sides would reveal a swapped width and height.
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    {
        // The inner scope ends the buffer's life before the bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(red.save(&buffer, "JPG"));
    }
    // Compares the size and not the pixels, because JPEG is lossy.
    EXPECT_EQ(decodePhoto(jpeg).size(), QSize(4, 3));
}

}  // namespace
}  // namespace corvane
