// The program on a networked MySQL/MariaDB server shared by several
// workstations: the first start on a server without the program database,
// reached over TCP as an ordinary user.
#include "data/bad_time_cleaner.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "shell/params_file.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "tests/app/program_run.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/table_lock.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class NetworkedServerTest : public test::NetworkedProgramSuite {
protected:
    NetworkedServerTest() : NetworkedProgramSuite("seat") {}

    bool databaseExists() const
    {
        QString error;
        // CREATE fails with "database exists" when it does; IF NOT EXISTS
        // would hide it, so ask the catalogue through a throw-away table.
        const bool made = server->execAsRoot(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(dbName), &error);
        if (made)
            server->execAsRoot(QStringLiteral("DROP DATABASE ") + quoteIdentifier(dbName));
        return !made;
    }

    static int count(ProgramRun& run, const QString& sql)
    {
        QSqlQuery q(run.program->data().db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(NetworkedServerTest, FirstStartOnAnEmptyServerCreatesTheDatabaseWhenTheUserSaysYes)
{
    ProgramRun run(nullptr);
    run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
    start(run);

    ASSERT_FALSE(run.app.session.closing);
    ASSERT_TRUE(run.program->data().isConnected());
    EXPECT_EQ(run.program->data().db().userName(), server->user());
    EXPECT_EQ(count(run, QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE()")),
              21);
    EXPECT_EQ(count(run, QStringLiteral("SELECT COUNT(*) FROM params")), 364);
    EXPECT_EQ(count(run, QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = DATABASE() "
                                        "AND DEFAULT_CHARACTER_SET_NAME = 'cp1251'")),
              1);
    ASSERT_FALSE(run.shown.isEmpty());
    EXPECT_EQ(run.shown[0].buttons, BalloonButtons::YesNo);
    EXPECT_TRUE(run.shown[0].text.contains(dbName)) << run.shown[0].text.toStdString();
    EXPECT_TRUE(run.shown[0].text.contains(QString::number(server->port())));
}

TEST_F(NetworkedServerTest, FirstStartOnAnEmptyServerCreatesNothingWhenTheUserSaysNo)
{
    ProgramRun run(nullptr);
    run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
    run.app.balloon.setTestHook([&run](const BalloonMessage& m) {
        run.shown << m;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::No);
    });
    int dialogs = 0;
    run.program->store().hooks().editConnection = [&dialogs](ConnectionValues&) {
        ++dialogs;
        return false;  // the user gives up in the connection dialog
    };
    start(run);

    EXPECT_TRUE(run.app.session.closing);
    EXPECT_TRUE(run.app.session.noDatabase);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(databaseExists());
    QStringList texts;
    for (const BalloonMessage& m : run.shown)
        texts << m.text;
    ASSERT_GE(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Создать")));
    // The answer "Нет" is followed by why nothing was made.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("не создана"))) << texts[1].toStdString();
    EXPECT_TRUE(run.logLines().join('\n').contains(QStringLiteral("не создана")));
}

TEST_F(NetworkedServerTest, WhatCouldNotBeSavedAtExitIsSaidBeforeTheEnd)
{
    ProgramRun run(nullptr);
    run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
    start(run);
    ASSERT_TRUE(run.program->data().isConnected());
    {
        QSqlQuery q(run.program->data().db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (7, 'Seat A truck')")));
    }
    ASSERT_TRUE(run.program->refresh_all_objects());
    ASSERT_FALSE(run.program->objects().allObjects.empty());

    ASSERT_TRUE(server->stop());
    const int before = run.shown.size();
    EXPECT_TRUE(run.program->shutdown().FormCloseQuery());
    EXPECT_EQ(run.process.ended, 1);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();

    ASSERT_GT(run.shown.size(), before + 1);  // the question, then what was lost
    const BalloonMessage& last = run.shown.last();
    EXPECT_EQ(last.kind, BalloonKind::Error);
    EXPECT_TRUE(last.text.startsWith(QStringLiteral("При закрытии программы не сохранено"))) << last.text.toStdString();
    EXPECT_TRUE(last.text.contains(QStringLiteral("настройки"))) << last.text.toStdString();
    EXPECT_TRUE(last.text.contains(QStringLiteral("состояние объектов"))) << last.text.toStdString();
}

// The deletion of messages from the future is still held by another seat
// when the shutdown's wait for it ends: the end says it did not finish.
TEST_F(NetworkedServerTest, ACleanerStillRunningAtExitIsSaidAmongWhatWasNotSaved)
{
    ProgramRun run(nullptr);
    run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
    start(run);
    ASSERT_TRUE(run.program->data().isConnected());
    // Held past the shutdown's bound for the database workers.
    test::TableLock lock(run.program->data().localParams(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 90000);
    ASSERT_TRUE(lock.locked());
    BadTimeCleaner& cleaner = run.program->data().badTimeCleaner();
    cleaner.refresh_bads({7}, DataSource::RemoteMySql);
    ASSERT_TRUE(cleaner.isRunning());
    const int before = run.shown.size();
    const bool closed = run.program->shutdown().FormCloseQuery();
    lock.release();
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.process.ended, 1);
    // The deletion the close cut ends soon after (it failed: the wait says so).
    cleaner.finishBeforeExit(testCapMs(10000));
    EXPECT_FALSE(cleaner.isRunning());
    ASSERT_GT(run.shown.size(), before + 1);  // the question, then what was lost
    const BalloonMessage& last = run.shown.last();
    EXPECT_TRUE(last.text.startsWith(QStringLiteral("При закрытии программы не сохранено"))) << last.text.toStdString();
    EXPECT_TRUE(last.text.contains(QStringLiteral("удаление сообщений из будущего не завершено")))
        << last.text.toStdString();
}

}  // namespace
}  // namespace corvane
