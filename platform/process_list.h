#pragma once
// The running programs of this machine, read from /proc: what the Windows
// program finds with its process snapshot.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

struct ProcessInfo {
    qint64 pid = 0;
    QString comm;           // kernel name of the program (at most 15 characters)
    QString programName;    // base name of argv[0]; empty for kernel threads
    QStringList arguments;  // argv, argv[0] included
    qint64 uid = -1;        // the user it runs as (owner of /proc/<pid>); -1 unknown
    qint64 ppid = 0;        // its parent process
};

class ProcessList {
public:
    // Takes a snapshot at once.
    ProcessList();

    // Reads /proc again.
    void refresh();

    // Every live process (zombies are left out) in ascending pid order.
    QList<ProcessInfo> processes() const { return m_processes; }

    // True when a process whose comm or argv[0] base name is `name` runs.
    bool isRunning(const QString& name) const;

    // The pids of the processes called `name` (see isRunning).
    QList<qint64> pidsByName(const QString& name) const;

    // Whether `info` is called `name`: its argv[0] base name, or its comm,
    // which the kernel cuts to 15 characters.
    static bool matches(const ProcessInfo& info, const QString& name);

    // True while the process exists and has not ended (a zombie has ended).
    static bool isAlive(qint64 pid);

    // One process read from /proc; false when it is gone or a zombie.
    static bool read(qint64 pid, ProcessInfo* info);

    // The live processes whose kernel name (comm) is one of `names` (a
    // longer name as the kernel cuts it), read whole, in ascending pid
    // order. Every other process costs one read of its stat line: cheaper
    // than a snapshot when only a few programs are looked for.
    static QList<ProcessInfo> withKernelName(const QStringList& names);
    // The same for the processes whose kernel name begins with `prefix` in
    // any letter case (a program's own name, and that name marked ending).
    static QList<ProcessInfo> withKernelNameStarting(const QString& prefix);

    // Marks this process as ending, for the process lists of others: its
    // kernel name (comm, what `ps` shows) becomes its first eight letters
    // followed by kEndingSuffix ("corvane" -> "corvane-ending"). Its
    // command line stays as it was.
    static void markThisProcessEnding();
    // Whether `info` has marked itself as ending.
    static bool markedEnding(const ProcessInfo& info);
    static constexpr char kEndingSuffix[] = "-ending";

private:
    // The numbered entries of /proc, ascending.
    static QList<qint64> allPids();
    // The live processes whose kernel name (comm, as in their stat line)
    // `wanted` accepts, read whole, in ascending pid order.
    static QList<ProcessInfo> whereKernelName(const std::function<bool(const QByteArray&)>& wanted);

    QList<ProcessInfo> m_processes;
};

}  // namespace corvane
