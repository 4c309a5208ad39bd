#include "platform/process_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {
namespace CORVANE_TU {

// A copy of /bin/sleep under another name, running.
class NamedSleeper {
public:
    NamedSleeper(const QTemporaryDir& dir, const QString& name, const QString& argv0 = QString())
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (argv0.isEmpty())
            m_process.start(path, {QStringLiteral("30")});
        else  // bash's exec -a sets argv[0] apart from the program file
            m_process.start(QStringLiteral("bash"),
                            {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$1\" 30"), argv0, path});
        EXPECT_TRUE(m_process.waitForStarted());
        // Wait until the exec has happened and /proc shows the new program.
        for (int i = 0; i < 200; ++i) {
            ProcessInfo info;
            if (ProcessList::read(pid(), &info) && info.arguments.value(1) == QLatin1String("30"))
                break;
            QThread::msleep(10);
        }
    }
    ~NamedSleeper()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

TEST(ProcessList, FindsThisProgram)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const ProcessList list;
    EXPECT_TRUE(list.isRunning(name));
    EXPECT_TRUE(list.pidsByName(name).contains(self));
    EXPECT_FALSE(list.isRunning(QStringLiteral("no-such-program-here")));
    EXPECT_FALSE(list.isRunning(QString()));
}

TEST(ProcessList, KnowsTheUserOfEachProcess)
{
    const ProcessList list;
    const qint64 self = QCoreApplication::applicationPid();
    int seen = 0;
    for (const ProcessInfo& p : list.processes()) {
        if (p.pid == self) {
            ++seen;
            EXPECT_EQ(p.uid, qint64(::getuid()));
        }
        if (p.pid == 1) {
            ++seen;
            EXPECT_EQ(p.uid, 0);  // init runs as root
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST(ProcessList, SeesAChildWithItsArgumentsAndLosesItWhenItEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NamedSleeper child(dir, QStringLiteral("cv-sleeper"));
    ProcessList list;
    ASSERT_EQ(list.pidsByName(QStringLiteral("cv-sleeper")), QList<qint64>{child.pid()});
    ProcessInfo info;
    ASSERT_TRUE(ProcessList::read(child.pid(), &info));
    EXPECT_EQ(info.comm, QStringLiteral("cv-sleeper"));
    EXPECT_EQ(info.programName, QStringLiteral("cv-sleeper"));
    EXPECT_EQ(info.arguments, (QStringList{dir.filePath(QStringLiteral("cv-sleeper")), QStringLiteral("30")}));

    child.process().kill();
    child.process().waitForFinished();
    list.refresh();
    EXPECT_FALSE(list.isRunning(QStringLiteral("cv-sleeper")));
    EXPECT_FALSE(ProcessList::isAlive(child.pid()));
}

TEST(ProcessList, MatchesByArgv0AndByTheCutKernelName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The kernel keeps 15 characters of the program name; argv[0] says "other".
    NamedSleeper child(dir, QStringLiteral("corvane-long-program-name"), QStringLiteral("cv-other"));
    const ProcessList list;
    EXPECT_TRUE(list.pidsByName(QStringLiteral("corvane-long-program-name")).contains(child.pid()));
    EXPECT_TRUE(list.pidsByName(QStringLiteral("corvane-long-pr")).contains(child.pid()));
    EXPECT_TRUE(list.pidsByName(QStringLiteral("cv-other")).contains(child.pid()));
    EXPECT_FALSE(list.pidsByName(QStringLiteral("corvane-long")).contains(child.pid()));
}

TEST(ProcessList, ReadsANameWithSpacesAndParentheses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NamedSleeper child(dir, QStringLiteral("cv) S (x"));
    EXPECT_TRUE(ProcessList::isAlive(child.pid()));
    EXPECT_TRUE(ProcessList().pidsByName(QStringLiteral("cv) S (x")).contains(child.pid()));
}

// The look for a few programs by kernel name finds what a whole snapshot
// finds under that name, with its command line, and nothing else.
TEST(ProcessList, TheLookByKernelNameFindsWhatTheSnapshotFinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NamedSleeper longName(dir, QStringLiteral("corvane-long-program-name"), QStringLiteral("cv-other"));
    NamedSleeper odd(dir, QStringLiteral("cv) S (x"));
    NamedSleeper unwanted(dir, QStringLiteral("cv-unwanted"));
    const auto pidsOf = [](const QList<ProcessInfo>& found) {
        QList<qint64> pids;
        for (const ProcessInfo& p : found)
            pids.append(p.pid);
        return pids;
    };
    const QList<ProcessInfo> found =
        ProcessList::withKernelName({QStringLiteral("corvane-long-program-name"), QStringLiteral("cv) S (x")});
    const QList<qint64> pids = pidsOf(found);
    EXPECT_TRUE(pids.contains(longName.pid()));
    EXPECT_TRUE(pids.contains(odd.pid()));
    EXPECT_FALSE(pids.contains(unwanted.pid()));
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
    for (const ProcessInfo& p : found) {
        if (p.pid == longName.pid()) {
            EXPECT_EQ(p.arguments.value(0), QStringLiteral("cv-other"));
        }
    }
    // argv[0] alone is not the kernel name; a cut name is not a shorter one.
    EXPECT_FALSE(pidsOf(ProcessList::withKernelName({QStringLiteral("cv-other")})).contains(longName.pid()));
    EXPECT_FALSE(pidsOf(ProcessList::withKernelName({QStringLiteral("corvane-long")})).contains(longName.pid()));
    EXPECT_TRUE(pidsOf(ProcessList::withKernelName({QStringLiteral("corvane-long-pr")})).contains(longName.pid()));
}

// The look by the beginning of the kernel name, in any letter case: a
// program's own name and its ending mark are found, read whole; a name
// that only holds it further on, or an argv[0] alone, is not.
TEST(ProcessList, TheLookByTheBeginningOfTheKernelNameIgnoresLetterCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NamedSleeper upper(dir, QStringLiteral("CVPREFIX"));
    NamedSleeper ending(dir, QStringLiteral("cvprefix-ending"), QStringLiteral("cvprefix"));
    NamedSleeper inside(dir, QStringLiteral("a-cvprefix"));
    NamedSleeper claimed(dir, QStringLiteral("cv-other2"), QStringLiteral("cvprefix"));
    QHash<qint64, ProcessInfo> found;
    for (const ProcessInfo& p : ProcessList::withKernelNameStarting(QStringLiteral("cvPrefix")))
        found.insert(p.pid, p);
    EXPECT_TRUE(found.contains(upper.pid()));
    EXPECT_TRUE(found.contains(ending.pid()));
    EXPECT_EQ(found.value(ending.pid()).arguments.value(0), QStringLiteral("cvprefix"));
    EXPECT_FALSE(found.contains(inside.pid()));
    EXPECT_FALSE(found.contains(claimed.pid()));
}

// A process marks itself as ending: other processes read the mark in its
// kernel name, its command line stays, and its parent is known.
TEST(ProcessList, AProcessMarkedEndingShowsTheMarkAndKeepsItsCommandLine)
{
    ProcessInfo self;
    ASSERT_TRUE(ProcessList::read(::getpid(), &self));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ProcessList::markThisProcessEnding();
        ProcessList::markThisProcessEnding();  // a second mark changes nothing
        for (;;)
            ::pause();
    }
    ProcessInfo child;
    for (int i = 0; i < 200 && !(ProcessList::read(pid, &child) && ProcessList::markedEnding(child)); ++i)
        QThread::msleep(10);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(ProcessList::markedEnding(child)) << child.comm.toStdString();
    const QString expected = self.comm.left(8) + QLatin1String(ProcessList::kEndingSuffix);
    EXPECT_EQ(child.comm, expected);
    EXPECT_LE(child.comm.size(), 15);
    EXPECT_EQ(child.programName, self.programName);
    EXPECT_EQ(child.arguments, self.arguments);
    EXPECT_EQ(child.ppid, qint64(::getpid()));
    EXPECT_FALSE(ProcessList::markedEnding(self));
}

TEST(ProcessList, AZombieIsNotRunning)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(0);
    // Not reaped yet: the child stays as a zombie until waitpid.
    bool zombie = false;
    for (int i = 0; i < 200 && !zombie; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        zombie = stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        if (!zombie)
            QThread::msleep(10);
    }
    EXPECT_TRUE(zombie);
    EXPECT_FALSE(ProcessList::isAlive(pid));
    bool listed = false;
    for (const ProcessInfo& p : ProcessList().processes())
        listed = listed || p.pid == pid;
    EXPECT_FALSE(listed);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace corvane
