// The bookmark editor's store: its requests run on a worker with a
// connection of their own, the rows of the tree come back with a change,
// one request runs at a time, a connection that does not open is an error
// and never an empty tree, a table held by another workstation leaves the
// panel responsive, and an answer after the editor is gone does nothing.
#include "geo/bookmark_edit_store.h"
#include "geo/windows/tfmaddgroupp.h"
#include "tests/geo/bookmark_edit_fixture.h"
#include "tests/support/table_lock.h"

#include <QToolButton>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

class BookmarkEditStoreTest : public test::BookmarkEditFixture {
protected:
    // The store's next answer, or none within the bound.
    std::optional<BookmarkEditAnswer> answerOf(BookmarkEditStore& store, quint64 ticket)
    {
        std::optional<BookmarkEditAnswer> got;
        QObject::connect(&store, &BookmarkEditStore::answered, &store,
                         [&got, ticket](quint64 t, const BookmarkEditAnswer& a) {
                             if (t == ticket)
                                 got = a;
                         });
        test::runEventsUntil([&got] { return got.has_value(); });
        return got;
    }
};

TEST_F(BookmarkEditStoreTest, AGroupIsAddedOnceAndTheTreeRowsComeWithTheAnswer)
{
    insertBookmark(db(), {QStringLiteral("Склады"), QStringLiteral("s1"), 37, 55, 10});
    insertBookmark(db(), {QString(), QStringLiteral("loose"), 38, 56, 10});
    BookmarkEditStore store;
    store.setConnections(connections.get());

    const quint64 ticket = store.addGroup(QStringLiteral("Склады|Север"));
    ASSERT_NE(ticket, 0u);
    EXPECT_TRUE(store.busy());
    EXPECT_EQ(store.addGroup(QStringLiteral("other")), 0u) << "one request at a time";
    const auto a = answerOf(store, ticket);
    ASSERT_TRUE(a);
    EXPECT_FALSE(store.busy());
    EXPECT_TRUE(a->ok) << a->error.toStdString();
    EXPECT_FALSE(a->groupTaken);
    EXPECT_GT(a->id, 0);
    ASSERT_TRUE(a->reread);
    ASSERT_TRUE(a->rowsRead);
    QStringList got;
    for (const BookmarkRow& r : a->rows)
        got << r.group + QLatin1Char('/') + r.name;
    EXPECT_EQ(got, (QStringList{"Склады/s1", undefinedGroupName() + "/loose", "Склады|Север/"}))
        << "the rows read after the insert, a row without a group given the undefined one";

    // The same path again: taken, nothing written.
    const QStringList before = rows();
    const auto again = answerOf(store, store.addGroup(QStringLiteral("Склады|Север")));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->groupTaken);
    EXPECT_EQ(rows(), before);
}

TEST_F(BookmarkEditStoreTest, AConnectionThatDoesNotOpenIsToldAndTheTreeIsKept)
{
    const int id = insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 10});
    reload();
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    editor->setConnections(&broken);

    select(bookmarks.tree.leafOf(id));
    editor->btDeleteClick();
    settle();
    ASSERT_EQ(messages.size(), 2u) << "the question, then the failure";
    EXPECT_EQ(messages[1].text, QStringLiteral("Закладка не удалена"));
    EXPECT_EQ(messages[1].kind, BalloonKind::Error);
    EXPECT_GE(bookmarks.tree.leafOf(id), 0) << "a failed request is not shown as an empty tree";
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 1);
    EXPECT_TRUE(panel->btDelete->isEnabled());

    // A paste asked meanwhile: told as nothing pasted, the tree kept.
    clipboard.entries.push_back({QStringLiteral("p"), 0, {}, 100});
    clipboard.entries.push_back({QStringLiteral("q"), 0, {}, 100});
    editor->btPasteClick();
    settle();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].text, QStringLiteral("Не вставлено записей: 2 из 2"));
    EXPECT_GE(bookmarks.tree.leafOf(id), 0);
    // A copy that could not read keeps the clipboard as it was.
    editor->btCopyClick();
    settle();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3].text, QStringLiteral("Ветка не скопирована"));
    EXPECT_EQ(clipboard.entries.size(), 2u);
}

TEST_F(BookmarkEditStoreTest, AHeldTableLeavesThePanelAnsweringAndTheChangeLandsWhenFreed)
{
    const int id = insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 10});
    insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("y"), 38, 56, 10});
    reload();
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
    ASSERT_TRUE(lock.locked());

    select(bookmarks.tree.leafOf(id));
    editor->btDeleteClick();
    ASSERT_TRUE(editor->waiting()) << "the click came back while the table is held";
    EXPECT_FALSE(panel->btDelete->isEnabled());
    // A further operation is refused meanwhile.
    int groupDialogs = 0;
    dialogAnswer = [&](QDialog*) {
        ++groupDialogs;
        return int(QDialog::Rejected);
    };
    editor->btAddGroupClick(1);
    EXPECT_EQ(groupDialogs, 0);
    test::runEventsFor(150);
    EXPECT_TRUE(editor->waiting());
    EXPECT_GE(bookmarks.tree.leafOf(id), 0);

    lock.release();
    settle();
    EXPECT_TRUE(panel->btDelete->isEnabled());
    EXPECT_LT(bookmarks.tree.leafOf(id), 0);
    EXPECT_EQ(rows(), (QStringList{"g/y"}));
    EXPECT_EQ(messages.size(), 1u) << "only the question";
}

TEST_F(BookmarkEditStoreTest, AnAnswerAfterTheEditorIsGoneDoesNothing)
{
    const int id = insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 10});
    reload();
    const int nodesBefore = bookmarks.tree.size();
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES bookmarks WRITE"), 300);
        ASSERT_TRUE(lock.locked());
        select(bookmarks.tree.leafOf(id));
        editor->btDeleteClick();
        ASSERT_TRUE(editor->waiting());
        // Waits for the request running (the lock ends by itself).
        editor.reset();
    }
    test::runEventsFor(100);
    EXPECT_EQ(messages.size(), 1u) << "only the question";
    EXPECT_EQ(bookmarks.tree.size(), nodesBefore) << "nobody rebuilt the tree";
}

}  // namespace
}  // namespace corvane
