/*
 * Turns the text files under /proc into records of the running processes. Everything rests on one
 * whole-file reader and on the state letter of the stat line, by which a zombie or an unreadable
 * process counts as gone. The snapshot reads every numbered entry with up to four threads and
 * keeps the records sorted by pid; the kernel-name lookups read a stat line first and the rest
 * only on a match. Name tests work on records already read, so their answer is as old as the
 * record.
 */
#include "platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr int kCommLength = 15;  // TASK_COMM_LEN - 1

// A whole /proc file, read with plain system calls: a snapshot reads a few
// files of every process on the machine, and start-up waits for two.
QByteArray readProcFile(qint64 pid, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", static_cast<long long>(pid), name);
    // A process that ended after its pid was listed fails here. The empty result then gives state
    // 0, which counts as not alive.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // /proc files report size 0: read until the end.
    QByteArray data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal may interrupt the read before any data came; that is not the end of the file,
        // so it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, qsizetype(n));
    }
    ::close(fd);
    return data;
}

// The state letter of a /proc/<pid>/stat text; the comm field in
// parentheses may itself hold spaces and ')', so the state follows the last
// ')'.
char stateOf(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    // In "12 (a b) S 1" the last ')' is at index 7 and the state at 9. An empty text has no ')'
    // and gives 0.
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat.at(close + 2);
}

// 0 is a stat line that could not be read, 'Z' a zombie, 'X' a dead process. Sleeping and stopped
// processes count as alive.
bool aliveState(char state)
{
    return state != 0 && state != 'Z' && state != 'X';
}

char processState(qint64 pid)
{
    return stateOf(readProcFile(pid, "stat"));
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
    return aliveState(processState(pid));
}

bool ProcessList::read(qint64 pid, ProcessInfo* info)
{
    if (pid <= 0)
        return false;
    // The stat line carries the state and, between the first '(' and the
    // last ')', the comm.
    const QByteArray stat = readProcFile(pid, "stat");
    // Passing this test also proves that a ')' with two more characters after it exists, which the
    // slices below depend on.
    if (!aliveState(stateOf(stat)))
        return false;
    ProcessInfo p;
    p.pid = pid;
    {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%lld", static_cast<long long>(pid));
        struct stat st;
        if (::stat(path, &st) == 0)
            p.uid = qint64(st.st_uid);
    }
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    p.comm = QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1)).trimmed();
    // After the comm: the state, then the parent's pid.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 1)
        p.ppid = fields[1].toLongLong();
    const QByteArray cmdline = readProcFile(pid, "cmdline");
    if (!cmdline.isEmpty()) {
        // Each argument ends with a zero byte, so "a\0b\0" splits into "a", "b" and an empty part,
        // which is dropped. Empty arguments in the middle stay.
        QList<QByteArray> parts = cmdline.split('\0');
        if (cmdline.endsWith('\0'))
            parts.removeLast();
        for (const QByteArray& a : parts)
            p.arguments << QString::fromLocal8Bit(a);
        if (!p.arguments.isEmpty())
            p.programName = QFileInfo(p.arguments.first()).fileName();
    }
    // Without this second look, a process that ended after its stat line was read could be
    // reported with an empty command line, like a kernel thread. *info is written only on success.
    if (!isAlive(pid))  // ended while being read
        return false;
    *info = std::move(p);
    return true;
}

QList<ProcessInfo> ProcessList::withKernelName(const QStringList& names)
{
    // Cut in bytes, as the kernel does: "mariadb-install-db" is looked for as "mariadb-install".
    // Longer names that share their first 15 bytes are therefore found together.
    QList<QByteArray> wanted;
    for (const QString& n : names)
        if (!n.isEmpty())
            wanted.append(n.toLocal8Bit().left(kCommLength));
    return whereKernelName([&wanted](const QByteArray& comm) { return wanted.contains(comm); });
}

QList<ProcessInfo> ProcessList::withKernelNameStarting(const QString& prefix)
{
    return whereKernelName([&prefix](const QByteArray& comm) {
        return QString::fromLocal8Bit(comm).startsWith(prefix, Qt::CaseInsensitive);
    });
}

QList<ProcessInfo> ProcessList::whereKernelName(const std::function<bool(const QByteArray&)>& wanted)
{
    QList<ProcessInfo> found;
    for (const qint64 pid : allPids()) {
        const QByteArray stat = readProcFile(pid, "stat");
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        // An unreadable stat line leaves both positions at -1 and is skipped here. read() below
        // fetches the line again and drops zombies and processes that have ended since.
        if (open < 0 || close <= open || !wanted(stat.mid(open + 1, close - open - 1)))
            continue;
        ProcessInfo info;
        if (read(pid, &info))
            found.append(std::move(info));
    }
    return found;
}

QList<qint64> ProcessList::allPids()
{
    QList<qint64> pids;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long long pid = std::strtoll(e->d_name, &end, 10);
            // Only names that are digits to their end pass: "self" moves `end` nowhere, and "12ab"
            // stops it at 'a'.
            if (end != e->d_name && *end == '\0' && pid > 0)
                pids.append(pid);
        }
        ::closedir(proc);
    }
    // readdir() promises no order; the ascending order of the lookups by kernel name comes from
    // here.
    std::sort(pids.begin(), pids.end());
    return pids;
}

void ProcessList::refresh()
{
    m_processes.clear();
    const QList<qint64> pids = allPids();
    // Reading another process's command line waits on that process's
    // memory map, which a busy machine keeps locked now and then: the
    // processes are read by a few threads at once.
    constexpr qsizetype kPerThread = 64;
    // 50 pids give 0, raised to 1 thread; 200 give 3; 1000 give 15, held to 4.
    const qsizetype threads = std::clamp<qsizetype>(pids.size() / kPerThread, 1, 4);
    std::vector<QList<ProcessInfo>> found;
    found.resize(std::size_t(threads));
    const auto readShare = [&pids, &found, threads](qsizetype share) {
        // With 3 threads, share 1 takes entries 1, 4, 7 and so on. Each thread appends only to its
        // own list, and `found` is never resized while they run, so no lock is needed.
        for (qsizetype i = share; i < pids.size(); i += threads) {
            ProcessInfo info;
            if (read(pids[i], &info))
                found[std::size_t(share)].append(std::move(info));
        }
    };
    std::vector<std::thread> helpers;
    for (qsizetype share = 1; share < threads; ++share)
        helpers.emplace_back(readShare, share);
    readShare(0);
    // The helpers hold references to locals of this call and fill the lists merged below, so all
    // must have ended first.
    for (std::thread& t : helpers)
        t.join();
    for (QList<ProcessInfo>& part : found)
        m_processes.append(std::move(part));
    // The shares are interleaved, so joining them one after another breaks the pid order.
    std::sort(m_processes.begin(), m_processes.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
}

void ProcessList::markThisProcessEnding()
{
    // /proc/self/comm is the main thread's name, whichever thread writes it.
    const QByteArray name = readProcFile(::getpid(), "comm").trimmed();
    // A second marking would turn "corvane-ending" into "corvane--ending".
    if (name.endsWith(kEndingSuffix))
        return;
    // 15 - 7 leaves 8 bytes of the name, so the marked name just fits the kernel's limit and its
    // suffix is not cut off.
    const QByteArray marked = name.left(kCommLength - qsizetype(sizeof kEndingSuffix - 1)) + kEndingSuffix;
    const int fd = ::open("/proc/self/comm", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, marked.constData(), size_t(marked.size()));
    ::close(fd);
}

bool ProcessList::markedEnding(const ProcessInfo& info)
{
    return info.comm.endsWith(QLatin1String(kEndingSuffix));
}

bool ProcessList::matches(const ProcessInfo& info, const QString& name)
{
    if (name.isEmpty())
        return false;
    // This still finds a process marked as ending, since only its comm changes.
    if (!info.programName.isEmpty() && info.programName == name)
        return true;
    if (info.comm == name)
        return true;
    // A comm of exactly 15 characters may be a cut name, so it is compared with the first 15 of a
    // longer `name`; a shorter comm is whole and must be equal.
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
