// The about box: its buttons close it, open the change history only when
// the data root holds one, and run the update check only once one is wired.
#include "platform/appdir.h"
#include "shell/windows/tfmabout.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;

namespace CORVANE_TU {

// Points the data root at an empty temporary folder and replaces the shell hook with one that
// records its target in `opened`, so a test can check what would be opened without starting
// another program.
struct AboutBoxTest : ::testing::Test {
    QTemporaryDir root;
    // Initialised before SetUp() runs, so it holds the directory in force until then; TearDown()
    // puts it back for the tests that follow.
    QString saved = appDir();
    // Built while the old data root is still set: the history test passes only if the box looks
    // the directory up at the click.
    TfmAbout box;
    QStringList opened;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        setAppDir(root.path());
        box.openWithShell = [this](const QString& target) { opened << target; };
    }
    void TearDown() override { setAppDir(saved); }
};

TEST_F(AboutBoxTest, ShowsProductVersionAndItsThreeButtons)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе..."));
    EXPECT_EQ(box.lbProduct->text(), QStringLiteral("Tarvisk"));
    ASSERT_NE(box.findChild<QLabel*>(QStringLiteral("Label7")), nullptr);
    EXPECT_EQ(box.btCheck->text(), QStringLiteral("Проверить обновление программы"));
    EXPECT_EQ(box.btHistory->text(), QStringLiteral("История изменений программы"));
    EXPECT_EQ(box.btClose->text(), QStringLiteral("Закрыть"));
}

TEST_F(AboutBoxTest, CloseButtonEndsTheModalBox)
{
    // exec() blocks in a loop of its own, so the click has to be queued beforehand; it runs once
    // that loop turns.
    QTimer::singleShot(0, &box, [this] { box.btClose->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, HistoryOpensOnlyAnExistingFile)
{
    box.btHistory->click();
    EXPECT_TRUE(opened.isEmpty());

    QFile history(root.filePath(QStringLiteral("history.txt")));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.close();
    box.btHistory->click();
    // The name is appended without a slash, so appDir() has to end in one although root.path()
    // does not. The single entry also shows that the first click added nothing.
    EXPECT_EQ(opened, QStringList{appDir() + QStringLiteral("history.txt")});
}

TEST_F(AboutBoxTest, UpdateCheckButtonFollowsTheWiredCheck)
{
    // A disabled button ignores click(), so the count below depends on the enabling too.
    EXPECT_FALSE(box.btCheck->isEnabled());
    int checks = 0;
    QObject::connect(&box, &TfmAbout::checkUpdatesClicked, [&] { ++checks; });
    box.setUpdateCheckAvailable(true);
    EXPECT_TRUE(box.btCheck->isEnabled());
    box.btCheck->click();
    EXPECT_EQ(checks, 1);
}

TEST_F(AboutBoxTest, ContactLinkGoesToTheShell)
{
    ASSERT_TRUE(box.lbContacts->text().contains(QStringLiteral("mailto:")));
    emit box.lbContacts->linkActivated(QStringLiteral("mailto:x@y"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:x@y")});
}

}  // namespace
