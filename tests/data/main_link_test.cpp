// The main connection of the data module: a link the server dropped while it
// lay unused is opened anew before the next statement, with the program's
// session.
#include "data/data_module.h"
#include "data/main_link.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::test {
namespace CORVANE_TU {

class MainLinkTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), QStringLiteral("CREATE TABLE marks (id INT PRIMARY KEY, v INT) ENGINE=MyISAM"));
        execOk(db(), QStringLiteral("INSERT INTO marks VALUES (1, 10)"));
        settings.useEmbeddedServer = true;
        settings.dbName = dbName();
        module = std::make_unique<DataModule>(settings, session);
        module->setPrivateSocketPath(socketPath());
        module->setLinkWatchIntervalMs(60000);
        QString error;
        ASSERT_TRUE(module->openLocal(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        module.reset();
        DatabaseTest::TearDown();
    }

    qint64 mainConnectionId()
    {
        const QStringList id = column(module->db(), QStringLiteral("SELECT CONNECTION_ID()"));
        return id.isEmpty() ? -1 : id.first().toLongLong();
    }
    // Until the server no longer lists connection `id` (at most 5 s).
    bool goneFromServer(qint64 id)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (column(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1").arg(id))
                == QStringList{QStringLiteral("0")})
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Settings settings;
    Session session;
    std::unique_ptr<DataModule> module;
};

TEST_F(MainLinkTest, ALinkTheServerDroppedIsOpenedAgainBeforeTheNextStatement)
{
    struct Case {
        const char* name;
        bool kill;  // else the server's idle time-out
    };
    for (const Case c : {Case{"killed by another client", true}, Case{"idle past wait_timeout", false}}) {
        SCOPED_TRACE(c.name);
        const qint64 before = mainConnectionId();
        ASSERT_GT(before, 0);
        if (c.kill) {
            ASSERT_TRUE(execOnServer(QStringLiteral("KILL CONNECTION %1").arg(before)));
        } else {
            execOk(module->db(), QStringLiteral("SET SESSION wait_timeout=2"));
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        }
        ASSERT_TRUE(goneFromServer(before));

        // A write of an absolute value goes through at the first try.
        QSqlDatabase main = module->db();
        QSqlQuery q(main);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE marks SET v=%1 WHERE id=1").arg(c.kill ? 20 : 30)))
            << q.lastError().text().toStdString();
        EXPECT_EQ(column(db(), QStringLiteral("SELECT v FROM marks")),
                  QStringList{QString::number(c.kill ? 20 : 30)});
        // A new session, set up as the program's.
        EXPECT_NE(mainConnectionId(), before);
        EXPECT_EQ(column(module->db(), QStringLiteral("SELECT CONCAT(@@session.time_zone, ' ', @@session.sql_mode)")),
                  QStringList{QStringLiteral("+00:00 NO_ENGINE_SUBSTITUTION")});
    }

    // A connection closed on purpose (raster cutting) stays closed.
    module->disconnect_base();
    EXPECT_FALSE(module->db().isOpen());
}

}  // namespace
}  // namespace corvane::test
