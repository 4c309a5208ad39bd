// The program's main connection in the whole program as its entry wires it:
// after the server dropped it (killed from another client, or idle past its
// wait_timeout) a changed setting and the objects' state at closing are
// still stored; a settings table held by another seat leaves the program
// going and the settings land when it is freed.
#include "app/program.h"
#include "app/wired_program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/main_link.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

using test::TableLock;

class MainConnectionProgram : public test::WiredProgramTest {
protected:
    MainConnectionProgram() : WiredProgramTest(QStringLiteral("mainconn")) {}

    Program& program() { return wired()->program(); }

    QStringList column(QSqlDatabase connection, const QString& sql)
    {
        QStringList out;
        QSqlQuery q(connection);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return out;
    }

    // Drops the main connection the way `how` says and waits until the
    // server no longer has it.
    void dropMainConnection(bool kill)
    {
        const QStringList id = column(db(), QStringLiteral("SELECT CONNECTION_ID()"));
        ASSERT_EQ(id.size(), 1);
        if (kill) {
            ASSERT_TRUE(test::execOnServer(QStringLiteral("KILL CONNECTION %1").arg(id.first())));
        } else {
            QSqlQuery q(db());
            // The server ends the idle connection after 2 s: waited for below.
            ASSERT_TRUE(q.exec(QStringLiteral("SET SESSION wait_timeout=2")));
        }
        ScopedConnection other(program().data().localParams(), QStringLiteral("look"));
        ASSERT_TRUE(other.isOpen());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < testCapMs(kHangCapMs)
               && column(other.db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=")
                                         + id.first())
                      != QStringList{QStringLiteral("0")})
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// The parameter: killed by another client (true) or idle past the
// server's wait_timeout (false).
class DroppedMainConnection : public MainConnectionProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(DroppedMainConnection, ASettingChangedAfterwardsAndTheStatesAtClosingAreSaved)
{
    const bool kill = GetParam();
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, gos_number) "
                                          "VALUES (7, 0, 'Грузовик', 'А7')")));
    }
    ASSERT_TRUE(program().refresh_all_objects());
    ASSERT_EQ(program().objects().size(), 1);
    const ConnectionParams params = program().data().localParams();
    ScopedConnection other(params, QStringLiteral("other"));
    ASSERT_TRUE(other.isOpen());

    // A setting changed after the drop is stored (by the settings writer).
    dropMainConnection(kill);
    ASSERT_FALSE(HasFatalFailure());
    app().settings.remoteDbHost = QStringLiteral("after.drop.example");
    program().store().save_params();
    ASSERT_TRUE(test::runEventsUntil([this] { return !program().store().rowsBeingWritten(); }));
    EXPECT_TRUE(program().store().lastSaveError().isEmpty()) << program().store().lastSaveError().toStdString();
    {
        Settings stored;
        QString error;
        EXPECT_TRUE(loadSettingsRows(other.db(), stored, nullptr, {}, &error)) << error.toStdString();
        EXPECT_EQ(stored.remoteDbHost, QStringLiteral("after.drop.example"));
    }

    // The objects' state is stored at closing after another drop.
    {
        QSqlQuery q(other.db());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE gps_objects SET status=NULL")));
    }
    dropMainConnection(kill);
    ASSERT_FALSE(HasFatalFailure());
    app().settings.remoteDbHost = QStringLiteral("at.closing.example");
    program().shutdown().close_tarvisk(true, false);
    EXPECT_EQ(column(other.db(), QStringLiteral("SELECT LENGTH(status) > 0 FROM gps_objects WHERE id_obj=7")),
              QStringList{QStringLiteral("1")});
    Settings stored;
    QString error;
    EXPECT_TRUE(loadSettingsRows(other.db(), stored, nullptr, {}, &error)) << error.toStdString();
    EXPECT_EQ(stored.remoteDbHost, QStringLiteral("at.closing.example"));
    for (const BalloonMessage& m : shown)
        EXPECT_FALSE(m.text.contains(QStringLiteral("не сохранено"))) << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(KilledOrIdle, DroppedMainConnection, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Killed" : "IdlePastWaitTimeout");
                         });

TEST_F(MainConnectionProgram, ASettingsTableHeldByAnotherSeatLeavesTheProgramGoingAndTheSaveLandsWhenFreed)
{
    TableLock held(program().data().localParams(), QStringLiteral("LOCK TABLES params READ"));
    ASSERT_TRUE(held.locked());
    // An event posted before the save: a save that waited in a nested loop
    // would run it.
    test::PostedEvents events;
    events.post();
    app().settings.remoteDbHost = QStringLiteral("while.locked.example");
    program().store().save_params();
    EXPECT_EQ(events.ran, 0) << "the save let the events run";
    EXPECT_TRUE(program().store().rowsBeingWritten());
    test::runEventsFor(200);
    EXPECT_TRUE(program().store().rowsBeingWritten()) << "the table is still held";
    held.release();
    ASSERT_TRUE(test::runEventsUntil([this] { return !program().store().rowsBeingWritten(); }));
    EXPECT_TRUE(program().store().lastSaveError().isEmpty()) << program().store().lastSaveError().toStdString();
    Settings stored;
    QString error;
    EXPECT_TRUE(loadSettingsRows(db(), stored, nullptr, {}, &error)) << error.toStdString();
    EXPECT_EQ(stored.remoteDbHost, QStringLiteral("while.locked.example"));
    EXPECT_FALSE(logLines().join(u'\n').contains(QStringLiteral("Настройки не сохранены")))
        << logLines().join(u'\n').toStdString();
}

TEST_F(MainConnectionProgram, AnObjectsTableHeldAtClosingEndsTheCloseWithinTheBoundAndSaysWhatIsNotSaved)
{
    {
        QSqlQuery q(db());
        for (int id : {4, 5, 6})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name) VALUES (%1, 0, 'О%1')")
                                   .arg(id)));
    }
    ASSERT_TRUE(program().refresh_all_objects());
    ASSERT_EQ(program().objects().size(), 3);
    TableLock held(program().data().localParams(), QStringLiteral("LOCK TABLES gps_objects READ"), 20000);
    ASSERT_TRUE(held.locked());
    QElapsedTimer t;
    t.start();
    program().shutdown().close_tarvisk(true, false);
    // The close's save runs on a connection of its own whose every wait is
    // bounded: one wait for the held table within the saves' bound, not one
    // per object.
    EXPECT_LT(t.elapsed(), Shutdown::kSavesBoundMs + testCapMs(1000));
    bool told = false;
    for (const BalloonMessage& m : shown)
        told = told || m.text.contains(QStringLiteral("состояние объектов"));
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace corvane
