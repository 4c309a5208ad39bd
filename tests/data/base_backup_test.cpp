// The copy and the restore of the working database when there is nothing to
// work on: a cancelled dialog does nothing, a missing connection is told
// (the page's copy, the planned copy, the restore of a chosen file), and no
// restart is asked without a restore.
#include "data/base_backup.h"
#include "data/data_module.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "tests/data/fake_database_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class BaseBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        app.settings.dbName = QStringLiteral("fleet");
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(MessageBalloon::Ok);
        });
    }
    QStringList log() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    }

    QTemporaryDir home;
    App app;
    DataModule data{app.settings, app.session};  // never connected here
    test::FakeDatabasePage page;
    BaseBackup backup{app, data, page};
    QList<BalloonMessage> shown;
};

TEST_F(BaseBackupTest, ACancelledDialogDoesNothing)
{
    backup.copyOnPage();
    backup.restoreOnPage();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(page.panelShows, 0);
    EXPECT_TRUE(page.restarts.isEmpty());
}

TEST_F(BaseBackupTest, WithoutAConnectionTheCopyAndTheRestoreAreRefusedAndSaySo)
{
    page.saveAnswer = home.filePath(QStringLiteral("copy"));
    backup.copyOnPage();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_EQ(shown[0].text, QStringLiteral("Копия базы не сделана: нет подключения к базе данных"));
    EXPECT_EQ(page.panelShows, 0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("copy.sql"))));

    // A copy file that exists, but no connection to restore it into.
    shown.clear();
    QFile file(home.filePath(QStringLiteral("old.sql")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    page.openAnswer = file.fileName();
    backup.restoreOnPage();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_EQ(shown[0].text, QStringLiteral("База fleet не восстановлена: нет подключения к базе данных"));
    EXPECT_EQ(page.panelShows, 0);
    EXPECT_TRUE(page.restarts.isEmpty());
    EXPECT_TRUE(file.exists()) << "the chosen file is left as it was";
}

TEST_F(BaseBackupTest, APlannedCopyWithoutAConnectionFailsBetweenItsStartAndEndLines)
{
    QString why;
    EXPECT_FALSE(backup.plannedBackup(&why));
    EXPECT_EQ(why, QStringLiteral("нет подключения к базе данных"));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(restr(1137))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Копия базы не сделана: нет подключения к базе данных"));
    EXPECT_TRUE(lines[2].endsWith(restr(1140))) << lines[2].toStdString();
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("backup"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << "a planned job tells the status log only";
}

}  // namespace CORVANE_TU
}  // namespace corvane
