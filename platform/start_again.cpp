#include "platform/start_again.h"

#include "platform/process_list.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace corvane {

QStringList startAgainArguments(const QStringList& commandLine, const QString& dataRoot, qint64 oldPid)
{
    QStringList out{QStringLiteral("--home"), dataRoot, QStringLiteral("--after"), QString::number(oldPid)};
    for (int i = 0; i < commandLine.size(); ++i) {
        const QString& a = commandLine.at(i);
        if (a == QLatin1String("--home") || a == QLatin1String("--after")) {
            ++i;  // and its value
            continue;
        }
        if (a.startsWith(QLatin1String("--home=")))
            continue;
        out << a;
    }
    return out;
}

qint64 takeAfterArgument(QStringList& args)
{
    const int i = args.indexOf(QStringLiteral("--after"));
    if (i < 0)
        return 0;
    bool ok = false;
    const qint64 pid = i + 1 < args.size() ? args.at(i + 1).toLongLong(&ok) : 0;
    args.remove(i, i + 1 < args.size() ? 2 : 1);
    return ok && pid > 0 ? pid : 0;
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    if (pid <= 0)
        return true;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (!ProcessList::isAlive(pid))
            return true;
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
}

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace corvane
