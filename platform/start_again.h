#pragma once
// A program that ends for a restart starts itself again: the new process is
// told the data root and the old process's id ("--after PID"), and waits
// for that process to end before it starts up, so that the single-instance
// check and the data root's lock find the old copy gone.
#include <QString>
#include <QStringList>

namespace corvane {

// The arguments of the new process: the data root, the old process, then
// the first start's own arguments (without "--home" and "--after").
QStringList startAgainArguments(const QStringList& commandLine, const QString& dataRoot, qint64 oldPid);

// Removes "--after PID" from args. Returns the process id, or 0 when the
// argument is absent or not a number.
qint64 takeAfterArgument(QStringList& args);

// Waits until process `pid` has ended, at most `timeoutMs`. True when it
// has ended (or never existed).
bool waitForProcessEnd(qint64 pid, int timeoutMs);

// Starts `program` detached with `arguments`.
bool startDetachedProgram(const QString& program, const QStringList& arguments);

}  // namespace corvane
