// The whole program as its entry wires it, downloading in data-source mode 0
// ("Скачать sat-данные", the dialog answered OK) from a remote MariaDB on
// loopback that hangs (SIGSTOP) in the middle of the download, the
// program's own database on another; then
// SIGTERM, or the close button and "Да": the process ends within a few
// seconds although the remote still hangs. The program runs in a child
// process of this test program (the same binary with a filter), which the
// parent watches and signals.
#include "app/download_wiring.h"
#include "intake/download_worker.h"
#include "platform/termination_signals.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/networked_server.h"
#include "tests/support/remote_databases.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace corvane {
namespace CORVANE_TU {

constexpr const char* kByVar = "CORVANE_TEST_HUNG_REMOTE_BY";
constexpr const char* kHomeVar = "CORVANE_TEST_HUNG_REMOTE_HOME";
constexpr const char* kRemoteVar = "CORVANE_TEST_HUNG_REMOTE";  // "<port>/<database>"
// Packets in the remote message table: a download of many seconds.
constexpr int kPackets = 100000;
// The longest the child may take from the request to its end: the
// program's end has 10 s whatever a server does (platform/worker_call.h).
constexpr int kEndWithinMs = 10000;

void say(const char* line)
{
    std::printf("@%s\n", line);
    std::fflush(stdout);
}

QStringList said(const QString& output)
{
    QStringList out;
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(u'@'))
            out << line.mid(1).trimmed();
    return out;
}

// The program's own database on the suite's networked server, the remote
// database on a second one.
class HungRemoteProgram : public test::NetworkedProgramSuite {
protected:
    HungRemoteProgram() : NetworkedProgramSuite("hungremote") {}
    void TearDown() override
    {
        remoteServer.thaw();
        NetworkedProgramSuite::TearDown();
    }
    test::NetworkedServer remoteServer;
};

TEST_F(HungRemoteProgram, EndingDuringAHungDownloadEndsTheProcess)
{
    if (qEnvironmentVariableIsSet(kByVar))
        GTEST_SKIP() << "the child's run";
    QString error;
    ASSERT_TRUE(remoteServer.start(&error)) << error.toStdString();
    test::ExtraDatabase remote(QStringLiteral("svc"), &remoteServer);
    ASSERT_TRUE(remote.ok()) << remote.error().toStdString();
    ASSERT_TRUE(test::createServiceTables(remote)) << remote.error().toStdString();
    ASSERT_TRUE(test::addServiceUser(remote, 12, QStringLiteral("disp"), QStringLiteral("secret")));
    test::ServiceObjectRow o;
    o.owner = 12;
    o.oid = 7;
    o.name = QStringLiteral("Грузовик");
    ASSERT_TRUE(test::addServiceObject(remote, o));
    test::TrackerPacketFields f;
    f.device = 7;
    const QByteArray packet = test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1, 1)});
    ASSERT_TRUE(test::addServicePacket(remote, 12, 1, 7, 0, packet));
    ASSERT_TRUE(remote.exec(QStringLiteral("INSERT INTO user12 (id, oid, time, data) SELECT seq, oid, time, data "
                                           "FROM user12, seq_2_to_%1")
                                .arg(kPackets)))
        << remote.error().toStdString();
    {
        // The program's database, made by a first start.
        test::WiredRun first(nullptr);
        ASSERT_TRUE(first.started());
    }
    qputenv(kHomeVar, home.path().toUtf8());
    qputenv(kRemoteVar, QStringLiteral("%1/%2").arg(remoteServer.port()).arg(remote.name()).toUtf8());
    for (const QString& by : {QStringLiteral("sigterm"), QStringLiteral("close")}) {
        SCOPED_TRACE(by.toStdString());
        ASSERT_TRUE(remoteServer.thaw());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kByVar), by);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HungRemoteProgramChild.Child")});
        ASSERT_TRUE(child.waitForStarted(testCapMs(10000)));
        QString output;
        QElapsedTimer total;
        total.start();
        bool froze = false;
        bool waited = false;
        while (!waited && child.state() == QProcess::Running && total.elapsed() < testCapMs(180000)) {
            child.waitForReadyRead(100);
            output += QString::fromUtf8(child.readAll());
            // The download has stored its first page: the remote hangs now.
            if (!froze && said(output).contains(QStringLiteral("downloading"))) {
                froze = remoteServer.freeze();
                child.write("go\n");
            }
            waited = said(output).contains(QStringLiteral("waiting"));
        }
        ASSERT_TRUE(froze) << output.toStdString();
        ASSERT_TRUE(waited) << output.toStdString();
        QElapsedTimer t;
        t.start();
        if (by == QLatin1String("sigterm"))
            ::kill(pid_t(child.processId()), SIGTERM);
        // A close request comes from the child itself, 0.8 s after "waiting".
        const bool ended = child.waitForFinished(kEndWithinMs + (by == QLatin1String("close") ? 800 : 0));
        const qint64 took = t.elapsed();
        if (!ended) {
            child.kill();
            child.waitForFinished(testCapMs(10000));
        }
        output += QString::fromUtf8(child.readAll());
        std::printf("%s: the process ended %lld ms after the request\n", qPrintable(by), static_cast<long long>(took));
        EXPECT_TRUE(ended) << "still running " << took << " ms after the request\n" << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        QStringList lines = said(output);
        lines.removeAll(QStringLiteral("close"));
        EXPECT_EQ(lines, (QStringList{"downloading", "waiting", "shutdown", "main loop ended"})) << output.toStdString();
    }
    remoteServer.thaw();
}

// The whole program in the parent's data root, downloading from the
// parent's remote server; it says "downloading" once the first page is
// stored, waits for the parent's "go" (the remote hangs by then), says
// "waiting" and, for a close, closes its main window 0.8 s later (the
// question answered "Да").
TEST(HungRemoteProgramChild, Child)
{
    if (!qEnvironmentVariableIsSet(kByVar))
        GTEST_SKIP() << "run by HungRemoteProgram";
    const QString before = appDir();
    setAppDir(qEnvironmentVariable(kHomeVar));
    {
        test::WiredRun run(nullptr, [](test::WiredRun& r) {
            r.process.onEnd = [] {
                say("shutdown");
                QCoreApplication::exit(0);
            };
        });
        ASSERT_TRUE(run.started());
        TerminationSignals terminate;
        ASSERT_TRUE(terminate.isInstalled());
        Program& program = run.wired->program();
        QObject::connect(&terminate, &TerminationSignals::received, &terminate,
                         [&program](int) { program.shutdown().terminationRequested(); });
        run.app.balloon.setTestHook([](BalloonMessage& m) {
            return m.buttons == BalloonButtons::Ok ? int(MessageBalloon::Ok) : int(MessageBalloon::Yes);
        });
        const QString remote = qEnvironmentVariable(kRemoteVar);
        Settings& s = run.app.settings;
        s.dataSource = quint8(DataSource::RemoteMySql);
        s.remoteDbHost = QStringLiteral("127.0.0.1");
        s.remoteDbPort = remote.section(u'/', 0, 0);
        s.remoteDbName = remote.section(u'/', 1);
        const test::NetworkedServer names;  // its user and password
        s.remoteDbUser = names.user();
        s.remoteDbPassword = names.password();
        s.serviceLogin = QStringLiteral("disp");
        s.servicePassword = QStringLiteral("secret");
        s.lastMessageId = 0;
        s.pingBeforeConnect = false;

        DownloadWiring* download = run.wired->download();
        ASSERT_NE(download, nullptr);
        bool told = false;
        QObject::connect(&download->driver().worker(), &DownloadWorker::progress, run.form1,
                         [&](int position, int) {
                             if (position == 0 || std::exchange(told, true))
                                 return;
                             say("downloading");
                             QFile in;
                             if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().isEmpty())
                                 return;
                             say("waiting");
                             if (qEnvironmentVariable(kByVar) == QLatin1String("close")) {
                                 QTimer::singleShot(800, run.form1, [&run] {
                                     say("close");
                                     run.form1->close();
                                 });
                             }
                         });
        // "Скачать sat-данные", the selection dialog answered OK.
        TfmSelect* dialog = run.app.forms.fmSelect.data();
        ASSERT_NE(dialog, nullptr);
        auto* answer = new QTimer(dialog);
        QObject::connect(answer, &QTimer::timeout, dialog, [dialog, answer] {
            if (!dialog->isVisible())
                return;
            answer->stop();
            dialog->findChild<QPushButton*>(QStringLiteral("btOk"))->click();
        });
        answer->start(20);
        QTimer::singleShot(0, run.form1, [&run] {
            QToolButton* button = test::ui(run.form1).btDownRemote;
            button->setEnabled(true);
            button->click();
        });
        QCoreApplication::exec();
        say("main loop ended");
    }
    setAppDir(before);
}

}  // namespace
}  // namespace corvane
