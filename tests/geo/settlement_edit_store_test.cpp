// The settlements directory over its store: a load that cannot read is
// told and leaves the load button, a request made while the table is held
// leaves the window answering with the asking button disabled, and a
// window hidden meanwhile shows nothing of the answer.
#include "geo/settlement_edit_store.h"
#include "tests/geo/settlements_fixture.h"
#include "tests/support/table_lock.h"

#include <QPushButton>
#include <QToolButton>

namespace corvane {
namespace CORVANE_TU {

class SettlementEditStoreTest : public test::SettlementsFixture {};

TEST_F(SettlementEditStoreTest, ALoadThatCannotReadIsToldAndTheLoadButtonStays)
{
    settlement(QStringLiteral("Р"), QStringLiteral("Город"), 30, 50);
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    dir->setConnections(&broken);

    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    EXPECT_FALSE(dir->isLoaded()) << "a failed read is not an empty directory";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Справочник не прочитан"));
    EXPECT_TRUE(dir->btLoad->isVisibleTo(dir.get()));
    EXPECT_TRUE(dir->btLoad->isEnabled());

    // The same window loads once the connection opens.
    dir->setConnections(connections.get());
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    EXPECT_TRUE(dir->isLoaded());
    EXPECT_EQ(tree().size(), 2);
}

TEST_F(SettlementEditStoreTest, AHeldTableLeavesTheWindowAnsweringAndAHiddenWindowDropsTheAnswer)
{
    const int id = settlement(QStringLiteral("Р"), QStringLiteral("Город"), 30, 50);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    ASSERT_TRUE(dir->isLoaded());
    dir->show();
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES sdir_settlements WRITE"), 1000);
        ASSERT_TRUE(lock.locked());
        dir->browser->selectNode(tree().leafOf(id));
        dir->btDeleteClick();
        ASSERT_TRUE(dir->waiting()) << "the click came back while the table is held";
        EXPECT_FALSE(dir->btDelete->isEnabled());
        // A further request is refused meanwhile.
        int dialogs = 0;
        dialogAnswer = [&dialogs](QDialog*) {
            ++dialogs;
            return int(QDialog::Rejected);
        };
        dir->btAddGroupClick(1);
        EXPECT_EQ(dialogs, 0);

        dir->hide();
        EXPECT_FALSE(dir->waiting());
        EXPECT_TRUE(dir->btDelete->isEnabled());
    }
    // The delete ran; the hidden window did not rebuild its tree from it.
    test::runEventsUntil([this] { return test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sdir_settlements")) == 0; });
    test::runEventsFor(100);
    EXPECT_GE(tree().leafOf(id), 0);
    EXPECT_EQ(messages.size(), 1u) << "only the question";
}

}  // namespace
}  // namespace corvane
