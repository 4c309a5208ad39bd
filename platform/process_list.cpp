#include "platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane {
namespace {

constexpr int kCommLength = 15;  // TASK_COMM_LEN - 1

QByteArray readProcFile(qint64 pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // /proc files report size 0: read until the end.
    QByteArray data;
    char buf[4096];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    return data;
}

// The state letter from /proc/<pid>/stat; the comm field in parentheses may
// itself hold spaces and ')', so the state follows the last ')'.
char processState(qint64 pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat.at(close + 2);
}

}  // namespace

ProcessList::ProcessList()
{
    refresh();
}

bool ProcessList::isAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool ProcessList::read(qint64 pid, ProcessInfo* info)
{
    if (!isAlive(pid))
        return false;
    ProcessInfo p;
    p.pid = pid;
    p.comm = QString::fromLocal8Bit(readProcFile(pid, "comm")).trimmed();
    const QByteArray cmdline = readProcFile(pid, "cmdline");
    if (!cmdline.isEmpty()) {
        QList<QByteArray> parts = cmdline.split('\0');
        if (cmdline.endsWith('\0'))
            parts.removeLast();
        for (const QByteArray& a : parts)
            p.arguments << QString::fromLocal8Bit(a);
        if (!p.arguments.isEmpty())
            p.programName = QFileInfo(p.arguments.first()).fileName();
    }
    if (!isAlive(pid))  // ended while being read
        return false;
    *info = std::move(p);
    return true;
}

void ProcessList::refresh()
{
    m_processes.clear();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        ProcessInfo info;
        if (read(pid, &info))
            m_processes.append(std::move(info));
    }
    std::sort(m_processes.begin(), m_processes.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
}

bool ProcessList::matches(const ProcessInfo& info, const QString& name)
{
    if (name.isEmpty())
        return false;
    if (!info.programName.isEmpty() && info.programName == name)
        return true;
    if (info.comm == name)
        return true;
    return name.size() > kCommLength && info.comm.size() == kCommLength && name.left(kCommLength) == info.comm;
}

bool ProcessList::isRunning(const QString& name) const
{
    return std::any_of(m_processes.cbegin(), m_processes.cend(),
                       [&](const ProcessInfo& p) { return matches(p, name); });
}

QList<qint64> ProcessList::pidsByName(const QString& name) const
{
    QList<qint64> pids;
    for (const ProcessInfo& p : m_processes)
        if (matches(p, name))
            pids.append(p.pid);
    return pids;
}

}  // namespace corvane
