// The file copy with its windows: the message after a failed or cancelled
// copy, the replace question, the cancel button of the progress window.
#include "shell/files.h"
#include "shell/windows/copy_files_dialog.h"
#include "tests/shell/qt_print.h"
#include "tests/shell/temp_files.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::readAll;
using test::writeFile;

// Gives each test a fresh dialog and collects its messages in a list, so that a test can compare
// both their text and their number.
class CopyFilesDialogTest : public test::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        dialog.showMessage = [this](const QString& text) { messages.append(text); };
    }
    // Declared before the dialog, which is given its address: members are built in this order and
    // destroyed in reverse, so the owner outlives the dialog.
    QWidget owner;
    CopyFilesDialog dialog{&owner};
    QStringList messages;
};

TEST_F(CopyFilesDialogTest, ACopyThatWorksShowsNoMessage)
{
    ASSERT_TRUE(writeFile(at("src/a.txt"), "alpha"));
    EXPECT_TRUE(dialog.run(at("src/a.txt"), at("dst/a.txt")));
    EXPECT_EQ(readAll(at("dst/a.txt")), QByteArray("alpha"));
    EXPECT_TRUE(messages.isEmpty());
    // A finished copy leaves the progress bar at its end.
    EXPECT_EQ(dialog.progress()->value(), dialog.progress()->maximum());
}

TEST_F(CopyFilesDialogTest, AFailedCopyShowsThePlainMessage)
{
    // The source does not exist. The user gets the same text as after a cancelled copy, so the
    // message does not tell the two apart.
    EXPECT_FALSE(dialog.run(at("src/none.txt"), at("dst")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File copy process cancelled")});
}

TEST_F(CopyFilesDialogTest, RefusingToReplaceCancelsAndKeepsTheFile)
{
    ASSERT_TRUE(writeFile(at("src/a.txt"), "new"));
    ASSERT_TRUE(writeFile(at("dst/a.txt"), "old"));
    QStringList asked;
    // Stands in for the user's answer, and false refuses the replacement.
    dialog.answerReplace = [&](const QString& existing) {
        asked.append(existing);
        return false;
    };
    EXPECT_FALSE(dialog.run(at("src/a.txt"), at("dst")));
    // The target was given as a folder, yet the question names the file inside it, so the final
    // path is worked out before asking.
    EXPECT_EQ(asked, QStringList{at("dst/a.txt")});
    EXPECT_EQ(readAll(at("dst/a.txt")), QByteArray("old"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File copy process cancelled")});
}

TEST_F(CopyFilesDialogTest, TheCancelButtonStopsTheCopy)
{
    ASSERT_TRUE(writeFile(at("src/big.bin"), QByteArray(3 * 1024 * 1024, 'x')));
    // Pressed as soon as the copy lets events through.
    QTimer::singleShot(0, dialog.progress(), &QProgressDialog::cancel);
    // The timer has to wait until events are processed, which happens inside run(), so the cancel
    // arrives with the copy under way.
    EXPECT_FALSE(dialog.run(at("src/big.bin"), at("dst/big.bin")));
    // What was already written of the target must be gone after a cancel.
    EXPECT_FALSE(QFileInfo::exists(at("dst/big.bin")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File copy process cancelled")});
}

}  // namespace
}  // namespace corvane
