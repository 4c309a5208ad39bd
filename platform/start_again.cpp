/*
 * Starts a detached copy of the program and makes it wait for the old one. startAgain() puts the
 * old pid into the new process's environment; there takeOverFromPreviousCopy() removes it and
 * polls until that process is gone. The remembered command is shared between threads under
 * g_startMutex.
 */
#include "platform/start_again.h"

#include "platform/process_list.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace corvane {

StartCommand startCommandOf(const QStringList& argv, const QString& workingDirectory, const QString& fallback)
{
    StartCommand c;
    c.arguments = argv.mid(1);
    c.workingDirectory = workingDirectory;
    // An empty argv gives an empty name here, which leads to the fallback.
    const QString called = argv.value(0);
    QString program;
    // A slash marks a path: "./bin/app" called from /opt/x becomes /opt/x/bin/app. cleanPath()
    // works on the text alone, so a link keeps its name.
    if (called.contains(QLatin1Char('/')))
        program = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(called));
    else if (!called.isEmpty())
        program = QStandardPaths::findExecutable(called);
    const QFileInfo info(program);
    c.program = !program.isEmpty() && info.isFile() && info.isExecutable() ? program : fallback;
    return c;
}

namespace {
QMutex g_startMutex;
StartCommand g_startedAs;
}  // namespace

void rememberStartCommand(const StartCommand& command)
{
    QMutexLocker lock(&g_startMutex);
    g_startedAs = command;
}

StartCommand startedAs()
{
    QMutexLocker lock(&g_startMutex);
    return g_startedAs;
}

bool startAgain(const StartCommand& command, qint64 oldPid)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(command.workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kAfterVariable), QString::number(oldPid));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

qint64 takeAfterVariable()
{
    if (!qEnvironmentVariableIsSet(kAfterVariable))
        return 0;
    bool ok = false;
    const qint64 pid = qEnvironmentVariable(kAfterVariable).toLongLong(&ok);
    // Removed even when the value is not a number; such a value counts as no process.
    qunsetenv(kAfterVariable);
    return ok && pid > 0 ? pid : 0;
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    if (pid <= 0)
        return true;
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Checked before the time, so a timeout of 0 still looks once.
        if (!ProcessList::isAlive(pid))
            return true;
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
}

qint64 takeOverFromPreviousCopy(int timeoutMs)
{
    const qint64 previous = takeAfterVariable();
    return waitForProcessEnd(previous, timeoutMs) ? 0 : previous;
}

}  // namespace corvane
