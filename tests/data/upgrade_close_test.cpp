// upgrade_base when the program is asked to end while a range of statements
// runs on its worker: the wait for the worker gives up, and the upgrade
// stops there. It files nothing of that range (the worker may still be
// running it), logs no statement as failed, sends nothing more and moves no
// marker, so the next start runs the step again.
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "data/sql_runner.h"
#include "platform/worker_call.h"
#include "platform/worker_threads.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/data/upgrade_fixture.h"
#include "tests/support/lock_waits.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

class UpgradeCloseTest : public UpgradeFixture {
protected:
    void TearDown() override
    {
        NestedWaits::resume();
        UpgradeFixture::TearDown();
    }
};

TEST_F(UpgradeCloseTest, AnEndAskedDuringARangeStopsTheUpgradeWithNothingLoggedOrMarked)
{
    struct Case {
        const char* name;
        // Held by another session: the first statement waits for it, and
        // the end is asked for while it waits. Empty: asked for as the
        // first worker is started, before it sends anything.
        const char* held;
    } const cases[] = {
        {"asked as the worker starts", ""},
        {"asked while a statement waits for a held table", "bookmarks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& table : column(db(), "SHOW TABLES"))
            execOk(db(), "DROP TABLE " + table);
        QSqlDatabase connection = db();
        ASSERT_TRUE(createSchema(connection).ok());
        settings.schemaVersion = 0;  // step A runs: every statement is sent
        savedMarkers.clear();
        const ConnectionParams params = paramsFor(socketPath(), dbName());

        std::unique_ptr<TableLock> lock;
        std::unique_ptr<LockWaitWatch> waits;
        QTimer askEnd;
        askEnd.setInterval(10);
        QObject::connect(&askEnd, &QTimer::timeout, &askEnd, [&] {
            if (!waits || waits->otherWaitsNow(-1)) {
                askEnd.stop();
                NestedWaits::giveUp();
            }
        });
        if (*c.held) {
            lock = std::make_unique<TableLock>(params, QStringLiteral("LOCK TABLES %1 WRITE").arg(QLatin1String(c.held)),
                                               testCapMs(kHangCapMs));
            ASSERT_TRUE(lock->locked());
            waits = std::make_unique<LockWaitWatch>(params);
            ASSERT_TRUE(waits->watching());
            askEnd.start();
        } else {
            QObject::connect(&runner, &SqlRunner::workerStarted, &askEnd, [&askEnd] {
                if (!NestedWaits::givingUp())
                    NestedWaits::giveUp();
            });
        }

        QStringList logged;
        SchemaUpgrade upgrade(runner, settings, hooks, [&logged](const QString& line, bool) { logged << line; });
        ASSERT_NO_THROW(upgrade.upgrade_base());
        const UpgradeReport report = upgrade.report();
        ASSERT_TRUE(NestedWaits::givingUp()) << "the end was never asked for";
        NestedWaits::resume();
        if (lock)
            EXPECT_TRUE(lock->held()) << "the upgrade waited for the table in spite of the end";
        lock.reset();
        waits.reset();
        QObject::disconnect(&runner, &SqlRunner::workerStarted, &askEnd, nullptr);

        EXPECT_TRUE(report.closed);
        EXPECT_TRUE(report.failed.isEmpty()) << report.failed.size();
        EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        EXPECT_EQ(settings.schemaVersion, 0);
        EXPECT_TRUE(savedMarkers.isEmpty());
    }
}

// The worker left running at the end has its link cut: it opens no new
// connection to make its change there once the table is free, after the
// program has gone.
TEST_F(UpgradeCloseTest, AWorkerCutAtTheEndMakesNoChangeAfterwards)
{
    QSqlDatabase connection = db();
    ASSERT_TRUE(createSchema(connection).ok());
    execOk(db(), QStringLiteral("ALTER TABLE gps_objects DROP hard2"));
    settings.schemaVersion = 49;
    const ConnectionParams params = paramsFor(socketPath(), dbName());
    auto lock = std::make_unique<TableLock>(params, QStringLiteral("LOCK TABLES gps_objects WRITE"),
                                            testCapMs(kHangCapMs));
    ASSERT_TRUE(lock->locked());
    LockWaitWatch waits(params);
    ASSERT_TRUE(waits.watching());
    QTimer askEnd;
    askEnd.setInterval(5);
    QObject::connect(&askEnd, &QTimer::timeout, &askEnd, [&] {
        if (waits.otherWaitsNow(-1)) {
            askEnd.stop();
            NestedWaits::giveUp();
        }
    });
    askEnd.start();

    SchemaUpgrade upgrade(runner, settings, hooks);
    ASSERT_NO_THROW(upgrade.upgrade_base());
    ASSERT_TRUE(NestedWaits::givingUp()) << "the end was never asked for";
    NestedWaits::resume();
    EXPECT_TRUE(upgrade.report().closed);
    ASSERT_TRUE(lock->held());
    lock.reset();  // the table is free while the worker may still run
    ASSERT_TRUE(runEventsUntil([] { return WorkerThreads::running() == 0; }));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'gps_objects' "
                                          "AND COLUMN_NAME = 'hard2'")),
              0)
        << "the column was added after the end";
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
