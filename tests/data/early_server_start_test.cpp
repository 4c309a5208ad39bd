// The private server started before the windows are made, on its own:
// nothing starts on a data root another program holds or whose settings
// name a networked server, and a start begun before the application object
// waits for it before the driver and the grant. How the program takes a
// started server over is tested with the whole program
// (tests/app/early_server_start_test.cpp).
#include "data/early_server_start.h"
#include "platform/appdir.h"
#include "platform/instance_lock.h"
#include "platform/private_db_server.h"
#include "shell/params_file.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/run_events.h"

namespace corvane {
namespace CORVANE_TU {

TEST(EarlyServerStart, NothingStartsOnADataRootHeldByAnotherProgramOrNamingANetworkedServer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    const QString dataDir = appDir() + QStringLiteral("mysql/data");
    const auto writeParams = [](bool embedded) {
        ConnectionValues v = defaultConnectionValues(false);
        v.embedded = embedded;
        return writeParamsFile(appDir() + QStringLiteral("params.cip"), v);
    };
    ASSERT_TRUE(writeParams(true));
    {
        InstanceLock other(appDir() + QStringLiteral("corvane.lock"));
        ASSERT_TRUE(other.tryLock());
        EarlyServerStart early(appDir());
        early.begin();
        EXPECT_FALSE(early.begun());
        EXPECT_EQ(early.takeLock(), nullptr);
    }
    ASSERT_TRUE(writeParams(false));
    EarlyServerStart early(appDir());
    early.begin();
    EXPECT_FALSE(early.begun());
    EXPECT_EQ(early.takeLock(), nullptr);
    EXPECT_FALSE(QDir(dataDir).exists());
}

// This test program has its application object all along: a start told
// to await one must still wait for the word, and must not hang when the
// word never comes.
TEST(EarlyServerStart, AStartBegunBeforeTheApplicationWaitsForItAndEndsWithoutIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    const QString dataDir = appDir() + QStringLiteral("mysql/data");
    ConnectionValues values = defaultConnectionValues(false);
    values.embedded = true;
    ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), values));
    const PrivateDbServer look(dataDir);
    // The grant makes root@"%"; a new data folder has none.
    const auto granted = [&look] {
        bool there = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("grant_look"));
            PrivateDbServer::configureConnection(db, look.socketPath());
            QSqlQuery q(db);
            there = db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User='root' AND Host='%'"))
                    && q.next() && q.value(0).toInt() == 1;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("grant_look"));
        return there;
    };
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "the application object is made" : "the run ends before it");
        std::unique_ptr<PrivateDbServer> server;
        {
            EarlyServerStart early(appDir());
            early.awaitApplication();
            early.begin();
            ASSERT_TRUE(early.begun());
            ASSERT_TRUE(test::runEventsUntil([&look] { return look.isAnswering(); }));
            QThread::msleep(300);
            EXPECT_FALSE(granted()) << "no grant before the application object";
            QString password;
            if (made) {
                early.applicationMade();
                bool ok = false;
                QString error;
                ASSERT_TRUE(early.takeServer(dataDir, &server, &ok, &error));
                ASSERT_TRUE(ok) << qPrintable(error);
                EXPECT_TRUE(test::runEventsUntil([&early, &password] { return early.takeGrantMade(&password); }))
                    << "the grant once the application object is there";
                EXPECT_EQ(password, values.password);
                EXPECT_TRUE(granted());
            }
        }
        if (server) {
            QString why;
            EXPECT_TRUE(server->stop(&why)) << qPrintable(why);
        }
        // Not taken over: the start's end stopped the server it launched.
        EXPECT_FALSE(look.isAnswering());
        EXPECT_TRUE(look.serverPids().isEmpty());
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
