// The whole update against a stand-in main program: the window downloads
// the archive from the fake server, the program is asked to quit, the files
// are swapped and a new program is started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hand_over.h"
#include "platform/process_list.h"
#include "platform/quit_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"
#include "tests/updater/zip_fixture.h"
#include "updater/installer.h"
#include "updater/program_stop.h"
#include "updater/windows/tform1.h"

using namespace corvane;
using namespace corvane::updater;
using corvane::test::FakeHttpServer;
using corvane::test::writeZip;

namespace CORVANE_TU {

// Tests `done` again after each round of events. The window's timers and signals are delivered
// only while this loop runs, so a plain sleep would never see it finish.
template <typename F>
bool waitFor(F done, int ms = kHangCapMs)
{
    QDeadlineTimer deadline(testCapMs(ms));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QByteArray readAll(const QString& path)
{
    // A missing file reads as empty, so comparing it with an expected text fails instead of
    // needing a check of its own.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 handOverPid(const QString& root)
{
    // 0 stands for no readable hand-over file. Callers that wait for a new program therefore test
    // for p > 0 as well as for a changed pid.
    HandOver h;
    return HandOver::read(HandOver::filePath(root), &h) ? h.pid : 0;
}

// D and E, with the stand-in program installed as E/corvane and running.
struct Installed {
    QTemporaryDir d;
    QTemporaryDir e;
    QString root;
    QString program;
    // Stays 0 until start() succeeds in launching, which keeps the destructor from signalling
    // anything for a program that never ran.
    qint64 pid = 0;

    Installed()
    {
        // The root ends in a slash because file names are appended to it directly.
        root = d.path() + QLatin1Char('/');
        program = e.filePath(QStringLiteral("corvane"));
        QFile::copy(QStringLiteral(CORVANE_DUMMY_PROGRAM), program);
        // Adds the owner's execute bit to whatever the copy has, as the program could not be
        // started without it.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        QFile data(e.filePath(QStringLiteral("data.txt")));
        if (data.open(QIODevice::WriteOnly))
            data.write("old data");
    }
    bool start()
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments({QStringLiteral("--home"), root});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        if (!p.startDetached(&pid))
            return false;
        // A launched process is not enough: stopping it goes through the hand-over file, so
        // start() waits until that file names this very pid.
        return waitFor([this] { return handOverPid(root) == pid; });
    }
    ~Installed()
    {
        // End whatever stand-in still runs in this data root.
        QFile::remove(root + QStringLiteral("ignore-quit"));
        // The pid is read from the hand-over file and not taken from `pid`, since an update may
        // have replaced the program by a new process. It is asked to quit first and killed only if
        // it is still alive after the wait.
        const qint64 now = handOverPid(root);
        if (now > 0 && ProcessList::isAlive(now)) {
            QuitServer::sendQuit(HandOver::quitSocketName(root), 2000);
            if (!waitFor([now] { return !ProcessList::isAlive(now); }, 5000))
                ::kill(pid_t(now), SIGKILL);
        }
        // Covers a first program that the hand-over file does not name. The pid may have passed to
        // some other process by now, so it is killed only if it runs this installation's
        // executable.
        if (pid > 0 && ProcessList::isAlive(pid) && ProgramStop::runsExecutable(pid, program))
            ::kill(pid_t(pid), SIGKILL);
    }
};

TEST(UpdaterInstall, EndsTheProgramCleanlyReplacesItsFilesAndStartsTheNewOne)
{
    Installed inst;
    ASSERT_TRUE(inst.start());
    const qint64 oldPid = inst.pid;

    // The new version: the same stand-in (it must run), new data, history.
    QTemporaryDir build;
    const QString zip = build.filePath(QStringLiteral("exe.zip"));
    ASSERT_TRUE(writeZip(zip, {{QStringLiteral("corvane"), readAll(QStringLiteral(CORVANE_DUMMY_PROGRAM)), 0755},
                               {QStringLiteral("data.txt"), "new data", 0644},
                               {QStringLiteral("history.txt"), "what is new", 0644}}));
    FakeHttpServer server;
    server.serveRanged("/sf/exe.zip", readAll(zip), "\"1\"");
    qputenv("CORVANE_UPDATE_BASE_URL", server.url("").toString().toUtf8());

    // The updater's own file is gone at the end of a successful run, as the last check shows. A
    // copy is handed in so that the built program itself stays.
    const QString ownCopy = inst.root + QStringLiteral("updater");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_UPDATER_PROGRAM), ownCopy));
    TForm1 form(inst.root, QString());
    form.setOwnFile(ownCopy);
    // The first value is the wait for a quit on request. It is generous so that a slow machine
    // does not turn the quit into a signal, which the marker check below would report.
    form.setStopTimeouts({10000, 5000, 5000});
    QList<BalloonMessage> balloons;
    form.Assistant().setTestHook([&](const BalloonMessage& m) {
        balloons << m;
        return int(MessageBalloon::Ok);
    });
    // -1 means not finished, 0 failed and 1 succeeded. Waiting for >= 0 lets a failed installation
    // end the wait at once, and its log is then printed.
    int finished = -1;
    QObject::connect(&form, &TForm1::installFinished, [&](bool ok) { finished = ok ? 1 : 0; });
    form.show();
    ASSERT_TRUE(waitFor([&] { return finished >= 0; }));
    // Unset ahead of the checks, so that a failed ASSERT further down does not leave the address
    // behind for later tests.
    qunsetenv("CORVANE_UPDATE_BASE_URL");
    const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("DisplayMemo"))->toPlainText();
    ASSERT_EQ(finished, 1) << log.toStdString();

    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.at(0).title, QStringLiteral("ВНИМАНИЕ!"));
    EXPECT_EQ(balloons.at(0).text,
              QStringLiteral("Файл обновления готов для распаковки и замены. Для продолжения нажмите \"ОК\""));
    EXPECT_TRUE(log.contains(QStringLiteral("Загрузка файла успешно завершена")));
    // Ended through its own quit, not by a signal.
    EXPECT_EQ(readAll(inst.root + QStringLiteral("quit.marker")), "quit " + QByteArray::number(oldPid) + '\n');
    EXPECT_FALSE(ProcessList::isAlive(oldPid));
    EXPECT_EQ(readAll(inst.e.filePath(QStringLiteral("data.txt"))), "new data");
    EXPECT_TRUE(QFileInfo(inst.program).isExecutable());
    // history.txt belongs in the data root even though it lies next to the program in the archive.
    // The next check makes sure that no second copy went into the program folder.
    EXPECT_EQ(readAll(inst.root + QStringLiteral("history.txt")), "what is new");
    EXPECT_FALSE(QFileInfo::exists(inst.e.filePath(QStringLiteral("history.txt"))));
    // A new program runs and has written its hand-over file.
    ASSERT_TRUE(waitFor([&] { const qint64 p = handOverPid(inst.root); return p > 0 && p != oldPid; }));
    // A new pid alone would not prove much; the process must also run the installed file.
    EXPECT_TRUE(ProgramStop::runsExecutable(handOverPid(inst.root), inst.program));
    const UpdateLayout layout = form.layout();
    // After success nothing of the update may remain: neither the download and its state, nor
    // staging, backups and journal, nor the updater's copy.
    EXPECT_FALSE(QFileInfo::exists(layout.archive()));
    EXPECT_FALSE(QFileInfo::exists(layout.stateFile()));
    EXPECT_FALSE(QFileInfo::exists(layout.stagingDir()));
    EXPECT_FALSE(QFileInfo::exists(layout.backupDir()));
    EXPECT_FALSE(QFileInfo::exists(layout.journal()));
    EXPECT_FALSE(QFileInfo::exists(ownCopy));
}

TEST(ProgramStop, AProgramThatIgnoresQuitIsEndedBySigtermAfterTheTimeout)
{
    Installed inst;
    // Created before the program starts, so it is in place when the first request to quit arrives.
    QFile ignore(inst.root + QStringLiteral("ignore-quit"));
    ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
    ignore.close();
    ASSERT_TRUE(inst.start());
    // 400 ms for the ignored quit keeps the test short, while the 5000 ms after it give SIGTERM
    // time to work.
    ProgramStop stop(inst.root, inst.program, {400, 5000, 2000});
    QString error;
    ASSERT_TRUE(stop.stop(&error)) << error.toStdString();
    EXPECT_EQ(stop.howEnded(), QStringLiteral("term"));
    // The program's own marker confirms what howEnded() says: it caught the SIGTERM and could
    // still write, which a SIGKILL would not have allowed.
    EXPECT_EQ(readAll(inst.root + QStringLiteral("quit.marker")), "term " + QByteArray::number(inst.pid) + '\n');
    EXPECT_FALSE(ProcessList::isAlive(inst.pid));
}

TEST(ProgramStop, APidThatRunsAnotherProgramIsNeverSignalled)
{
    QTemporaryDir d;
    const QString root = d.path() + QLatin1Char('/');
    QProcess other;
    // Thirty seconds is far longer than the three timeouts of 200 ms together, so the process does
    // not end by itself before the checks.
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    // A hand-over file left behind whose pid now belongs to another program.
    HandOver h{other.processId(), d.filePath(QStringLiteral("corvane")), root};
    ASSERT_TRUE(h.write(HandOver::filePath(root)));
    ProgramStop stop(root, d.filePath(QStringLiteral("corvane")), {200, 200, 200});
    QString error;
    // A stop that cannot be sure of its target fails and names the pid, instead of counting the
    // program as ended.
    EXPECT_FALSE(stop.stop(&error));
    EXPECT_TRUE(error.contains(QString::number(other.processId()))) << error.toStdString();
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST(ProgramStop, NoProgramRunningIsNothingToStop)
{
    QTemporaryDir d;
    ProgramStop stop(d.path() + QLatin1Char('/'), d.filePath(QStringLiteral("corvane")), {200, 200, 200});
    QString error;
    // With no hand-over file in the empty root the stop succeeds, so an update can go on when the
    // program was closed beforehand.
    EXPECT_TRUE(stop.stop(&error));
    EXPECT_EQ(stop.howEnded(), QStringLiteral("none"));
}

// The program has quit (taking its hand-over file with it) and the updater
// is killed with SIGKILL in the middle of the swap: a forked child installs
// with a pause after every rename and is killed once the data file is new
// but history.txt is not yet.
void killMidSwap(Installed& inst, const QByteArray& program)
{
    // An ASSERT in here leaves only this function, so callers have to test HasFatalFailure()
    // before they go on.
    UpdateLayout layout;
    layout.dataRoot = inst.root;
    // This runs before the stop below, while the hand-over file is still there.
    layout.installDir = Installer::installDirOf(inst.root);  // as the window takes it at its start
    ASSERT_EQ(layout.installDir, inst.e.path());
    QDir().mkpath(layout.updateDir());
    ASSERT_TRUE(writeZip(layout.archive(), {{QStringLiteral("corvane"), program, 0755},
                                            {QStringLiteral("data.txt"), "new data", 0644},
                                            {QStringLiteral("history.txt"), "what is new", 0644}}));
    ProgramStop stop(inst.root, inst.program, {10000, 5000, 5000});
    QString error;
    ASSERT_TRUE(stop.stop(&error)) << error.toStdString();
    ASSERT_FALSE(QFileInfo::exists(HandOver::filePath(inst.root)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Returning would run the destructors of its copies of the
    // temporary folders, deleting the parent's files, and would carry on with the tests in a
    // second process.
    if (child == 0) {
        Installer installer(layout, {2000, 2000, 2000});
        // A pause of 400 ms after each rename against a poll every 10 ms gives the parent ample
        // time to strike between two renames.
        installer.setPauseAfterRenameMs(400);
        QString why;
        installer.run(&why);
        ::_exit(0);
    }
    const QDeadlineTimer cap(testCapMs(kHangCapMs));
    // While data.txt is moved away to the backup it reads as empty, which is not the new text
    // either, so the loop passes over that gap.
    while (readAll(inst.e.filePath(QStringLiteral("data.txt"))) != "new data" && !cap.hasExpired())
        ::usleep(10000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the child died by the signal. Had it finished first, there would be no half-done
    // swap to recover from.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(readAll(inst.e.filePath(QStringLiteral("data.txt"))), "new data");
    ASSERT_NE(readAll(inst.root + QStringLiteral("history.txt")), "what is new");
}

// The updater started again; true when it said it finished, with its log.
bool runAgain(Installed& inst, QString* log, QList<BalloonMessage>* balloons)
{
    TForm1 form(inst.root, QString());
    form.setStopTimeouts({10000, 5000, 5000});
    form.Assistant().setTestHook([&](const BalloonMessage& m) {
        *balloons << m;
        return int(MessageBalloon::Ok);
    });
    int finished = -1;
    QObject::connect(&form, &TForm1::installFinished, [&](bool ok) { finished = ok ? 1 : 0; });
    form.show();
    // The result is not needed: after a timeout `finished` is still -1, and the function returns
    // false just as for a failed installation.
    waitFor([&] { return finished >= 0; });
    *log = form.findChild<QPlainTextEdit*>(QStringLiteral("DisplayMemo"))->toPlainText();
    return finished == 1;
}

TEST(UpdaterInstall, KilledInTheMiddleOfTheSwapTheNextRunInstallsAndStartsTheNewVersion)
{
    Installed inst;
    ASSERT_TRUE(inst.start());
    const qint64 oldPid = inst.pid;
    // Old and new program have the same bytes in this test, so data.txt and history.txt are what
    // tell the versions apart.
    const QByteArray program = readAll(QStringLiteral(CORVANE_DUMMY_PROGRAM));
    killMidSwap(inst, program);
    if (HasFatalFailure())
        return;
    // Nothing to download any more: a download would find no file.
    FakeHttpServer server;
    server.serveStatus("/sf/exe.zip", 404);
    qputenv("CORVANE_UPDATE_BASE_URL", server.url("").toString().toUtf8());
    QString log;
    QList<BalloonMessage> balloons;
    // Kept in a variable so that the environment is restored before the ASSERT can leave the test.
    const bool finished = runAgain(inst, &log, &balloons);
    qunsetenv("CORVANE_UPDATE_BASE_URL");
    ASSERT_TRUE(finished) << log.toStdString();
    EXPECT_EQ(readAll(inst.e.filePath(QStringLiteral("data.txt"))), "new data");
    EXPECT_EQ(readAll(inst.root + QStringLiteral("history.txt")), "what is new");
    EXPECT_EQ(readAll(inst.program), program);
    ASSERT_TRUE(waitFor([&] { const qint64 p = handOverPid(inst.root); return p > 0 && p != oldPid; }))
        << log.toStdString();
    EXPECT_TRUE(ProgramStop::runsExecutable(handOverPid(inst.root), inst.program));
    UpdateLayout layout;
    layout.dataRoot = inst.root;
    EXPECT_FALSE(QFileInfo::exists(layout.archive()));
    EXPECT_FALSE(QFileInfo::exists(layout.stagingDir()));
    EXPECT_FALSE(QFileInfo::exists(layout.backupDir()));
    EXPECT_FALSE(QFileInfo::exists(layout.journal()));
    // Catches leftovers of any other name that the separate checks above would miss.
    EXPECT_TRUE(QDir(layout.updateDir()).isEmpty()) << QDir(layout.updateDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' ').toStdString();
}

// When the update cannot be finished (its archive is gone), the old
// program is put back, started again, and the updater says why.
TEST(UpdaterInstall, KilledInTheMiddleOfTheSwapWithoutItsArchiveTheOldProgramRunsAgain)
{
    Installed inst;
    ASSERT_TRUE(inst.start());
    const qint64 oldPid = inst.pid;
    // The new version differs from the old program: a copy with a byte more.
    killMidSwap(inst, readAll(QStringLiteral(CORVANE_DUMMY_PROGRAM)) + '\0');
    if (HasFatalFailure())
        return;
    UpdateLayout layout;
    layout.dataRoot = inst.root;
    // With the archive gone and the server answering 404 there is no source for the new version,
    // which leaves the rollback as the only way to a whole installation.
    ASSERT_TRUE(QFile::remove(layout.archive()));
    FakeHttpServer server;
    server.serveStatus("/sf/exe.zip", 404);
    qputenv("CORVANE_UPDATE_BASE_URL", server.url("").toString().toUtf8());
    QString log;
    QList<BalloonMessage> balloons;
    EXPECT_FALSE(runAgain(inst, &log, &balloons));
    qunsetenv("CORVANE_UPDATE_BASE_URL");
    EXPECT_EQ(readAll(inst.e.filePath(QStringLiteral("data.txt"))), "old data");
    // The extra byte in the new version makes this comparison tell: equal bytes mean that the old
    // program came back from the backup.
    EXPECT_EQ(readAll(inst.program), readAll(QStringLiteral(CORVANE_DUMMY_PROGRAM)));
    ASSERT_TRUE(waitFor([&] { const qint64 p = handOverPid(inst.root); return p > 0 && p != oldPid; }))
        << log.toStdString();
    EXPECT_TRUE(ProgramStop::runsExecutable(handOverPid(inst.root), inst.program));
    EXPECT_TRUE(log.contains(QStringLiteral("прежняя версия программы запущена"))) << log.toStdString();
    ASSERT_FALSE(balloons.isEmpty());
    // The last message is tested, since others may have been shown before the failure was known.
    EXPECT_EQ(balloons.last().title, QString::fromUtf8(kTitleError));
    // Without a journal the next start finds no swap to recover.
    EXPECT_FALSE(QFileInfo::exists(layout.journal()));
}

}  // namespace
