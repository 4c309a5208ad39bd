#pragma once
// What the threads of this test's process are doing, read from /proc: the
// threads named like a worker names its thread, and whether one sleeps in
// a system call that waits for bytes from a socket.
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>

#include <sys/syscall.h>
#include <sys/types.h>

namespace corvane::test {

// True while thread `tid` of this process sleeps in a system call that
// waits for bytes from a socket (read, poll, recvfrom, recvmsg, ppoll).
inline bool waitsForBytes(pid_t tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const int nr = QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok && (nr == SYS_read || nr == SYS_poll || nr == SYS_recvfrom || nr == SYS_recvmsg || nr == SYS_ppoll);
}

// The threads of this process named `name` (a download's worker names its
// thread "remote download").
inline QVector<pid_t> threadsNamed(const QByteArray& name)
{
    QVector<pid_t> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            found.append(pid_t(tid.toInt()));
    }
    return found;
}

inline QVector<pid_t> downloadThreads() { return threadsNamed("remote download"); }

}  // namespace corvane::test
