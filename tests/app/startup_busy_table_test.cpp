// Start-up while another workstation holds one of the program's tables
// (LOCK TABLES ... WRITE): a held table is not a damaged database. The
// start-up says which table it waits for and goes on once the table is
// free; held past its bound, it says the table is busy and ends, and in
// neither case does it offer or run the repair.
#include "app/program.h"
#include "shell/startup_sequence.h"
#include "shell/users.h"
#include "shell/windows/tfmautorize.h"
#include "tests/app/wired_run.h"
#include "tests/support/lock_waits.h"
#include "tests/support/table_lock.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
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

    // A dispatcher's row in granted, as the administration dialog stores it.
    void addDispatcher()
    {
        ScopedConnection c(params(), QStringLiteral("busystart_users"));
        ASSERT_TRUE(c.isOpen());
        QString error;
        ASSERT_EQ(Users::storeUserRow(c.db(), QString::fromUtf8("Администратор"), 0, kDispatcher, kPassword,
                                      allRights(), {}, &error),
                  UserEdit::Done)
            << error.toStdString();
    }
    const QString kDispatcher = QStringLiteral("Диспетчер");
    const QString kPassword = QStringLiteral("12345");

    // Lets `lock` go once the run's log says `waitLine`, polled by `watch`
    // from the run's own events; *heldWhenSaid: the table was still held
    // when the wait was said.
    static void releaseOnceSaid(test::WiredRun& r, QTimer& watch, test::TableLock& lock, const QString& waitLine,
                                bool* heldWhenSaid)
    {
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&r, &watch, &lock, waitLine, heldWhenSaid] {
            for (const QString& line : r.logLines())
                if (line.contains(waitLine)) {
                    *heldWhenSaid = lock.held();
                    watch.stop();
                    lock.release();
                    return;
                }
        });
        watch.start();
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
            test::keepBalloons(shown),
            [&](test::WiredRun& r) { releaseOnceSaid(r, watch, lock, waitLine, &heldWhenSaid); });
        const QStringList log = run.logLines();
        EXPECT_TRUE(heldWhenSaid) << log.join(u'\n').toStdString();
        EXPECT_TRUE(run.started()) << log.join(u'\n').toStdString();
        EXPECT_FALSE(repairOffered(shown, log)) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Таблица %1 освободилась").arg(name)))
            << log.join(u'\n').toStdString();
    }
}

// granted held from the start (the opening of the tables waits for it) and
// taken after the tables are open (the read of the users for the login
// waits for it): past the bound both say the table is busy and end,
// without a repair and without the login dialog.
TEST_F(StartupBusyTable, ATableHeldPastTheBoundIsSaidBusyAndNothingIsRepaired)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    for (const bool atLogin : {false, true}) {
        SCOPED_TRACE(atLogin ? "taken after the tables are open" : "held from the start");
        const auto takeLock = [this] {
            auto lock = std::make_unique<test::TableLock>(params(), QStringLiteral("LOCK TABLES granted WRITE"),
                                                          testCapMs(120000));
            EXPECT_TRUE(lock->locked());
            return lock;
        };
        std::unique_ptr<test::TableLock> lock;
        if (!atLogin)
            lock = takeLock();

        constexpr int kBoundMs = 1500;
        QList<BalloonMessage> shown;
        bool dialogShown = false;
        QElapsedTimer t;
        test::WiredRun run(
            server,
            test::keepBalloons(shown),
            [&](test::WiredRun& r) {
                r.wired->program().startup().setBusyTableWaitMs(kBoundMs);
                r.login->onShowDataSourceControls = [&](DataSource source) {
                    if (!lock) {
                        lock = takeLock();
                        t.start();
                    }
                    r.login->inner()->showDataSourceControls(source);
                };
                r.login->onShowLogin = [&dialogShown](int) {
                    dialogShown = true;
                    return LoginAnswer{};
                };
                if (!atLogin)
                    t.start();
            });
        const qint64 took = t.elapsed();
        const QStringList log = run.logLines();
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->held()) << "the start-up ended while the table was still held";
        EXPECT_TRUE(run.app.session.closing);
        EXPECT_FALSE(run.started());
        EXPECT_FALSE(dialogShown);
        EXPECT_FALSE(repairOffered(shown, log)) << log.join(u'\n').toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().text.startsWith(QStringLiteral("Таблица granted занята другим рабочим местом")))
            << shown.last().text.toStdString();
        EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Ожидание: таблица granted занята другим рабочим местом")))
            << log.join(u'\n').toStdString();
        EXPECT_GE(took, kBoundMs);  // it did wait for the table before giving up
    }
}

// A change the schema upgrade makes at every start, missing, on a table
// another workstation holds: the upgrade's ALTER waits for the table as the
// start-up's reads do. Held for a while, the start says the wait, goes on
// once the table is free and the change is made; held past the bound, it
// says the table is busy, repairs nothing and leaves the table as it was.
struct MissingChange {
    const char* table;
    const char* drop;   // takes the change away
    const char* there;  // counts the change's rows in information_schema
};
const MissingChange kMissingChanges[] = {
    {"gps_objects", "ALTER TABLE gps_objects DROP hard2",
     "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
     "AND TABLE_NAME = 'gps_objects' AND COLUMN_NAME = 'hard2'"},
    {"gps_coords", "ALTER TABLE gps_coords DROP INDEX date_time",
     "SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
     "AND TABLE_NAME = 'gps_coords' AND INDEX_NAME = 'date_time'"},
};

TEST_F(StartupBusyTable, AnUpgradeChangeOnAHeldTableWaitsForItAndIsMadeOnceItIsFree)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    for (const MissingChange& change : kMissingChanges) {
        SCOPED_TRACE(change.table);
        const QString name = QString::fromLatin1(change.table);
        ScopedConnection c(params(), QStringLiteral("busystart_schema"));
        ASSERT_TRUE(c.isOpen());
        ASSERT_TRUE(QSqlQuery(c.db()).exec(QString::fromLatin1(change.drop)));
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES %1 WRITE").arg(name), testCapMs(120000));
        ASSERT_TRUE(lock.locked());
        const QString waitLine = QStringLiteral("Ожидание: таблица %1 занята другим рабочим местом").arg(name);

        QList<BalloonMessage> shown;
        bool heldWhenSaid = false;
        QTimer watch;  // lets the table go once the wait for it has been said
        test::WiredRun run(
            server,
            test::keepBalloons(shown),
            [&](test::WiredRun& r) { releaseOnceSaid(r, watch, lock, waitLine, &heldWhenSaid); });
        const QString log = run.logLines().join(u'\n');
        EXPECT_TRUE(heldWhenSaid) << log.toStdString();
        EXPECT_TRUE(run.started()) << log.toStdString();
        EXPECT_FALSE(repairOffered(shown, run.logLines())) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Таблица %1 освободилась").arg(name))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Обновление структуры базы"))) << log.toStdString();
        QSqlQuery there(c.db());
        ASSERT_TRUE(there.exec(QString::fromLatin1(change.there)) && there.next());
        EXPECT_EQ(there.value(0).toInt(), 1) << "the change was not made";
    }
}

TEST_F(StartupBusyTable, AnUpgradeChangeOnATableHeldPastTheBoundIsSaidBusyAndNothingIsRepaired)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    for (const MissingChange& change : kMissingChanges) {
        SCOPED_TRACE(change.table);
        const QString name = QString::fromLatin1(change.table);
        ScopedConnection c(params(), QStringLiteral("busystart_schema"));
        ASSERT_TRUE(c.isOpen());
        ASSERT_TRUE(QSqlQuery(c.db()).exec(QString::fromLatin1(change.drop)));
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES %1 WRITE").arg(name), testCapMs(120000));
        ASSERT_TRUE(lock.locked());

        constexpr int kBoundMs = 1500;
        QList<BalloonMessage> shown;
        QElapsedTimer t;
        t.start();
        test::WiredRun run(
            server,
            test::keepBalloons(shown),
            [&](test::WiredRun& r) { r.wired->program().startup().setBusyTableWaitMs(kBoundMs); });
        const qint64 took = t.elapsed();
        const QString log = run.logLines().join(u'\n');
        EXPECT_TRUE(lock.held()) << "the start-up ended while the table was still held";
        EXPECT_TRUE(run.app.session.closing);
        EXPECT_FALSE(run.started());
        EXPECT_FALSE(repairOffered(shown, run.logLines())) << log.toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().text.startsWith(QStringLiteral("Таблица %1 занята другим рабочим местом").arg(name)))
            << shown.last().text.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Ожидание: таблица %1 занята другим рабочим местом").arg(name)))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Обновление структуры базы"))) << log.toStdString();
        EXPECT_GE(took, kBoundMs);
        lock.release();
        QSqlQuery there(c.db());
        ASSERT_TRUE(there.exec(QString::fromLatin1(change.there)) && there.next());
        EXPECT_EQ(there.value(0).toInt(), 0) << "the held table was changed";
    }
}

// SIGTERM while the upgrade waits for a held table: the start-up ends
// there. No step after the upgrade runs, so no statement of the main thread
// waits for the table while the program ends (the opening of the tables
// reads gps_objects), and nothing is said busy or repaired.
TEST_F(StartupBusyTable, AnEndAskedWhileTheUpgradeWaitsRunsNoFurtherStep)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    const MissingChange& change = kMissingChanges[0];
    {
        ScopedConnection c(params(), QStringLiteral("busystart_schema"));
        ASSERT_TRUE(c.isOpen());
        ASSERT_TRUE(QSqlQuery(c.db()).exec(QString::fromLatin1(change.drop)));
    }
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES %1 WRITE").arg(QLatin1String(change.table)),
                         testCapMs(120000));
    ASSERT_TRUE(lock.locked());
    test::LockWaitWatch waits(params());
    ASSERT_TRUE(waits.watching());

    QList<BalloonMessage> shown;
    bool asked = false;
    QTimer watch;  // asks for the end once the upgrade's statement waits
    test::WiredRun run(
        server,
        test::keepBalloons(shown),
        [&](test::WiredRun& r) {
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
                if (waits.otherWaitsNow(-1)) {
                    watch.stop();
                    asked = true;
                    r.wired->program().shutdown().terminationRequested();
                }
            });
            watch.start();
        });
    const QStringList seen = waits.statementsSeen();
    waits.stop();
    const QString log = run.logLines().join(u'\n');
    ASSERT_TRUE(asked) << "the upgrade never waited for the table";
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(run.started());
    for (const QString& statement : seen)
        EXPECT_TRUE(statement.startsWith(QStringLiteral("ALTER TABLE gps_objects")))
            << "waited for the held table after the end was asked for: " << statement.toStdString();
    EXPECT_FALSE(repairOffered(shown, run.logLines())) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Обновление структуры базы"))) << log.toStdString();
    for (const BalloonMessage& m : shown)
        EXPECT_FALSE(m.text.contains(QStringLiteral("занята"))) << m.text.toStdString();
}

// The users are read for the login after the tables are open. A dispatcher
// whose seat finds granted held just then must not be told that his
// password is wrong (the list would hold the administrator alone): the
// start-up waits for the table as it does for the others, and the dialog
// offers his name once the table is free.
TEST_F(StartupBusyTable, UsersHeldAtTheLoginAreWaitedForNeverAWrongPassword)
{
    ASSERT_NO_FATAL_FAILURE(makeDatabase());
    ASSERT_NO_FATAL_FAILURE(addDispatcher());
    const QString waitLine = QStringLiteral("Ожидание: таблица granted занята другим рабочим местом");

    std::unique_ptr<test::TableLock> lock;
    bool heldWhenSaid = false;
    QStringList offered;  // the logins the dialog listed
    int tries = 0;        // presses of OK
    QList<BalloonMessage> shown;
    QTimer act;
    test::WiredRun run(
        server,
        test::keepBalloons(shown),
        [&](test::WiredRun& r) {
            // The tables are open by now and the users not read yet: the
            // other seat takes granted, and the dispatcher logs in at the
            // dialog (no switches).
            r.login->onShowDataSourceControls = [&](DataSource source) {
                r.app.session.commandLine.clear();
                if (!lock) {
                    lock = std::make_unique<test::TableLock>(params(), QStringLiteral("LOCK TABLES granted WRITE"),
                                                             testCapMs(120000));
                    EXPECT_TRUE(lock->locked());
                }
                r.login->inner()->showDataSourceControls(source);
            };
            act.setInterval(20);
            QObject::connect(&act, &QTimer::timeout, &act, [&] {
                if (lock && lock->held() && r.logLines().join(u'\n').contains(waitLine)) {
                    heldWhenSaid = true;
                    lock->release();
                }
                auto* dialog = qobject_cast<TfmAutorize*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                offered.clear();
                for (int i = 0; i < dialog->cbLogins->count(); ++i)
                    offered << dialog->cbLogins->itemText(i);
                const int mine = dialog->cbLogins->findText(kDispatcher);
                if (mine >= 0)
                    dialog->cbLogins->setCurrentIndex(mine);
                dialog->edPassword->setText(kPassword);
                ++tries;
                dialog->btOK->click();
                if (dialog->isVisible())
                    dialog->reject();  // refused: the dispatcher gives up
            });
            act.start();
        });
    act.stop();
    const QStringList log = run.logLines();
    EXPECT_TRUE(heldWhenSaid) << log.join(u'\n').toStdString();
    EXPECT_TRUE(offered.contains(kDispatcher)) << offered.join(u',').toStdString();
    EXPECT_EQ(tries, 1);
    for (const BalloonMessage& m : shown)
        EXPECT_NE(m.text, QString::fromUtf8(Users::kWrongPasswordText)) << m.text.toStdString();
    EXPECT_TRUE(run.started()) << log.join(u'\n').toStdString();
    EXPECT_EQ(run.app.users.user(run.app.session.curUserIndex).login.toStdString(), kDispatcher.toStdString());
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Таблица granted освободилась"))) << log.join(u'\n').toStdString();
}

}  // namespace CORVANE_TU
}  // namespace corvane
