#pragma once
// The process's own memory figures as the kernel gives them in
// /proc/self/status (VmHWM: the peak resident size, VmRSS: the resident
// size now), for the memory benchmarks.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane {

// A field of /proc/self/status ("VmHWM:", "VmRSS:") in MB; 0 when unread.
inline double statusMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

}  // namespace corvane
