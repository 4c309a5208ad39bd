/*
 * Checks that a lock file has one holder at a time, between two objects in this process and
 * between two processes. The second process is this same test program, started again with a filter
 * that picks only the disabled test. The lock path reaches it through an environment variable, its
 * result comes back on stdout, and closing its stdin ends the hold. Where the child must hold the
 * lock first, the tests wait for outcome() before they try the lock themselves.
 */
#include "platform/instance_lock.h"

#include "platform/appdir.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <string>

namespace corvane {
namespace CORVANE_TU {

const char kChildLockEnv[] = "CORVANE_TEST_LOCK_FILE";

// Run by the tests below in a child process of this test program: takes the
// lock named in the environment, says so on stdout and holds it until its
// standard input ends.
TEST(InstanceLockChild, DISABLED_HoldLock)
{
    const QString file = qEnvironmentVariable(kChildLockEnv);
    ASSERT_FALSE(file.isEmpty());
    InstanceLock lock(file);
    // gtest prints to stdout too, so the line breaks on both sides let the parent match a whole
    // line. Without the flush the text could sit in the pipe's buffer while the parent waits for
    // it.
    std::cout << (lock.tryLock() ? "\nLOCKED\n" : "\nFAILED\n") << std::flush;
    std::string line;
    std::getline(std::cin, line);
}

class LockHolder {
public:
    explicit LockHolder(const QString& file)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildLockEnv), file);
        m_child.setProcessEnvironment(env);
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=InstanceLockChild.DISABLED_HoldLock"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~LockHolder()
    {
        // Still running here are a child whose test left early and a refused child, which waits on
        // its stdin as a holder does.
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished();
        }
    }
    // "LOCKED" or "FAILED" once the child has tried.
    QByteArray outcome()
    {
        // The output is collected over several reads because a pipe may deliver the marker in
        // pieces.
        while (!m_output.contains("\nLOCKED\n") && !m_output.contains("\nFAILED\n")) {
            // The cap holds for each wait, not for the whole loop. The wait also fails when the
            // child ends without a marker, and the text returned then equals neither result.
            if (!m_child.waitForReadyRead(testCapMs(kHangCapMs)))
                return "NO ANSWER: " + m_output;
            m_output += m_child.readAllStandardOutput();
        }
        return m_output.contains("\nLOCKED\n") ? "LOCKED" : "FAILED";
    }
    void release()
    {
        // End of input makes the child's getline return, so its test ends normally.
        m_child.closeWriteChannel();
        m_child.waitForFinished();
    }
    void killHard()
    {
        ::kill(pid_t(m_child.processId()), SIGKILL);
        // Until it is waited for, a killed child stays a zombie that keeps its pid.
        m_child.waitForFinished();
    }
    // QProcess gives 0 once the child has ended, so compare it while the child runs.
    qint64 pid() const { return m_child.processId(); }

private:
    QProcess m_child;
    QByteArray m_output;
};

TEST(InstanceLock, OneHolderInOneProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("corvane.lock");
    InstanceLock first(file);
    InstanceLock second(file);
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.tryLock());  // holding it already
    // The lock belongs to the object, not to the process: a second object is refused and names
    // this very process as the holder.
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());
    EXPECT_TRUE(second.errorString().contains(QString::number(QCoreApplication::applicationPid())))
        << second.errorString().toStdString();
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST(InstanceLock, AnotherRunningProcessKeepsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("corvane.lock");
    LockHolder child(file);
    ASSERT_EQ(child.outcome(), QByteArray("LOCKED"));

    InstanceLock lock(file);
    EXPECT_FALSE(lock.tryLock());
    EXPECT_EQ(lock.holderPid(), child.pid());

    child.release();
    EXPECT_TRUE(lock.tryLock()) << lock.errorString().toStdString();

    // Now the child is the one that is refused.
    LockHolder refused(file);
    EXPECT_EQ(refused.outcome(), QByteArray("FAILED"));
}

TEST(InstanceLock, TheLockOfADeadProcessIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("corvane.lock");
    LockHolder child(file);
    ASSERT_EQ(child.outcome(), QByteArray("LOCKED"));
    child.killHard();  // no chance to remove its lock file
    // The file left behind shows that the lock is taken over, not merely created anew.
    ASSERT_TRUE(QFile::exists(file));

    InstanceLock lock(file);
    EXPECT_TRUE(lock.tryLock()) << lock.errorString().toStdString();
    EXPECT_EQ(lock.holderPid(), QCoreApplication::applicationPid());
}

TEST(InstanceLock, DefaultsToTheDataRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setAppDir(dir.path());
    EXPECT_EQ(InstanceLock::defaultPath(), dir.path() + "/corvane.lock");
    setAppDir(QString());
}

}  // namespace
}  // namespace corvane
