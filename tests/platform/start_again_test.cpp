// The restart's hand-over from the ending copy to the new one: the new
// copy's arguments, their reading, and the wait for the old process.
#include "platform/start_again.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/types.h>

namespace corvane {
namespace CORVANE_TU {

// Ends process `pid` from another thread a moment after it is called, so
// that a wait begun meanwhile sees the end come; the old process lives
// until then, however busy the machine.
std::thread endSoon(qint64 pid)
{
    return std::thread([pid] {
        QThread::msleep(300);
        ::kill(pid_t(pid), SIGTERM);
    });
}

TEST(StartAgain, TheStartCommandIsTheProgramAsCalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("dispatch"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), link));
    const QString fallback = QStringLiteral("/the/running/file");
    const struct {
        QString called;
        QString program;
    } cases[] = {
        {QStringLiteral("./dispatch"), link},
        {link, link},
        {QStringLiteral("sub/../dispatch"), link},
        {QStringLiteral("./missing"), fallback},
        {QStringLiteral("sh"), QStandardPaths::findExecutable(QStringLiteral("sh"))},
        {QStringLiteral("no-such-program-here"), fallback},
        {QString(), fallback},
    };
    for (const auto& c : cases) {
        const StartCommand command =
            startCommandOf({c.called, QStringLiteral("-at"), QStringLiteral("--home"), QStringLiteral("x")}, dir.path(),
                           fallback);
        EXPECT_EQ(command.program.toStdString(), c.program.toStdString()) << c.called.toStdString();
        EXPECT_EQ(command.arguments.join(u' ').toStdString(), "-at --home x");
        EXPECT_EQ(command.workingDirectory, dir.path());
    }
}

TEST(StartAgain, TheWaitEndsWhenTheOldProcessEndsAndNotBefore)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty())
        GTEST_SKIP() << "no sleep";
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(old.waitForStarted());
    const qint64 pid = old.processId();
    EXPECT_FALSE(waitForProcessEnd(pid, 100));
    std::thread ender = endSoon(pid);
    QElapsedTimer t;
    t.start();
    // Ended but not yet collected by its parent (this test): it counts as
    // ended, and the wait returns then, not at its limit.
    const int limitMs = testCapMs(kHangCapMs);
    EXPECT_TRUE(waitForProcessEnd(pid, limitMs));
    EXPECT_LT(t.elapsed(), limitMs / 2);
    ender.join();
    old.waitForFinished();
    EXPECT_TRUE(waitForProcessEnd(pid, 0));
}

// The new copy takes the old one's id out of its environment and waits for
// it; an old copy that outlasts the wait is named so the entry can say so.
TEST(StartAgain, TheNewCopyWaitsForTheCopyNamedInItsEnvironment)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty())
        GTEST_SKIP() << "no sleep";
    qunsetenv(kAfterVariable);
    EXPECT_EQ(takeOverFromPreviousCopy(10000), 0);  // not started again: no wait

    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(old.waitForStarted());
    const qint64 pid = old.processId();
    qputenv(kAfterVariable, QByteArray::number(pid));
    EXPECT_EQ(takeOverFromPreviousCopy(100), pid);
    EXPECT_FALSE(qEnvironmentVariableIsSet(kAfterVariable));

    qputenv(kAfterVariable, QByteArray::number(pid));
    std::thread ender = endSoon(pid);
    QElapsedTimer t;
    t.start();
    const int limitMs = testCapMs(kHangCapMs);
    EXPECT_EQ(takeOverFromPreviousCopy(limitMs), 0);
    EXPECT_LT(t.elapsed(), limitMs / 2) << "the wait ran to its limit";
    EXPECT_TRUE(waitForProcessEnd(pid, 0));  // it had ended when the wait gave way
    EXPECT_FALSE(qEnvironmentVariableIsSet(kAfterVariable));
    ender.join();
    old.waitForFinished();
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// A program started through a link of another name, from a folder of its
// own and with arguments of its own, starts again under that name, from that
// folder, with exactly those arguments; the new copy knows which process to
// wait for, and that knowledge goes no further.
TEST(StartAgain, TheNewCopyIsStartedAsTheFirstWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("dispatch"));
    ASSERT_TRUE(QFile::link(QStringLiteral(CORVANE_RESTART_PROBE), link));
    const QString record = dir.filePath(QStringLiteral("record.txt"));
    const QStringList args = {QStringLiteral("-at"), QStringLiteral("--home"), QStringLiteral("rel root"),
                              QString::fromUtf8("-uДиспетчер"), QStringLiteral("-p")};
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_TEST_RESTART_GENERATION"), QStringLiteral("1"));
    env.insert(QStringLiteral("CORVANE_TEST_RESTART_RECORD"), record);
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.start(QStringLiteral("./dispatch"), args);
    ASSERT_TRUE(first.waitForStarted(testCapMs(kHangCapMs)));
    const qint64 firstPid = first.processId();
    ASSERT_TRUE(first.waitForFinished(testCapMs(kHangCapMs)));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();

    QElapsedTimer t;
    t.start();
    while (!QFile::exists(record) && t.elapsed() < testCapMs(kHangCapMs))
        QThread::msleep(50);
    const QStringList lines = readText(record).split(u'\n');
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0].toStdString(), (QStringList{link} + args).join(u'|').toStdString());
    EXPECT_EQ(lines[1].toStdString(), "dispatch");
    EXPECT_EQ(QDir(lines[2]).canonicalPath().toStdString(), QDir(dir.path()).canonicalPath().toStdString());
    EXPECT_EQ(lines[3].toLongLong(), firstPid);
    EXPECT_EQ(lines[4].toStdString(), "unset");
}

}  // namespace
}  // namespace corvane
