// The groups directory and the two name dialogs. The directory asks its
// store and shows the answers: the tests run events until it has answered.
#include "data/object_directory_store.h"
#include "data/object_groups.h"
#include "data/windows/tfmaddgrpobj.h"
#include "data/windows/tfmdriver.h"
#include "data/windows/tfmsprgroups.h"
#include "platform/worker_call.h"
#include "tests/data/data_test_support.h"
#include "tests/support/directory_store_wait.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Drives the groups directory and the two name dialogs through their click handlers and sent key
// events, then checks the rows, the shown lines and the buttons. A click only sends a request to
// the directory's store; the list and the buttons follow when the answer arrives, so a test
// settles between acting and checking. The fixture replaces the modal run of the name dialog with
// a function that types a prepared text and applies it, and it collects reported errors in a list.
// The later directory tests cover closing while a read or a change is still under way.
void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class GroupsTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // The higher id is inserted first, so the order of insertion differs from the id order the
        // list must show.
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (3, 'Третья'), (1, 'Первая')"));
        connections = std::make_unique<FixedConnection>(params());
        dir.setConnections(connections.get());
        dir.setNameDialog(&nameDialog);
        QObject::connect(&dir, &TfmSprGroups::errorRaised, [this](const QString& e) { errors << e; });
        // The name dialog answers OK with whatever text is in the edit, or
        // the answer given.
        dir.setNameDialogRunner([this](TfmAddGrpObj& d) {
            ++shown;
            // Apply leaves the result alone when the name is empty, so an Accepted from an earlier
            // run would otherwise be returned again.
            d.setResult(QDialog::Rejected);
            // A null text keeps what the directory itself put in the field, which lets a test look
            // at that text afterwards.
            if (!typed.isNull())
                d.edName()->setText(typed);
            d.btApplyClick();
            return d.result();
        });
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < dir.lb()->count(); ++i)
            out << dir.lb()->item(i)->text();
        return out;
    }
    void selectLine(int row) { dir.lb()->setCurrentRow(row); }
    bool settle() { return settled(dir.store()); }
    // True only when all three buttons are enabled. They are found by object name, so renaming one
    // in the dialog breaks this lookup.
    bool changeButtonsEnabled() const
    {
        for (const char* name : {"btAdd", "btEdit", "btDelete"})
            if (!dir.findChild<QPushButton*>(QLatin1String(name))->isEnabled())
                return false;
        return true;
    }

    // Declared before the directory, which is handed a bare pointer to it; members are destroyed
    // in reverse order, so the connection outlives the directory.
    std::unique_ptr<FixedConnection> connections;
    TfmSprGroups dir;
    TfmAddGrpObj nameDialog;
    QString typed;
    int shown = 0;
    QStringList errors;
};

TEST_F(GroupsTest, ListIsInIdOrder)
{
    ASSERT_TRUE(dir.refresh_groups());
    EXPECT_FALSE(changeButtonsEnabled()) << "the buttons wait for the answer";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(changeButtonsEnabled());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Первая"), QStringLiteral("Третья")}));
}

TEST_F(GroupsTest, AddStoresTheNameAsTyped)
{
    const QString tricky = QStringLiteral("Группа \"2\" \\ ' ; --");
    typed = tricky;
    dir.btAddClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(column(db(), QStringLiteral("select name from sgroups_objects order by id")),
              (QStringList{QStringLiteral("Первая"), QStringLiteral("Третья"), tricky}));
    // The test did not ask for a list: the directory reads it again by itself after a successful
    // change.
    EXPECT_EQ(names().last(), tricky);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GroupsTest, EmptyNameAddsNothing)
{
    typed = QString(QLatin1String(""));
    dir.btAddClick();
    // Read before events run, so a request that had been sent would still be counted here.
    EXPECT_EQ(dir.store().pending(), 0) << "nothing asked";
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from sgroups_objects")), 2);
}

TEST_F(GroupsTest, EditAndDeleteActOnTheSelectedGroupById)
{
    ASSERT_TRUE(dir.refresh_groups());
    ASSERT_TRUE(settle());
    // Without a selected line nothing happens.
    dir.btEditClick();
    dir.btDeleteClick();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from sgroups_objects")), 2);

    // Another workstation adds a group with a lower id meanwhile: the lines
    // still stand for the groups they show.
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (2, 'Вторая')"));
    // The list still shows ids 1 and 3 while the table now holds 1, 2 and 3. Picking the group by
    // its position in the table would hit id 2.
    selectLine(1);  // "Третья", id 3
    typed = QString();
    // The typed text is null, so the dialog applies the name it was filled with. The row keeps its
    // name, and the list read afterwards has three lines.
    dir.btEditClick();
    EXPECT_EQ(nameDialog.edName()->text(), QStringLiteral("Третья"));  // filled for editing
    ASSERT_TRUE(settle());
    typed = QStringLiteral("Третья \"новая\"");
    selectLine(2);  // after the refresh: "Третья", id 3
    dir.btEditClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(column(db(), QStringLiteral("select name from sgroups_objects where id=3")),
              QStringList{QStringLiteral("Третья \"новая\"")});

    // The first line is id 1, so ids 2 and 3 must remain.
    selectLine(0);
    dir.btDeleteClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(column(db(), QStringLiteral("select id from sgroups_objects order by id")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Вторая"), QStringLiteral("Третья \"новая\"")}));
}

TEST_F(GroupsTest, FailureIsReportedAndTheListKept)
{
    ASSERT_TRUE(dir.refresh_groups());
    ASSERT_TRUE(settle());
    // Without the table both the change and the later read of the list must fail.
    execOk(db(), QStringLiteral("DROP TABLE sgroups_objects"));
    // Connected after the first list was shown, so it records only what follows.
    QList<bool> shownLists;
    QObject::connect(&dir, &TfmSprGroups::listShown, [&](bool ok) { shownLists << ok; });

    typed = QStringLiteral("x");
    dir.btAddClick();
    ASSERT_TRUE(settle());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("sgroups_objects"))) << errors[0].toStdString();
    EXPECT_TRUE(shownLists.isEmpty()) << "no list is read after a failed change";

    // A read that fails is reported, never shown as an empty list.
    ASSERT_TRUE(dir.refresh_groups());
    ASSERT_TRUE(settle());
    EXPECT_EQ(errors.size(), 2);
    // The failed read is still announced, with false, and the lines of the earlier list stay in
    // place.
    EXPECT_EQ(shownLists, QList<bool>{false});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Первая"), QStringLiteral("Третья")}));
    EXPECT_TRUE(changeButtonsEnabled());
}

TEST_F(GroupsTest, AListThatAnswersAfterTheCloseIsNotShown)
{
    dir.show();  // asks for the list
    // No events have run since show(), so the answer to its read is still outstanding and reaches
    // a closed dialog.
    dir.reject();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(names().isEmpty());
    // The answer is dropped for the list but still enables the buttons again, or the next opening
    // would start with them disabled.
    EXPECT_TRUE(changeButtonsEnabled());

    // Shown again: the new answer is shown.
    dir.show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(names().size(), 2);
    dir.reject();
}

TEST_F(GroupsTest, ACloseAskedWhileAChangeIsWrittenWaitsForIt)
{
    // Whoever opened the directory reads the groups once it is closed: the
    // group being added must be in the table by then.
    dir.show();
    ASSERT_TRUE(settle());
    typed = QStringLiteral("Новая");
    dir.btAddClick();
    EXPECT_FALSE(changeButtonsEnabled());
    // The close is put off rather than refused: the dialog stays visible now and hides by itself
    // once the change is answered.
    dir.reject();
    EXPECT_TRUE(dir.isVisible()) << "closed before the change was written";
    ASSERT_TRUE(runEventsUntil([this] { return !dir.isVisible(); }));
    EXPECT_EQ(dir.result(), QDialog::Rejected);
    // Checked right after the dialog has hidden, without settling first, so the row must have been
    // written before the close.
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from sgroups_objects where name='Новая'")), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(names().size(), 2) << "no list read after the close";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GroupsTest, TheProgramsCloseIsNotHeldByAChangeBeingWritten)
{
    // The program's end closes the open modal dialog and waits for it: a
    // change still being written does not keep the directory open then.
    dir.show();
    ASSERT_TRUE(settle());
    typed = QStringLiteral("Поздняя");
    dir.btAddClick();
    ASSERT_TRUE(dir.store().busy());
    // These calls are static and change state beyond this dialog. The visibility is therefore
    // saved and the state put back before anything is checked.
    NestedWaits::giveUp();
    dir.reject();
    const bool stayed = dir.isVisible();
    NestedWaits::resume();
    EXPECT_FALSE(stayed) << "the close waited for the change";
    EXPECT_EQ(dir.result(), QDialog::Rejected);
    // Closing does not cancel the request; the store still has to finish it.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(dir.isVisible());
    EXPECT_EQ(names().size(), 2) << "no list read after the close";
}

TEST(NameDialogs, GroupNameClosesWithOkOnlyWhenNotEmpty)
{
    TfmAddGrpObj d;
    // -1 is neither Accepted nor Rejected, so finding it again shows that the dialog did not
    // finish.
    d.setResult(-1);
    d.btApplyClick();
    EXPECT_EQ(d.result(), -1);
    d.edName()->setText(QStringLiteral("x"));
    d.btApplyClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    d.btCloseClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("btApply"))->toolTip(), QStringLiteral("Добавить группу"));
}

TEST(NameDialogs, DriverDialogSelectsItsTextAndAnswersKeys)
{
    TfmDriver d;
    d.edDriver()->setText(QStringLiteral("Иванов"));
    d.show();
    EXPECT_EQ(d.edDriver()->selectedText(), QStringLiteral("Иванов"));

    pressKey(d.edDriver(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());

    d.edDriver()->clear();
    // Replaces the Accepted left by the first Return, which would hide whether the second one
    // closed the dialog.
    d.setResult(-1);
    d.show();
    pressKey(d.edDriver(), Qt::Key_Return);
    EXPECT_EQ(d.result(), -1);  // empty: stays open
    EXPECT_TRUE(d.isVisible());
    pressKey(d.edDriver(), Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace corvane::test
