// ExportTable and ImportTable as the menus call them: the file written and
// loaded, the completion message only after a clean run, failures told.
#include "data/windows/sql_table_dialogs.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/language.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

class SqlTableDialogsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages << m;
            return int(MessageBalloon::Ok);
        });
        execOk(db(), "CREATE TABLE bookmarks (id BIGINT AUTO_INCREMENT PRIMARY KEY, b_name VARCHAR(64)) ENGINE=MyISAM");
    }
    App app;
    QList<BalloonMessage> messages;
    QTemporaryDir dir;
};

TEST_F(SqlTableDialogsTest, ExportThenImportDoublesTheRowsAndSaysSo)
{
    execOk(db(), "INSERT INTO bookmarks (b_name) VALUES ('a'), ('it''s')");
    const QString path = dir.filePath("bookmarks");
    ASSERT_TRUE(ExportTable(app, db(), "bookmarks", restr(1130), nullptr, nullptr, path));
    ASSERT_TRUE(QFile::exists(path + ".sql"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(restr(532) + restr(1130) + restr(533) + path + ".sql\""))
        << messages[0].text.toStdString();

    const SqlRunResult r = ImportTable(app, db(), restr(1130), nullptr, dbName(), path + ".sql");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.statements, 2);
    EXPECT_EQ(messages.size(), 1) << "a file given by the caller gets no completion message";
    EXPECT_EQ(column(db(), "SELECT b_name FROM bookmarks ORDER BY id"),
              (QStringList{"a", "it's", "a", "it's"}));
}

TEST_F(SqlTableDialogsTest, AFailedImportIsAnErrorNotACompletion)
{
    const QString path = dir.filePath("bad.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INSERT INTO bookmarks (b_name) VALUES ('a');\r\nINSERT INTO nowhere (x) VALUES (1);\r\n");
    f.close();
    const SqlRunResult r = ImportTable(app, db(), "x", nullptr, QString(), path);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_TRUE(messages[0].text.contains("строка 2")) << messages[0].text.toStdString();

    messages.clear();
    const SqlRunResult missing = ImportTable(app, db(), "x", nullptr, QString(), dir.filePath("none.sql"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.statements, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);

    messages.clear();
    EXPECT_FALSE(ExportTable(app, db(), "no_such_table", "x", nullptr, nullptr, dir.filePath("n")));
    EXPECT_FALSE(QFile::exists(dir.filePath("n.sql")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
}

TEST_F(SqlTableDialogsTest, WhileTheProgramIsClosingNothingIsWrittenOrTold)
{
    execOk(db(), "INSERT INTO bookmarks (b_name) VALUES ('a')");
    const QString script = dir.filePath("one.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO bookmarks (b_name) VALUES ('b');\r\n");
    }
    NestedWaits::giveUp();
    const bool exported = ExportTable(app, db(), "bookmarks", "x", nullptr, nullptr, dir.filePath("late"));
    const SqlRunResult imported = ImportTable(app, db(), "x", nullptr, QString(), script);
    NestedWaits::resume();
    EXPECT_FALSE(exported);
    EXPECT_FALSE(QFile::exists(dir.filePath("late.sql")));
    EXPECT_FALSE(imported.ok());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(column(db(), "SELECT b_name FROM bookmarks"), QStringList{"a"});
}

}  // namespace
}  // namespace corvane::test
