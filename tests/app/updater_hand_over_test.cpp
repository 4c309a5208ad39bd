// The running program's side of the update: the hand-over file and the quit
// socket while it holds the data root, and the refusal to start on files
// an interrupted update left half replaced.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include "app/updater_hand_over.h"
#include "platform/hand_over.h"
#include "platform/quit_server.h"
#include "tests/support/test_caps.h"

using namespace corvane;

// Checks both sides of an update on a data root. While an UpdaterHandOver lives, a file in the
// root names the process, its executable and the root, and a quit request on the root's socket
// reaches the callback; both are gone once the object is destroyed. A swap journal left in the
// root instead yields a message naming it, and the real main program, started as a child process,
// exits with code 1.
TEST(UpdaterHandOver, WritesTheFileServesQuitAndRemovesTheFileAtTheEnd)
{
    QTemporaryDir d;
    const QString root = d.path() + QLatin1Char('/');
    int quits = 0;
    {
        // The inner block bounds this object's life, so that the checks after it see what its
        // destructor leaves.
        UpdaterHandOver handOver(root, [&quits] { ++quits; });
        QString error;
        ASSERT_TRUE(handOver.start(&error)) << error.toStdString();
        HandOver h;
        ASSERT_TRUE(HandOver::read(HandOver::filePath(root), &h));
        EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
        EXPECT_EQ(h.executable, QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
        EXPECT_EQ(h.dataRoot, root);

        // The updater asks from its own process; here from another thread
        // while this one runs its event loop.
        std::atomic<int> answered{-1};
        std::thread updater([&] { answered = QuitServer::sendQuit(HandOver::quitSocketName(root), 5000) ? 1 : 0; });
        QDeadlineTimer deadline(testCapMs(kHangCapMs));
        // answered stays -1 until sendQuit returns, then becomes 1 or 0, so a refused request ends
        // the loop as well. The event loop has to turn here because the quit server replies from
        // this thread.
        while (answered < 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        updater.join();
        EXPECT_EQ(answered.load(), 1);
        EXPECT_EQ(quits, 1);
    }
    EXPECT_FALSE(QFileInfo::exists(HandOver::filePath(root)));
    EXPECT_FALSE(QuitServer::sendQuit(HandOver::quitSocketName(root), 300));
}

TEST(UpdaterHandOver, TheProgramRefusesToRunOnAHalfSwapAndNamesTheJournal)
{
    QTemporaryDir d;
    const QString root = d.path() + QLatin1Char('/');
    EXPECT_TRUE(UpdaterHandOver::halfSwapMessage(root).isEmpty());
    // Opening a QFile for writing does not create missing folders, so the journal's folder is made
    // first.
    QDir().mkpath(root + QStringLiteral("update"));
    QFile journal(UpdaterHandOver::swapJournal(root));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("corvane-swap 1\n");
    // Closing flushes the text to disk, where the child process started below can find it.
    journal.close();
    EXPECT_TRUE(UpdaterHandOver::halfSwapMessage(root).contains(journal.fileName()));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CORVANE_MAIN_PROGRAM), {QStringLiteral("--home"), root});
    ASSERT_TRUE(program.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains(journal.fileName()));
    // A refused start leaves no hand-over file that would point an updater at a process already
    // gone.
    EXPECT_FALSE(QFileInfo::exists(HandOver::filePath(root)));
}
