// The status log: list rules, log.txt bytes, failures and queued calls.
#include "shell/cp1251.h"
#include "shell/error_log.h"
#include "shell/message_balloon.h"
#include "shell/status_log.h"
#include "tests/shell/qt_print.h"
#include "tests/shell/temp_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// One file line as split at LF: the cp1251 text and its CR.
QByteArray toCp1251Line(const QString& text)
{
    return toCp1251(text) + "\r";
}

using test::readAll;

class StatusLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("log.txt"));
        log.setLogFilePath(path);
    }
    QTemporaryDir dir;
    QString path;
    StatusLog log;
};

TEST_F(StatusLogTest, TheFirstLineBecomesTheOnlyLineWhetherAppendedOrReplacing)
{
    for (bool append : {true, false}) {
        StatusLog fresh;
        fresh.setLogFilePath(path);
        fresh.Memo_Lines_Add(QStringLiteral("первая"), append);
        ASSERT_EQ(fresh.lineCount(), 1);
        EXPECT_EQ(fresh.line(0), QStringLiteral("первая"));
        EXPECT_EQ(fresh.currentRow(), 0);
    }
}

TEST_F(StatusLogTest, ReplacingRewritesTheLastLineButEveryCallReachesTheFile)
{
    log.Memo_Lines_Add(QStringLiteral("Загрузка"), true);
    for (int i = 1; i <= 10; ++i)
        log.Memo_Lines_Add(QStringLiteral("Запись: %1").arg(i), false);
    ASSERT_EQ(log.lineCount(), 1);
    EXPECT_EQ(log.line(0), QStringLiteral("Запись: 10"));
    log.flush();
    const QList<QByteArray> lines = readAll(path).split('\n');
    // 11 lines and the empty rest after the last LF.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], toCp1251Line(QStringLiteral("Загрузка")));
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(lines[i], toCp1251Line(QStringLiteral("Запись: %1").arg(i)));
}

TEST_F(StatusLogTest, The502ndLineEmptiesTheListAndTheFileKeepsAll502)
{
    for (int i = 1; i <= 502; ++i)
        log.Memo_Lines_Add(QStringLiteral("Строка %1").arg(i), true);
    ASSERT_EQ(log.lineCount(), 1);
    EXPECT_EQ(log.line(0), QStringLiteral("Строка 502"));
    EXPECT_EQ(log.currentRow(), 0);
    log.flush();

    QByteArray expected;
    for (int i = 1; i <= 502; ++i)
        expected += toCp1251(QStringLiteral("Строка %1").arg(i)) + "\r\n";
    EXPECT_EQ(readAll(path), expected);
}

TEST_F(StatusLogTest, The501stLineStillStaysInTheList)
{
    for (int i = 1; i <= 501; ++i)
        log.Memo_Lines_Add(QString::number(i), true);
    EXPECT_EQ(log.lineCount(), 501);
    EXPECT_EQ(log.currentRow(), 500);
}

TEST_F(StatusLogTest, TheFileIsAppendedAcrossRunsAndWrittenAsCp1251WithCrLf)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    log.Memo_Lines_Add(QStringLiteral("Ёж №5"), true);
    log.flush();
    EXPECT_EQ(readAll(path), QByteArray("old\r\n\xA8\xE6 \xB9" "5\r\n"));
}

// log.txt does not grow without end: at the size limit its older part moves
// aside as log.1.txt (an older log.1.txt goes) and log.txt begins again;
// nothing of the last two parts is lost and no line is cut.
TEST_F(StatusLogTest, AtItsSizeLogTxtMovesAsideAsLog1AndBeginsAgain)
{
    EXPECT_EQ(LogFileAppender::kRotateBytes, 10 * 1024 * 1024);
    EXPECT_EQ(LogFileAppender::rotatedPath(path), dir.filePath(QStringLiteral("log.1.txt")));
    log.setLogRotateBytes(100);
    QByteArray all;
    // Lines of 10 bytes with CR LF; each flush adds one.
    for (int i = 0; i < 25; ++i) {
        const QString line = QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
        log.Memo_Lines_Add(line, true);
        log.flush();
        all += toCp1251(line) + "\r\n";
        ASSERT_LE(QFileInfo(path).size(), 100) << i;
    }
    const QByteArray older = readAll(dir.filePath(QStringLiteral("log.1.txt")));
    const QByteArray newest = readAll(path);
    EXPECT_EQ(older.size(), 100);
    EXPECT_FALSE(newest.isEmpty());
    EXPECT_TRUE(all.endsWith(older + newest)) << (older + newest).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("log.2.txt"))));
}

TEST_F(StatusLogTest, CreatingTheFileAtStartKeepsWhatItHolds)
{
    log.createLogFile();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
    log.Memo_Lines_Add(QStringLiteral("a"), true);
    log.flush();
    log.createLogFile();
    EXPECT_EQ(readAll(path), QByteArray("a\r\n"));
}

TEST_F(StatusLogTest, BufferedLinesReachTheFileAfterTheShortDelayWithoutAnExplicitFlush)
{
    log.Memo_Lines_Add(QStringLiteral("x"), true);
    for (int i = 0; i < 100 && readAll(path).isEmpty(); ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(readAll(path), QByteArray("x\r\n"));
}

TEST_F(StatusLogTest, AnUnwritableFileIsReportedOnceAndTheListGoesOn)
{
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked));  // a folder where the file should be
    log.setLogFilePath(blocked);
    ErrorLog errors;
    QObject::connect(&log, &StatusLog::fileWriteFailed, &errors, &ErrorLog::errors_Lines_Add);

    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(log.Memo_Lines_Add(QStringLiteral("a"), true));
        log.flush();
    }
    EXPECT_EQ(log.lineCount(), 3);
    EXPECT_EQ(errors.entryCount(), 1);

    // Once the file can be written, the kept lines arrive in order and a
    // later failure is reported again.
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    log.Memo_Lines_Add(QStringLiteral("b"), true);
    log.flush();
    EXPECT_EQ(readAll(blocked), QByteArray("a\r\na\r\na\r\nb\r\n"));
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked));
    log.Memo_Lines_Add(QStringLiteral("c"), true);
    log.flush();
    EXPECT_EQ(errors.entryCount(), 2);
}

TEST_F(StatusLogTest, LinesPostedFromAnotherThreadArriveInOrderOnTheMainThread)
{
    QThread* worker = QThread::create([this] {
        for (int i = 0; i < 200; ++i)
            log.post(QStringLiteral("w%1").arg(i), true);
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(log.lineCount(), 0);  // nothing touched the list from the worker
    QCoreApplication::processEvents();
    ASSERT_EQ(log.lineCount(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(log.line(i), QStringLiteral("w%1").arg(i));
}

// A worker that calls the status log, the error list and the balloon
// directly (not through post) still reaches them only on the main thread:
// lines and entries are queued in order, a question waits for its answer.
TEST_F(StatusLogTest, DirectCallsFromAWorkerAreCarriedToTheMainThread)
{
    ErrorLog errors;
    MessageBalloon balloon;
    QThread* answeredOn = nullptr;
    BalloonMessage asked;
    balloon.setTestHook([&](const BalloonMessage& m) {
        answeredOn = QThread::currentThread();
        asked = m;
        return MessageBalloon::No;
    });
    QThread* listThread = nullptr;
    QObject::connect(log.model(), &QAbstractItemModel::rowsInserted,
                     [&listThread] { listThread = QThread::currentThread(); });
    int answer = -1;
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 50; ++i)
            log.Memo_Lines_Add(QStringLiteral("w%1").arg(i), true);
        errors.errors_Lines_Add(QStringLiteral("сбой в потоке"));
        answer = balloon.ask(QStringLiteral("Вы уверены?"), QStringLiteral("Продолжить?"),
                             BalloonKind::Confirmation, BalloonButtons::YesNo);
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    QCoreApplication::processEvents();

    EXPECT_EQ(answer, MessageBalloon::No);
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_EQ(asked.title, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(asked.text, QStringLiteral("Продолжить?"));
    ASSERT_EQ(log.lineCount(), 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(log.line(i), QStringLiteral("w%1").arg(i));
    EXPECT_EQ(listThread, QThread::currentThread());
    ASSERT_EQ(errors.entryCount(), 1);
    EXPECT_TRUE(errors.entry(0).endsWith(QStringLiteral(" сбой в потоке")));
}

}  // namespace
}  // namespace corvane
