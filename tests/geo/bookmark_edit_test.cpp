// Bookmark editing over the table: the name rules, the photo limit, the
// groups compared exactly (case, "_" and "%" are plain characters),
// delete by id, add and edit through the dialogs, the right and the pin.
#include "geo/bookmark_edit.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmaddp.h"
#include "tests/geo/bookmark_edit_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;
using test::TableRow;

// Both numbers are padded to two digits, so group 3 and sign 7 give gr03sg07. The sign page of the
// dialog builds the same names, and editing reads them back.
TEST(BookmarkNames, SignCameraAndGroupNames)
{
    EXPECT_EQ(signName(3, 7), QStringLiteral("gr03sg07"));
    EXPECT_EQ(signName(7, 12), QStringLiteral("gr07sg12"));
    EXPECT_EQ(cameraRowName(QStringLiteral("Вход")), QStringLiteral("[cam]Вход"));
    EXPECT_TRUE(validGroupName(QStringLiteral("O'Neil \"x\"")));
    EXPECT_FALSE(validGroupName(QString()));
    // The pipe divides the levels of a group path, "a|b" being b under a, so a single name holding
    // one would read as two levels.
    EXPECT_FALSE(validGroupName(QStringLiteral("a|b")));
}

// The limit itself still passes: 500000 bytes are taken and 500001, one byte more, are refused
// with a message.
TEST(BookmarkNames, APhotoOfAtMost500000BytesIsTakenALargerOneRefused)
{
    QTemporaryDir dir;
    MessageBalloon balloon;
    std::vector<BalloonMessage> shown;
    balloon.setTestHook([&](const BalloonMessage& m) {
        shown.push_back(m);
        return int(MessageBalloon::Ok);
    });
    TfmAddP d;
    d.setBalloon(&balloon);
    d.prepareNew(QStringLiteral("N55 E37"), 100);
    // The QFile is local to the lambda, so it is flushed and closed before the path is used; a
    // file still open could show a smaller size to choosePhoto.
    const auto write = [&](const char* name, int size) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    };
    EXPECT_TRUE(d.choosePhoto(write("ok.jpg", 500000)));
    EXPECT_TRUE(d.hasNewPhoto());
    EXPECT_EQ(d.newPhoto().size(), 500000);
    EXPECT_TRUE(shown.empty());

    // Prepared anew so that the photo accepted above does not count and hasNewPhoto below speaks
    // of big.jpg alone.
    d.prepareNew(QStringLiteral("N55 E37"), 100);
    const QString big = write("big.jpg", 500001);
    EXPECT_FALSE(d.choosePhoto(big));
    EXPECT_FALSE(d.hasNewPhoto());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("ВНИМАНИЕ!"));
    // The size is told in units of 1024 bytes: 500001 / 1024 is 488.28, shown as 488.
    EXPECT_EQ(shown[0].text, QStringLiteral("Файл \"") + big
                                 + QStringLiteral("\" имеет размер 488 КБайт. Размер файла более 500 КБайт не допускается!"));
}

// One dialog goes through its pages in turn. TeButton1Click checks just the page that is open and
// sets Accepted when its values suffice; resultName then builds the stored name from that page:
// the text as typed, grNNsgNN for a sign, or the name behind [cam] for a camera.
TEST(BookmarkDialog, EachPageClosesOnlyWithItsValues)
{
    TfmAddP d;
    d.prepareNew(QStringLiteral("N55 E37"), 100);
    d.show();
    // Plain: a name.
    d.TeButton1Click();
    EXPECT_FALSE(d.result() == QDialog::Accepted);
    d.edName->setText(QStringLiteral("O'Neil"));
    d.edRadius->setText(QStringLiteral("abc"));
    d.TeButton1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.resultName(), QStringLiteral("O'Neil")) << "stored as typed";
    EXPECT_EQ(d.resultRadius(77), 77) << "a radius that is not a number falls back";

    // Sign: a group and a sign, laid out in rows of five 66-pixel cells.
    d.prepareNew(QStringLiteral("N55 E37"), 100);
    // The Accepted left by the page before would make the refusals below fail, so the result is
    // put back to 0, which is QDialog::Rejected.
    d.setResult(0);
    d.pgr->setCurrentIndex(TfmAddP::RoadSign);
    d.TeButton1Click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.cbSigns->setCurrentIndex(3);
    // A fatal check, because the lines below index up to 7 and would read past the end of a
    // shorter list.
    ASSERT_EQ(d.signImages().size(), 9u);
    // Sign n lies at x = 3 + 66 * (n % 5), y = 3 + 66 * (n / 5): sign 4 ends the first row at 3 +
    // 264 = 267, and sign 5 opens the second at y = 69. Its frame is one pixel larger on each
    // side, hence (2, 68) and 66 pixels.
    EXPECT_EQ(d.signImages()[0]->geometry(), QRect(3, 3, 64, 64));
    EXPECT_EQ(d.signImages()[4]->geometry(), QRect(267, 3, 64, 64));
    EXPECT_EQ(d.signImages()[5]->geometry(), QRect(3, 69, 64, 64));
    EXPECT_EQ(d.signFrames()[5]->geometry(), QRect(2, 68, 66, 66));
    d.TeButton1Click();
    EXPECT_NE(d.result(), QDialog::Accepted) << "no sign chosen yet";
    d.chooseSign(7);
    // isHidden reads the widget's own flag, so the answer does not depend on whether the page
    // around it is on screen.
    EXPECT_FALSE(d.signFrames()[7]->isHidden());
    EXPECT_TRUE(d.signFrames()[0]->isHidden());
    d.TeButton1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.resultName(), QStringLiteral("gr03sg07"));

    // Camera: a name and a link.
    d.prepareNew(QStringLiteral("N55 E37"), 100);
    d.setResult(0);
    d.pgr->setCurrentIndex(TfmAddP::Camera);
    d.edName2->setText(QStringLiteral("Ворота"));
    d.TeButton1Click();
    EXPECT_NE(d.result(), QDialog::Accepted) << "no link";
    d.edName2->clear();
    d.Memo2->setPlainText(QStringLiteral("http://cam/1.jpg"));
    d.TeButton1Click();
    EXPECT_NE(d.result(), QDialog::Accepted) << "no name";
    d.edName2->setText(QStringLiteral("Ворота"));
    d.TeButton1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.resultName(), QStringLiteral("[cam]Ворота"));
    EXPECT_EQ(d.resultComment(), QStringLiteral("http://cam/1.jpg"));

    // Editing a sign opens its page with the sign framed.
    d.prepareEdit(QStringLiteral("x"), QStringLiteral("gr07sg02"), QString(), 100, QImage());
    // Page, group and sign are all taken from the name: gr07sg02 gives group index 7 and sign 2,
    // the reverse of signName(7, 2).
    EXPECT_EQ(d.pgr->currentIndex(), int(TfmAddP::RoadSign));
    EXPECT_EQ(d.cbSigns->currentIndex(), 7);
    EXPECT_EQ(d.chosenSign(), 2);
}

// Adds nothing to the shared fixture; it gives these tests their suite name.
class BookmarkEdit : public test::BookmarkEditFixture {};

TEST_F(BookmarkEdit, GroupsAreComparedExactlyWhenRenamedAndDeleted)
{
    QSqlDatabase d = db();
    // Each group gets two rows, one with an empty name and one bookmark p, which makes twelve rows
    // and lets the counts below show whole groups.
    for (const char* g : {"a", "a|b", "ab", "A", "a_", "a%|x"}) {
        insertBookmark(d, {QString::fromUtf8(g), QString(), 255, 255, 255});
        insertBookmark(d, {QString::fromUtf8(g), QStringLiteral("p"), 37, 55, 10});
    }
    // Four rows change: two of "a" and two of "a|b", whose path becomes "c|b". "ab" begins with
    // the same letter but has no pipe after it, so it is no subgroup and stays.
    ASSERT_EQ(renameGroupRows(d, QStringLiteral("a"), QStringLiteral("c")), 4);
    EXPECT_EQ(rows(), (QStringList{"c/", "c/p", "c|b/", "c|b/p", "ab/", "ab/p", "A/", "A/p", "a_/", "a_/p",
                                   "a%|x/", "a%|x/p"}));
    // The table still holds "A". A comparison that ignored case would find it for "a", and one
    // that also ignored trailing spaces would find it for "a " below.
    EXPECT_FALSE(groupExists(d, QStringLiteral("a")));
    EXPECT_TRUE(groupExists(d, QStringLiteral("A")));
    EXPECT_FALSE(groupExists(d, QStringLiteral("a ")));

    // "_" and "%" match only themselves.
    EXPECT_EQ(deleteGroupRows(d, QStringLiteral("a_")), 2);
    // No row has the group "a%" itself; the two deleted lie in "a%|x", so deleting takes the
    // branch even then. Read as a LIKE pattern, "a%" would have taken "ab" as well.
    EXPECT_EQ(deleteGroupRows(d, QStringLiteral("a%")), 2);
    EXPECT_EQ(deleteGroupRows(d, QStringLiteral("c")), 4);
    EXPECT_EQ(rows(), (QStringList{"ab/", "ab/p", "A/", "A/p"}));
}

// The two rows share group and name, so the id is the one thing by which the delete can find the
// right row.
TEST_F(BookmarkEdit, DeletingOneOfTwoSameNamedBookmarksLeavesTheOther)
{
    QSqlDatabase d = db();
    const int first = insertBookmark(d, {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 10});
    const int second = insertBookmark(d, {QStringLiteral("g"), QStringLiteral("x"), 38, 56, 10});
    reload();
    select(bookmarks.tree.leafOf(second));
    editor->btDeleteClick();
    settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Удалить ветку \"x\" дерева?"));
    // The count comes first: with a single row left, the unordered SELECT below can return no
    // other id.
    EXPECT_EQ(test::scalar(d, QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 1);
    EXPECT_EQ(test::scalar(d, QStringLiteral("SELECT id FROM bookmarks")), first);
    // leafOf gives a negative index for an id the tree does not hold, so these two lines show that
    // the tree has followed the table.
    EXPECT_GE(bookmarks.tree.leafOf(first), 0);
    EXPECT_LT(bookmarks.tree.leafOf(second), 0);

    // No: nothing goes.
    answer = MessageBalloon::No;
    // The leaf is looked up again by id, because the one selected before is gone.
    select(bookmarks.tree.leafOf(first));
    editor->btDeleteClick();
    settle();
    EXPECT_EQ(test::scalar(d, QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 1);
}

TEST_F(BookmarkEdit, AddGroupRefusesADuplicateAndAPipe)
{
    const int s1 = insertBookmark(db(), {QStringLiteral("Склады"), QStringLiteral("s1"), 37, 55, 10});
    reload();
    QString typed;
    // Stands for the user at the dialog. typed is captured by reference, so each assignment below
    // sets what the next dialog receives, and the dialog's own result is handed back, so a name it
    // refuses counts as not accepted.
    dialogAnswer = [&](QDialog* dlg) {
        auto* g = qobject_cast<TfmAddGroupP*>(dlg);
        EXPECT_TRUE(g);
        g->edName->setText(typed);
        g->btOkClick();
        return g->result();
    };
    // A subgroup under Склады.
    select(node(QStringLiteral("Склады")));
    typed = QStringLiteral("Север_1");
    // With 2 the group goes under the selected one, with 1 beside it under the same parent. The
    // new group ends up selected, and the next step builds on that.
    editor->btAddGroupClick(2);
    settle();
    EXPECT_TRUE(groupExists(db(), QStringLiteral("Склады|Север_1")));
    EXPECT_GE(node(QStringLiteral("Склады|Север_1")), 0);
    EXPECT_EQ(panel->selectedNode(), node(QStringLiteral("Склады|Север_1")));

    // The same again, beside it: refused, nothing written.
    const QStringList before = rows();
    editor->btAddGroupClick(1);
    settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Группа уже существует!"));
    EXPECT_EQ(rows(), before);

    // A "|" keeps the dialog open: nothing written.
    typed = QStringLiteral("x|y");
    editor->btAddGroupClick(1);
    settle();
    EXPECT_EQ(rows(), before);

    // A subgroup needs a selected group.
    select(bookmarks.tree.leafOf(s1));
    // Makes sure a bookmark is selected before the click; a group still selected from above would
    // rightly take the subgroup z and change the rows.
    ASSERT_EQ(panel->selectedNode(), bookmarks.tree.leafOf(s1));
    typed = QStringLiteral("z");
    editor->btAddGroupClick(2);
    settle();
    EXPECT_EQ(rows(), before);
}

TEST_F(BookmarkEdit, ANewBookmarkGoesIntoTheSelectedBookmarksGroupCheckedAtTheZoom)
{
    const int s1 = insertBookmark(db(), {QStringLiteral("Склады"), QStringLiteral("s1"), 37, 55, 10});
    reload();
    select(bookmarks.tree.leafOf(s1));
    // This setting is the radius the dialog proposes; left untouched there, it must reach the new
    // row as 250.
    app.settings.controlRadius = 250;
    QString crd;
    dialogAnswer = [&](QDialog* dlg) {
        auto* p = qobject_cast<TfmAddP*>(dlg);
        EXPECT_TRUE(p);
        crd = p->edCrd->text();
        EXPECT_EQ(p->edRadius->text(), QStringLiteral("250"));
        p->edName->setText(QStringLiteral("O'Neil \\ \"x\""));
        p->memo->setPlainText(QStringLiteral("заметка"));
        p->TeButton1Click();
        return p->result();
    };
    // Longitude comes first here, then latitude and zoom. The dialog shows latitude first and
    // turns the sign into a letter, so 30.5, -20.25 reads S20.25° E30.5°.
    editor->btAddBookMarkClick(30.5, -20.25, 14);
    settle();
    EXPECT_EQ(crd, QStringLiteral("S20.25° E30.5°"));
    QSqlQuery q(db());
    // The table also holds s1; the highest id belongs to the row inserted last.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, b_group, b_name, b_lon, b_lat, b_level, checked, radius, comment "
                                      "FROM bookmarks ORDER BY id DESC LIMIT 1")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Склады"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("O'Neil \\ \"x\""));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 30.5);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), -20.25);
    EXPECT_EQ(q.value(5).toInt(), 14);
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toInt(), 250);
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("заметка"));
    const int leaf = bookmarks.tree.leafOf(q.value(0).toInt());
    ASSERT_GE(leaf, 0);
    EXPECT_EQ(panel->selectedNode(), leaf);
    EXPECT_TRUE(bookmarks.tree.node(leaf).data.checked);
}

TEST_F(BookmarkEdit, EditingWritesTheRowByIdAndARenameKeepsItsBranch)
{
    QSqlDatabase d = db();
    // Same group and same name as the row edited below, so an update that went by name would
    // change this one too.
    const int keep = insertBookmark(d, {QStringLiteral("a"), QStringLiteral("x"), 37, 55, 10});
    const int edited = insertBookmark(d, {QStringLiteral("a"), QStringLiteral("x"), 38, 56, 10});
    insertBookmark(d, {QStringLiteral("a|b"), QStringLiteral("y"), 38, 56, 10});
    insertBookmark(d, {QStringLiteral("ab"), QStringLiteral("z"), 38, 56, 10});
    reload();
    select(bookmarks.tree.leafOf(edited));
    dialogAnswer = [&](QDialog* dlg) {
        auto* p = qobject_cast<TfmAddP*>(dlg);
        p->edName->setText(QStringLiteral("x2"));
        p->edRadius->setText(QStringLiteral("500"));
        p->TeButton1Click();
        return p->result();
    };
    editor->btEditClick();
    settle();
    EXPECT_EQ(rows(), (QStringList{"a/x", "a/x2", "a|b/y", "ab/z"}));
    EXPECT_EQ(test::scalar(d, QStringLiteral("SELECT radius FROM bookmarks WHERE id=%1").arg(edited)), 500);
    // insertBookmark does not set the radius, so 100 is what the table filled in, and finding it
    // here shows that the other row was not touched.
    EXPECT_EQ(test::scalar(d, QStringLiteral("SELECT radius FROM bookmarks WHERE id=%1").arg(keep)), 100);

    // The group a renamed c: its branch follows, ab stays.
    select(node(QStringLiteral("a")));
    dialogAnswer = [&](QDialog* dlg) {
        auto* p = qobject_cast<TfmAddP*>(dlg);
        // A selected group opens the same dialog, with asterisks in place of coordinates and the
        // group's name in the name field.
        EXPECT_EQ(p->edCrd->text(), QStringLiteral("***"));
        EXPECT_EQ(p->edName->text(), QStringLiteral("a"));
        p->edName->setText(QStringLiteral("c"));
        p->TeButton1Click();
        return p->result();
    };
    editor->btEditClick();
    settle();
    EXPECT_EQ(rows(), (QStringList{"c/x", "c/x2", "c|b/y", "ab/z"}));
    EXPECT_GE(node(QStringLiteral("c|b")), 0);
}

TEST_F(BookmarkEdit, WithoutTheRightNothingChangesAndAnUnpinnedPanelIsOnlyPinned)
{
    const int id = insertBookmark(db(), {QStringLiteral("g"), QStringLiteral("x"), 37, 55, 10});
    reload();
    select(bookmarks.tree.leafOf(id));
    // With the right refused, neither delete nor cut may get as far as the question, so messages
    // has to stay empty as well as the table unchanged.
    denied = true;
    editor->btDeleteClick();
    settle();
    editor->btCutClick();
    settle();
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 1);
    EXPECT_TRUE(messages.empty()) << "the refusal is the right check's own";

    denied = false;
    panel->setPinned(false);
    editor->btDeleteClick();
    settle();
    EXPECT_TRUE(panel->isPinned());
    EXPECT_TRUE(messages.empty()) << "the first click only pinned";
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 1);
    // The selection made at the start outlives the pinning, so the same click now deletes that
    // bookmark.
    editor->btDeleteClick();
    settle();
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks")), 0);
}

}  // namespace
}  // namespace corvane
