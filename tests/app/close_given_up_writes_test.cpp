// The close of the program on a networked server that stays up, while
// another workstation holds the table a write waits for: the close gives
// the write up within its bound and says it was not saved. The statement
// must then be gone from the server too: once the other workstation lets
// the table go, nothing of it lands (the dispatcher, told it was not saved,
// would enter it again). Each case holds the one table its write needs:
// a window's write, the close's save of the objects' states, and the
// deletion of messages from the future.
#include "app/program.h"
#include "app/wired_program.h"
#include "data/bad_time_cleaner.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "data/window_write.h"
#include "data/bound_statement.h"
#include "shell/shutdown.h"
#include "shell/strings.h"
#include "tests/app/wired_run.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace corvane {
namespace CORVANE_TU {

// The plan a window's write inserts, and the mark the objects' states carry.
constexpr int kPlanObject = 77;
constexpr int kStatesMark = 918273;  // a speed no state has

struct HeldWriteCase {
    const char* name;
    const char* table;  // what the other workstation holds for writing
    // Makes the write the close gives up on (the objects' states are saved
    // by the close itself: a change for it to carry).
    std::function<void(test::WiredRun&, WindowWrite&, const ConnectionParams&)> prepare;
    // What a landed write leaves; compared before the close and after the
    // table is let go (`db` the quoted database name): a count of rows, 0
// until the write lands (the deletion: 1 until it lands).
    std::function<QString(const QString& db)> probe;
    const char* unsavedLine;  // in the close's list of what was not saved
};

const HeldWriteCase kCases[] = {
    {"WindowWrite", "s_plan",
     [](test::WiredRun&, WindowWrite& w, const ConnectionParams& params) {
         w.post(
             params,
             [](const DatabaseConnection& c, QString* error) {
                 return execBound(c.database(), QStringLiteral("INSERT INTO s_plan (id_obj) VALUES (?)"),
                                  {kPlanObject}, error);
             },
             [](bool, const QString&) {});
     },
     [](const QString& db) {
         return QStringLiteral("SELECT COUNT(*) FROM %1.s_plan WHERE id_obj=%2").arg(db).arg(kPlanObject);
     },
     "изменения календаря событий не записаны: 1"},
    {"ObjectStates", "gps_objects",
     [](test::WiredRun& run, WindowWrite&, const ConnectionParams&) {
         run.wired->program().objects().allObjects[0].last.speed = kStatesMark;
     },
     [](const QString& db) {
         return QStringLiteral("SELECT COUNT(*) FROM %1.gps_objects WHERE id_obj=7 AND status LIKE '%%2%'")
             .arg(db)
             .arg(kStatesMark);
     },
     "состояние объектов: "},
    {"BadTimeCleaner", "gps_coords",
     [](test::WiredRun& run, WindowWrite&, const ConnectionParams&) {
         run.wired->program().data().badTimeCleaner().refresh_bads({7}, DataSource::RemoteMySql);
     },
     [](const QString& db) {
         return QStringLiteral("SELECT COUNT(*) FROM %1.gps_coords WHERE id_obj=7 AND `date`='2099-01-01'").arg(db);
     },
     "удаление сообщений из будущего не завершено"},
};

void PrintTo(const HeldWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseGivenUpWrites : public test::NetworkedProgramSuite, public ::testing::WithParamInterface<HeldWriteCase> {
protected:
    CloseGivenUpWrites() : NetworkedProgramSuite("givenup") {}

    // Sessions on the test's database but the asking one: the program's,
    // and the other workstation's.
    qint64 sessionsOnTheDatabase(const QString& extra = QString()) const
    {
        return server
            ->valueAsRoot(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB=%1 %2")
                              .arg(sqlQuote(dbName), extra))
            .toLongLong();
    }
};

TEST_P(CloseGivenUpWrites, AWriteTheCloseGaveUpOnNeverLandsOnAServerThatStaysUp)
{
    const HeldWriteCase& c = GetParam();
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    {
        QSqlQuery q(run->db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (7, 'Truck 7', 1)")))
            << q.lastError().text().toStdString();
        // A message from the future, for the deletion to find.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`) "
                                          "VALUES (7, '2099-01-01', '12:00:00')")))
            << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(run->wired->program().refresh_all_objects());
    ASSERT_FALSE(run->wired->program().objects().allObjects.empty());
    const ConnectionParams params = run->wired->program().data().localParams();
    const QString probe = c.probe(quoteIdentifier(dbName));
    const QVariant before = server->valueAsRoot(probe);
    ASSERT_TRUE(before.isValid());
    ASSERT_EQ(before.toLongLong(), c.table == QLatin1String("gps_coords") ? 1 : 0);

    // Held past the close and the run's teardown, until the test lets go.
    test::TableLock held(params, QStringLiteral("LOCK TABLES %1 WRITE").arg(QLatin1String(c.table)),
                         testCapMs(kHangCapMs), test::TableLock::Seat::OtherProcess);
    ASSERT_TRUE(held.locked());
    WindowWrite window(QStringLiteral("given_up_w"), QStringLiteral("изменения календаря событий не записаны"));
    c.prepare(*run, window, params);
    if (window.pending() > 0 || run->wired->program().data().badTimeCleaner().isRunning()) {
        // Sent and waiting on the server when the close comes.
        QElapsedTimer t;
        t.start();
        while (sessionsOnTheDatabase(QStringLiteral("AND STATE LIKE 'Waiting for table%'")) == 0
               && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_GT(sessionsOnTheDatabase(QStringLiteral("AND STATE LIKE 'Waiting for table%'")), 0);
    }

    // SIGTERM's way out.
    run->wired->program().shutdown().terminationRequested();
    EXPECT_EQ(run->process.ended, 1);
    EXPECT_TRUE(held.held()) << "the close waited for the table";
    const QString log = run->logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("При закрытии программы не сохранено"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.unsavedLine))) << log.toStdString();
    run.reset();

    // The other workstation lets the table go; a statement of the program
    // still on the server would now run. Once no session of the program is
    // left there, whatever was going to land has landed.
    held.release();
    QElapsedTimer t;
    t.start();
    while (sessionsOnTheDatabase() > 0 && t.elapsed() < testCapMs(kHangCapMs))
        QThread::msleep(10);
    ASSERT_EQ(sessionsOnTheDatabase(), 0) << "a session of the program stayed on the server";
    EXPECT_EQ(server->valueAsRoot(probe).toLongLong(), before.toLongLong())
        << "a write the close said was not saved landed";
}

INSTANTIATE_TEST_SUITE_P(HeldTable, CloseGivenUpWrites, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldWriteCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane
