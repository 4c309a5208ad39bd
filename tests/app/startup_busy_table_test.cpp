// Start-up while another workstation holds one of the program's tables
// (LOCK TABLES ... WRITE): a held table is not a damaged database. The
// start-up says which table it waits for and goes on once the table is
// free; held past its bound, it says the table is busy and ends, and in
// neither case does it offer or run the repair.
#include "app/program.h"
#include "shell/startup_sequence.h"
#include "tests/app/wired_run.h"
#include "tests/support/table_lock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

class StartupBusyTable : public test::ProgramDatabaseTest {
protected:
    StartupBusyTable() : ProgramDatabaseTest(QStringLiteral("busystart")) {}

    ConnectionParams params() const
    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = dbName;
        return p;
    }

    // The database made and the program closed again, as at any later start.
    void makeDatabase()
    {
        test::WiredRun first(server);
        ASSERT_TRUE(first.started());
    }

    // A message that announces the repair of a damaged database.
    static bool repairOffered(const QList<BalloonMessage>& shown, const QStringList& log)
    {
        for (const BalloonMessage& m : shown)
            if (m.text.contains(QStringLiteral("повреждена")))
                return true;
        for (const QString& line : log)
            if (line.contains(QStringLiteral("Ремонт таблиц")) || line.contains(QStringLiteral("повреждена")))
                return true;
        return false;
    }
};

// Each table the start-up reads on its way to the login: settings, the
// table only the schema upgrade reads (the seed row of the object groups),
// the tables it opens, the users.
TEST_F(StartupBusyTable, AHeldTableIsWaitedForAndTheStartGoesOnOnceItIsFree)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    for (const char* table : {"params", "sgroups_objects", "bookmarks", "granted"}) {
        SCOPED_TRACE(table);
        const QString name = QString::fromLatin1(table);
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES %1 WRITE").arg(name), testCapMs(120000));
        ASSERT_TRUE(lock.locked());
        const QString waitLine = QStringLiteral("Ожидание: таблица %1 занята другим рабочим местом").arg(name);

        QList<BalloonMessage> shown;
        bool heldWhenSaid = false;
        QTimer watch;  // lets the table go once the wait for it has been said
        test::WiredRun run(
            server,
            [&shown](test::WiredRun& r) {
                r.app.balloon.setTestHook([&shown](const BalloonMessage& m) {
                    shown << m;
                    return test::okOrYes(m);
                });
            },
            [&](test::WiredRun& r) {
                watch.setInterval(20);
                QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
                    for (const QString& line : r.logLines())
                        if (line.contains(waitLine)) {
                            heldWhenSaid = lock.held();
                            watch.stop();
                            lock.release();
                            return;
                        }
                });
                watch.start();
            });
        const QStringList log = run.logLines();
        EXPECT_TRUE(heldWhenSaid) << log.join(u'\n').toStdString();
        EXPECT_TRUE(run.started()) << log.join(u'\n').toStdString();
        EXPECT_FALSE(repairOffered(shown, log)) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Таблица %1 освободилась").arg(name)))
            << log.join(u'\n').toStdString();
    }
}

TEST_F(StartupBusyTable, ATableHeldPastTheBoundIsSaidBusyAndNothingIsRepaired)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES granted WRITE"), testCapMs(120000));
    ASSERT_TRUE(lock.locked());

    constexpr int kBoundMs = 1500;
    QList<BalloonMessage> shown;
    QElapsedTimer t;
    test::WiredRun run(
        server,
        [&shown](test::WiredRun& r) {
            r.app.balloon.setTestHook([&shown](const BalloonMessage& m) {
                shown << m;
                return test::okOrYes(m);
            });
        },
        [&t](test::WiredRun& r) {
            r.wired->program().startup().setBusyTableWaitMs(kBoundMs);
            t.start();
        });
    const qint64 took = t.elapsed();
    const QStringList log = run.logLines();
    EXPECT_TRUE(lock.held()) << "the start-up ended while the table was still held";
    EXPECT_TRUE(run.app.session.closing);
    EXPECT_FALSE(run.started());
    EXPECT_FALSE(repairOffered(shown, log)) << log.join(u'\n').toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().text.startsWith(QStringLiteral("Таблица granted занята другим рабочим местом")))
        << shown.last().text.toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Ожидание: таблица granted занята другим рабочим местом")))
        << log.join(u'\n').toStdString();
    EXPECT_GE(took, kBoundMs);  // it did wait for the table before giving up
}

}  // namespace CORVANE_TU
}  // namespace corvane
