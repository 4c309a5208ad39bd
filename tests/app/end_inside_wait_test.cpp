// A close request (the question answered "Да") or SIGTERM arriving while
// the main thread waits in a nested loop: the process ends within a few
// seconds, the code after the wait learns that the program ends and goes no
// further, and nothing runs after the shutdown. Each case runs in a child
// process of this test program (the same binary with a filter), which the
// parent watches and signals; the whole-program case deletes an object in
// the objects directory while the parent holds a write lock on the
// messages table of a networked server, which the alarm list's worker is
// reading meanwhile.
#include "data/data_module.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/tfmsprobj.h"
#include "intake/service_config.h"
#include "intake/service_link.h"
#include "intake/service_sock.h"
#include "intake/source_modes.h"
#include "map/area_deletion.h"
#include "map/area_deletion_window.h"
#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/url_builders.h"
#include "app/track_exchange_wiring.h"
#include "monitor/plt_import.h"
#include "monitor/plt_import_job.h"
#include "platform/reachability.h"
#include "platform/termination_signals.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/shutdown.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/test_caps.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace corvane {
namespace CORVANE_TU {

// What the child runs: the kind of wait, how the end is asked for, and for
// the whole-program case its data root.
constexpr const char* kKindVar = "CORVANE_TEST_WAIT_KIND";
constexpr const char* kByVar = "CORVANE_TEST_END_BY";
constexpr const char* kHomeVar = "CORVANE_TEST_WAIT_HOME";
// The longest a child may take from the request to its end.
constexpr int kEndWithinMs = 5000;
// The track file the whole program imports: 1,000 batches.
constexpr int kImportPoints = 500000;

void say(const char* line)
{
    std::printf("@%s\n", line);
    std::fflush(stdout);
}

// The lines the child said, in order.
QStringList said(const QString& output)
{
    QStringList out;
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(u'@'))
            out << line.mid(1).trimmed();
    return out;
}

// The program's end as the real one does it: the main loop is ended.
struct EndingProgram : ShutdownProgram {
    void save_all_objects() override { say("save"); }
    bool serverButtonDown() override { return false; }
    void releaseServerButton() override {}
    void disconnect_base() override {}
    void disconnect_remote() override {}
    void stopWorkers() override {}
    void stopPrivateServer() override {}
    void processEvents() override { QCoreApplication::processEvents(); }
    void endProcess() override
    {
        say("shutdown");
        QCoreApplication::exit(0);
    }
};

struct NullReport : ServiceReport {
    void status(const QString&) override {}
    void errorLine(const QString&) override {}
    void balloon(const QString&, const QString&) override {}
};

// Each kind of wait, entered from the main loop; it says "waiting" once it
// waits and takes 30 s unless cut short.
std::map<QString, std::function<void(App&)>> waitKinds()
{
    std::map<QString, std::function<void(App&)>> kinds;
    kinds["worker"] = [](App&) {
        waitForWorker([] {
            say("waiting");
            QThread::sleep(30);
            return 1;
        });
    };
    kinds["probe"] = [](App&) {
        Reachability::askKeepingEventsAlive(
            [](const QString&) {
                say("waiting");
                QThread::sleep(30);
                return true;
            },
            QStringLiteral("192.0.2.1"));
    };
    kinds["service"] = [](App& app) {
        static NullReport report;
        ServiceLink link(app.settings, app.session, report);
        const std::shared_ptr<ServiceControl> control = link.control();
        link.runExchange([control] {
            say("waiting");
            for (int i = 0; i < 3000 && !control->breakRequested(); ++i)
                QThread::msleep(10);
        });
    };
    kinds["pause"] = [](App& app) {
        static SourceState state;
        static LinkState lamp;
        SourceModes modes(app.settings, app.session, app.balloon, lamp, state);
        int tries = 0;
        modes.hooks.load_from_server = [&tries] {
            say(tries++ == 0 ? "waiting" : "load");
            return -1;  // failed: the pause before the next try follows
        };
        modes.btDownRemoteClick();
    };
    kinds["signal"] = [](App&) {
        QTimer never;
        say("waiting");
        waitForSignal(&never, &QTimer::timeout, [] { return false; }, 30000);
    };
    kinds["pump"] = [](App&) {
        // Main-thread work that lets events run between its steps.
        NestedWaits::Scope scope;
        say("waiting");
        for (int step = 0; step < 3000 && !NestedWaits::givingUp(); ++step) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
    };
    kinds["area deletion"] = [](App& app) {
        // A deletion of the cached tiles of 3,000 tiles, 10 ms a file.
        struct Side final : AreaDeletionWindow {
            App& app;
            bool told = false;
            explicit Side(App& a) : app(a) {}
            void showTool() override {}
            bool confirmed(const QString&, const QString&) override { return true; }
            void begin(int) override {}
            void progress(int done, int) override
            {
                if (done == 1)
                    say("waiting");
                QThread::msleep(10);
            }
            void statusLine(const QString& line) override
            {
                told = true;
                app.statusLog.Memo_Lines_Add(line);
            }
            void end() override {}
        } side(app);
        app.settings.autoLoadTiles = false;
        QTemporaryDir root;
        InetFetcher inet(app.settings);
        TileUrlBuilder urls(app.settings);
        MapRenderer map(app.settings, app.session, inet, urls, root.path() + QLatin1Char('/'));
        AreaDeletion deletion(map, root.path() + QLatin1Char('/'));
        AreaDeletionRequest request;
        calc_LonLat(300 * 256 + 128, 100 * 256 + 128, 10, 1, request.corner1.lon, request.corner1.lat);
        calc_LonLat(359 * 256 + 128, 149 * 256 + 128, 10, 1, request.corner2.lon, request.corner2.lat);
        request.zoom = 10;
        request.tag = 1;
        request.checkedCodes = {QStringLiteral("kh")};
        deletion.run(request, side);
        if (!side.told)
            say("the stop was not reported");
    };
    kinds["dialog"] = [](App&) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [] { say("waiting"); });
        QTimer::singleShot(30000, &dialog, &QDialog::accept);
        dialog.exec();
    };
    return kinds;
}

TEST(EndInsideWait, Child)
{
    const QString kind = qEnvironmentVariable(kKindVar);
    if (kind.isEmpty() || kind == QLatin1String("delete") || kind.startsWith(QLatin1String("import")))
        GTEST_SKIP() << "run by EndInsideWait.EveryKindOfWaitEndsTheProcess";
    const bool byClose = qEnvironmentVariable(kByVar) == QLatin1String("close");
    // As in the program: a dialog closed by the end is not the end itself.
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.balloon.setTestHook([](const BalloonMessage& m) { return test::okOrYes(m); });
    EndingProgram program;
    Shutdown shutdown(app, nullptr, ShutdownParts{&program, nullptr, nullptr});
    TerminationSignals terminate;
    ASSERT_TRUE(terminate.isInstalled());
    QObject::connect(&terminate, &TerminationSignals::received, &terminate,
                     [&shutdown](int) { shutdown.terminationRequested(); });
    const auto kinds = waitKinds();
    ASSERT_TRUE(kinds.count(kind)) << kind.toStdString();
    if (byClose) {
        // The close question, asked in the middle of the wait.
        QTimer::singleShot(800, [&shutdown] {
            say("close");
            shutdown.FormCloseQuery();
        });
    }
    QTimer::singleShot(0, [&] {
        kinds.at(kind)(app);
        say("after the wait");
        if (!NestedWaits::givingUp())
            say("went on");
    });
    QCoreApplication::exec();
    say("main loop ended");
}

// Runs the child for `kind` (`whenStarted` once it said "started"); it is
// asked to end (SIGTERM now, or its own close question) once it said
// "waiting". The child's output and whether it ended within kEndWithinMs of
// that.
struct ChildRun {
    bool waited = false;
    bool ended = false;
    qint64 endTook = -1;
    int exitCode = -1;
    QString output;
};

ChildRun runChild(const QString& kind, const QString& by, const QString& home = {},
                  const std::function<void(QProcess&)>& whenStarted = {})
{
    ChildRun r;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKindVar), kind);
    env.insert(QString::fromLatin1(kByVar), by);
    if (!home.isEmpty())
        env.insert(QString::fromLatin1(kHomeVar), home);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = kind == QLatin1String("delete")   ? QStringLiteral("EndInsideWait*.DeleteChild")
                           : kind.startsWith(QLatin1String("import")) ? QStringLiteral("EndInsideWait*.ImportChild")
                                                             : QStringLiteral("EndInsideWait.Child");
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(testCapMs(kHangCapMs)))
        return r;
    QElapsedTimer total;
    total.start();
    bool toldStarted = false;
    while (!r.waited && child.state() == QProcess::Running && total.elapsed() < testCapMs(kHangCapMs)) {
        child.waitForReadyRead(100);
        r.output += QString::fromUtf8(child.readAll());
        r.waited = said(r.output).contains(QStringLiteral("waiting"));
        if (whenStarted && !toldStarted && said(r.output).contains(QStringLiteral("started"))) {
            toldStarted = true;
            whenStarted(child);
        }
    }
    QElapsedTimer t;
    t.start();
    if (r.waited && by == QLatin1String("sigterm"))
        ::kill(pid_t(child.processId()), SIGTERM);
    // A close request comes from the child itself, 0.8 s after it began.
    const int within = testCapMs(kEndWithinMs + (by == QLatin1String("close") ? 1500 : 0));
    r.ended = child.waitForFinished(within);
    r.endTook = t.elapsed();
    if (!r.ended) {
        child.kill();
        child.waitForFinished(5000);
    } else {
        r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }
    r.output += QString::fromUtf8(child.readAll());
    return r;
}

TEST(EndInsideWait, EveryKindOfWaitEndsTheProcess)
{
    if (qEnvironmentVariableIsSet(kKindVar))
        GTEST_SKIP() << "the child's run";
    for (const auto& [kind, wait] : waitKinds()) {
        for (const QString& by : {QStringLiteral("sigterm"), QStringLiteral("close")}) {
            SCOPED_TRACE((kind + QLatin1Char(' ') + by).toStdString());
            const ChildRun r = runChild(kind, by);
            const std::string out = r.output.toStdString();
            ASSERT_TRUE(r.waited) << out;
            EXPECT_TRUE(r.ended) << "still running " << r.endTook << " ms after the request\n" << out;
            EXPECT_EQ(r.exitCode, 0) << out;
            // The wait unwound before the shutdown ran, and nothing but the
            // end of the main loop came after it.
            QStringList lines = said(r.output);
            lines.removeAll(QStringLiteral("close"));
            lines.removeAll(QStringLiteral("waiting"));
            // The pause between download tries may see further tries before
            // the request on a busy machine; none may come after the wait.
            while (!lines.isEmpty() && lines.first() == QLatin1String("load"))
                lines.removeFirst();
            EXPECT_EQ(lines, (QStringList{"after the wait", "save", "shutdown", "main loop ended"})) << out;
        }
    }
}

// The whole program on a networked server: an object deleted in the
// objects directory while another client holds LOCK TABLES gps_coords
// WRITE; then SIGTERM, or the close button and "Да".
class EndInsideWaitProgram : public test::NetworkedProgramSuite {
protected:
    EndInsideWaitProgram() : NetworkedProgramSuite("endwait") {}
};

// Counts rows on a connection of the parent's own.
int countRows(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// The parent's own connection (Qt name `name`) to the test's database, as
// another workstation's.
QSqlDatabase otherSeat(const ConnectionParams& params, const QString& dbName, const QString& name)
{
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    other.setHostName(params.host);
    other.setPort(params.port);
    other.setUserName(params.user);
    other.setPassword(params.password);
    other.setDatabaseName(dbName);
    other.open();
    return other;
}

// What a whole-program child said, without its own close request and the
// questions the program asked.
QStringList programLines(const QString& output)
{
    QStringList lines = said(output);
    lines.removeAll(QStringLiteral("close"));
    for (const QString& a : lines.filter(QStringLiteral("asked:")))
        lines.removeAll(a);
    return lines;
}

// The whole program as a child runs it, in the data root the parent gave:
// it says "shutdown" when it ends and every question it asks (the answer
// is OK / Да), and SIGTERM ends it as it ends the program.
struct ProgramChild {
    struct Home {
        QString before = appDir();
        Home() { setAppDir(qEnvironmentVariable(kHomeVar)); }
        ~Home() { setAppDir(before); }
    } home;
    test::WiredRun run{nullptr, [](test::WiredRun& r) {
                           r.process.onEnd = [] {
                               say("shutdown");
                               QCoreApplication::exit(0);
                           };
                       }};
    TerminationSignals terminate;

    ProgramChild()
    {
        if (!started())
            return;
        run.app.balloon.setTestHook([](BalloonMessage& m) {
            say((QStringLiteral("asked: ") + m.text.section(QLatin1Char('\n'), 0, 0)).toUtf8().constData());
            return m.buttons == BalloonButtons::Ok ? int(MessageBalloon::Ok) : int(MessageBalloon::Yes);
        });
        Program& program = run.wired->program();
        QObject::connect(&terminate, &TerminationSignals::received, &terminate,
                         [&program](int) { program.shutdown().terminationRequested(); });
    }
    bool started() const { return run.started() && terminate.isInstalled(); }
    // The close button, 0.8 s from now; the question is answered "Да".
    void closeSoon()
    {
        QTimer::singleShot(800, run.form1, [this] {
            say("close");
            run.form1->close();
        });
    }
};

TEST_F(EndInsideWaitProgram, DeletingAnObjectOnALockedTableThenEndingEndsTheProcess)
{
    if (qEnvironmentVariableIsSet(kKindVar))
        GTEST_SKIP() << "the child's run";
    {
        // The database with one object and its messages.
        test::WiredRun first(nullptr);
        ASSERT_TRUE(first.started());
        QSqlQuery q(first.db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (5, 'Газель')")));
        // Yesterday's: the start-up's clean-up of old records leaves them.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message) VALUES "
                                          "(5, CURDATE() - INTERVAL 1 DAY, '10:00:00', 255), "
                                          "(5, CURDATE() - INTERVAL 1 DAY, '10:01:00', 255)")));
    }
    const ConnectionParams params = server->params(dbName);
    for (const QString& by : {QStringLiteral("sigterm"), QStringLiteral("close")}) {
        SCOPED_TRACE(by.toStdString());
        const QString name = QStringLiteral("other_seat_") + by;
        {
            QSqlDatabase other = otherSeat(params, dbName, name);
            ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
            ASSERT_EQ(countRows(other, QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=5")), 2);
            // The other workstation takes the lock once the program has started.
            // For a signal it holds the objects' table too: the states are
            // then not saved at the end, and nobody is there to be told so.
            const QString lock = by == QLatin1String("sigterm")
                ? QStringLiteral("LOCK TABLES gps_coords WRITE, gps_objects WRITE")
                : QStringLiteral("LOCK TABLES gps_coords WRITE");
            const ChildRun r = runChild(QStringLiteral("delete"), by, home.path(), [&other, &lock](QProcess& child) {
                QSqlQuery q(other);
                EXPECT_TRUE(q.exec(lock));
                child.write("go\n");
            });
            const std::string out = r.output.toStdString();
            ASSERT_TRUE(r.waited) << out;
            EXPECT_TRUE(r.ended) << "still running " << r.endTook << " ms after the request\n" << out;
            EXPECT_EQ(r.exitCode, 0) << out;
            // Ended by a signal, the states not saved are not asked about (nobody
            // would answer): they go to the log.
            if (by == QLatin1String("sigterm")) {
                EXPECT_TRUE(said(r.output).filter(QStringLiteral("не сохранено")).isEmpty()) << out;
            }
            EXPECT_EQ(programLines(r.output),
                      (QStringList{"started", "waiting", "handler returned", "shutdown", "main loop ended"}))
                << out;

            // The lock goes: the object is still there with its messages;
            // nothing of the cut delete ran after the program ended.
            QSqlQuery unlock(other);
            EXPECT_TRUE(unlock.exec(QStringLiteral("UNLOCK TABLES")));
            QThread::msleep(500);
            EXPECT_EQ(countRows(other, QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=5")), 1);
            EXPECT_EQ(countRows(other, QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=5")), 2);
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

TEST(EndInsideWaitProgramChild, DeleteChild)
{
    if (qEnvironmentVariable(kKindVar) != QLatin1String("delete"))
        GTEST_SKIP() << "run by EndInsideWaitProgram";
    const bool byClose = qEnvironmentVariable(kByVar) == QLatin1String("close");
    {
        ProgramChild child;
        ASSERT_TRUE(child.started());
        test::WiredRun& run = child.run;
        say("started");
        // The parent takes its lock, then says go.
        QFile in;
        ASSERT_TRUE(in.open(stdin, QIODevice::ReadOnly));
        ASSERT_FALSE(in.readLine().isEmpty());
        // A reload of the alarm list (the plan timer or the status board may
        // ask for one at any moment): its worker's read waits for the held
        // table, and the end must not wait for it.
        run.app.seams.monitor.refresh_alarm();

        TfmSprObj* directory = run.app.forms.fmSprObj.data();
        ASSERT_NE(directory, nullptr);
        QObject::connect(&directory->store(), &ObjectDirectoryStore::busyChanged, directory, [&](bool busy) {
            if (!busy)
                return;
            say("waiting");
            if (byClose)
                child.closeSoon();
        });
        auto* poll = new QTimer(directory);
        QObject::connect(poll, &QTimer::timeout, directory, [directory, poll] {
            if (QApplication::activeModalWidget() != directory)
                return;
            poll->stop();
            directory->model().setData(directory->model().index(directory->model().rowOf(5), 0), Qt::Checked,
                                       Qt::CheckStateRole);
            directory->TeButton181->click();
            say("handler returned");
        });
        poll->start(10);
        QTimer::singleShot(0, run.form1, [&run] {
            auto* button = run.form1->findChild<QToolButton*>(QStringLiteral("btObjects"));
            button->setEnabled(true);
            button->click();
        });
        QCoreApplication::exec();
        say("main loop ended");
    }
}

// The whole program imports a long track file on its import worker; then
// SIGTERM, or the close button and "Да". The end stops the import after a
// batch: the rows stored are whole batches, and fewer than the file's.
// With gps_coords held by another workstation from before the import
// began, the import waits for the table and the end still comes in time:
// nothing is stored.
TEST_F(EndInsideWaitProgram, ImportingATrackThenEndingEndsTheProcess)
{
    if (qEnvironmentVariableIsSet(kKindVar))
        GTEST_SKIP() << "the child's run";
    {
        test::WiredRun first(nullptr);
        ASSERT_TRUE(first.started());
    }
    QSqlDatabase other = otherSeat(server->params(dbName), dbName, QStringLiteral("import_seat"));
    ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
    for (const bool held : {false, true}) {
        for (const QString& by : {QStringLiteral("sigterm"), QStringLiteral("close")}) {
            SCOPED_TRACE(by.toStdString() + (held ? ", the table held" : ""));
            ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("DELETE FROM gps_coords")));
            const auto lock = [&other](QProcess& child) {
                EXPECT_TRUE(QSqlQuery(other).exec(QStringLiteral("LOCK TABLES gps_coords WRITE")));
                child.write("go\n");
            };
            const ChildRun r = held ? runChild(QStringLiteral("import_held"), by, home.path(), lock)
                                    : runChild(QStringLiteral("import"), by, home.path());
            const std::string out = r.output.toStdString();
            ASSERT_TRUE(r.waited) << out;
            EXPECT_TRUE(r.ended) << "still running " << r.endTook << " ms after the request\n" << out;
            EXPECT_EQ(r.exitCode, 0) << out;
            EXPECT_EQ(programLines(r.output),
                      (QStringList{"started", "waiting", "import stopped", "shutdown", "main loop ended"}))
                << out;
            if (held) {
                EXPECT_TRUE(QSqlQuery(other).exec(QStringLiteral("UNLOCK TABLES")));
            }
            const int stored = countRows(other, QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=5"));
            if (held) {
                EXPECT_EQ(stored, 0);
            } else {
                EXPECT_GT(stored, 0);
                EXPECT_LT(stored, kImportPoints);
                EXPECT_EQ(stored % kPltBatchRows, 0) << stored << " rows: only whole batches";
            }
        }
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("import_seat"));
}

TEST(EndInsideWaitProgramChild, ImportChild)
{
    const QString kind = qEnvironmentVariable(kKindVar);
    if (kind != QLatin1String("import") && kind != QLatin1String("import_held"))
        GTEST_SKIP() << "run by EndInsideWaitProgram";
    const bool held = kind == QLatin1String("import_held");
    {
        ProgramChild child;
        ASSERT_TRUE(child.started());
        say("started");
        if (held) {
            // The parent takes its lock, then says go.
            QFile in;
            ASSERT_TRUE(in.open(stdin, QIODevice::ReadOnly));
            ASSERT_FALSE(in.readLine().isEmpty());
        }

        QByteArray file("OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                        "Reserved 3\r\n0,3,8323298,Track,0,0,2,8421376\r\n");
        file += QByteArray::number(kImportPoints) + "\r\n";
        for (int i = 0; i < kImportPoints; ++i)
            file += "55.0," + QByteArray::number(30 + i * 1e-6, 'f', 6) + ",0,0,"
                + QByteArray::number(45356.0 + i / 86400.0, 'f', 9) + "\r\n";
        // The first batch's progress: the import runs.
        struct Window final : PltImportProgress {
            bool messageLogOn() override { return true; }
            void addtotable(const mess_auto_array&) override {}
            void progress(int, int) override
            {
                if (!std::exchange(told, true))
                    say("waiting");
            }
            bool told = false;
        } window;
        TrackExchangeWiring& exchange = child.run.wired->trackExchange();
        PltImportJob& job = exchange.pltImport();
        QObject::connect(&job, &PltImportJob::finished, &job, [](const PltImportResult& r) {
            say(r.end == PltImportResult::End::Stopped ? "import stopped" : "import not stopped");
        });
        if (qEnvironmentVariable(kByVar) == QLatin1String("close"))
            child.closeSoon();
        QTimer::singleShot(0, child.run.form1, [&] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(file);
            buffer->open(QIODevice::ReadOnly);
            PltImportTarget target;
            target.idObj = 5;
            target.nowLocal = 45357.5;
            if (!job.start(std::move(buffer), target, exchange.importConnection(), &window))
                say("import not started");
            // Held, the import waits for the table: the call has returned
            // and the window goes on.
            else if (held && !std::exchange(window.told, true))
                say("waiting");
        });
        QCoreApplication::exec();
        say("main loop ended");
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
