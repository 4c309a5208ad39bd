// The administration window in the program as its entry composes it: the
// users are read and stored on workers of their own. With table granted
// held by another seat the window opens at once, says why its list is
// empty and fills once the table is freed; a change waits off the window
// with the status bar's notice and lands when the table is freed. No
// statement of the main connection waits for the table meanwhile.
#include "data/data_module.h"
#include "data/users_window_store.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/lock_waits.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/write_wait_told.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

class UsersWindowProgramTest : public test::ProgramDatabaseTest {
protected:
    UsersWindowProgramTest() : ProgramDatabaseTest(QStringLiteral("users")) {}

    void SetUp() override
    {
        ProgramDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        run = std::make_unique<test::WiredRun>(server, [this](test::WiredRun& r) {
            r.app.balloon.setTestHook([this](const BalloonMessage& m) {
                asked << m.text;
                return test::okOrYes(m);
            });
        });
        ASSERT_TRUE(run->started());
        form1 = run->form1;
        admin = run->app.window<TfmAdmin>(u"fmAdmin");
        ASSERT_NE(admin, nullptr);
    }
    void TearDown() override
    {
        run.reset();
        ProgramDatabaseTest::TearDown();
    }

    Program& program() { return run->wired->program(); }
    QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(run->db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    qint64 mainConnectionId()
    {
        const QStringList id = column(QStringLiteral("SELECT CONNECTION_ID()"));
        return id.size() == 1 ? id.first().toLongLong() : -1;
    }
    QStringList shownLogins() const
    {
        QStringList out;
        for (int i = 0; i < admin->lbLogins->count(); ++i)
            out << admin->lbLogins->item(i)->text();
        return out;
    }
    UsersWindowStore& store() { return program().usersStore(); }

    std::unique_ptr<test::WiredRun> run;
    TForm1* form1 = nullptr;
    TfmAdmin* admin = nullptr;
    // The balloon's texts.
    QStringList asked;
};

// Opened while another seat holds granted, the window shows at once with
// an empty list and says why; the users come once the table is freed. The
// read waited on a connection of its own, never on the main one.
TEST_F(UsersWindowProgramTest, OpenedBehindAHeldTableTheWindowSaysWhyItIsEmptyAndFillsWhenFreed)
{
    column(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES ('Петров', '1', '')"));
    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    test::TableLock held(program().data().localParams(), QStringLiteral("LOCK TABLES granted WRITE"), 20000);
    ASSERT_TRUE(held.locked());
    test::LockWaitWatch watch(program().data().localParams());
    ASSERT_TRUE(watch.watching());

    admin->show();
    EXPECT_TRUE(held.held()) << "the window opened only once the table was freed";
    EXPECT_FALSE(shownLogins().contains(QStringLiteral("Петров")));
    auto* note = admin->findChild<QLabel*>(QStringLiteral("lbRead"));
    ASSERT_NE(note, nullptr);
    const QString busy = readFailureText(QStringLiteral("Пользователи"), QString(), true);
    ASSERT_TRUE(test::runEventsUntil([&] { return !note->isHidden() && note->text() == busy; }))
        << note->text().toStdString();
    EXPECT_TRUE(held.held());
    EXPECT_EQ(admin->lbLogins->count(), 0);
    EXPECT_TRUE(watch.otherWaitsNow(mainId) || store().listRead().isWaitingForTable());

    held.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return shownLogins().contains(QStringLiteral("Петров")); }));
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(shownLogins(), (QStringList{QStringLiteral("Администратор"), QStringLiteral("Петров")}));
    EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
    admin->hide();
}

// A user added and one changed while another seat holds granted (for
// reading, as a report or a copy of the table does): each
// click comes back at once, the status bar says the write waits on the
// table while the window turns, and the rows land once it is freed; the
// list then shows them. A login already taken is still refused.
TEST_F(UsersWindowProgramTest, ChangesBehindAHeldTableWaitWithTheNoticeAndLandWhenFreed)
{
    auto* notice = form1->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(notice, nullptr);
    column(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES ('Петров', '1', '')"));
    admin->show();
    ASSERT_TRUE(test::runEventsUntil([&] { return !store().reading() && admin->lbLogins->count() == 2; }));
    const qint64 mainId = mainConnectionId();
    ASSERT_GT(mainId, 0);
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    asked.clear();  // the start-up's questions

    struct Case {
        const char* what;
        std::function<void()> run;
        QString stored;  // the query that finds the change
    } cases[] = {
        {"added",
         [&] {
             admin->edLogin->setText(QStringLiteral("Сидоров"));
             admin->edPassword->setText(QStringLiteral("2"));
             admin->btAdd->click();
         },
         QStringLiteral("SELECT login FROM granted WHERE login='Сидоров' AND password='2'")},
        {"changed",
         [&] {
             admin->lbLogins->setCurrentRow(1);
             admin->edPassword->setText(QStringLiteral("3"));
             admin->btApply->click();
         },
         QStringLiteral("SELECT login FROM granted WHERE login='Петров' AND password='3'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A read lock: the login check reads, the row's write waits.
        test::TableLock lock(program().data().localParams(), QStringLiteral("LOCK TABLES granted READ"),
                             testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        test::LockWaitWatch watch(program().data().localParams());
        ASSERT_TRUE(watch.watching());
        ticks = 0;
        c.run();
        ASSERT_NO_FATAL_FAILURE(test::expectWriteWaitTold(notice, QStringLiteral("granted"), lock, ticks));
        EXPECT_EQ(store().pendingWrites(), 1);
        lock.release();
        ASSERT_TRUE(test::runEventsUntil([&] { return store().pendingWrites() == 0; }));
        ASSERT_TRUE(test::runEventsUntil([&] { return notice->isHidden(); }));
        EXPECT_EQ(column(c.stored).size(), 1);
        EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
    }
    EXPECT_EQ(shownLogins(), (QStringList{QStringLiteral("Администратор"), QStringLiteral("Петров"),
                                          QStringLiteral("Сидоров")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();

    // A login another row has is refused on the worker and said.
    admin->lbLogins->setCurrentRow(-1);
    admin->edLogin->setText(QStringLiteral("Петров"));
    admin->btAdd->click();
    ASSERT_TRUE(test::runEventsUntil([&] { return store().pendingWrites() == 0; }));
    EXPECT_EQ(asked, QStringList{QString::fromUtf8(Users::kLoginTakenText)});
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM granted WHERE login='Петров'")).size(), 1);
    admin->hide();
}

}  // namespace CORVANE_TU
}  // namespace corvane
