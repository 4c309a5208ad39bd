#pragma once
// A program that ends for a restart starts itself again exactly as it was
// started: the program as it was called (a link by its own name, not the
// file it leads to), the same arguments, from the same working directory.
// The new process is told through the environment (kAfterVariable) which
// process to wait for before it starts up, so that the single-instance
// check and the data root's lock find the old copy gone.
#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr char kAfterVariable[] = "CORVANE_AFTER";

// How a process was started.
struct StartCommand {
    QString program;  // absolute, as called
    QStringList arguments;
    QString workingDirectory;
};

// The start command of this process from its argv (program first) and the
// working directory it started in. A program called by a relative path is
// made absolute against that directory, one called by a bare name is looked
// up on PATH; `fallback` (the running executable's file) when neither
// finds it.
StartCommand startCommandOf(const QStringList& argv, const QString& workingDirectory, const QString& fallback);

// How this process was started, as the program's entry remembered it
// (the process's own fact, like its data root); empty (no program) until
// then, as in tests that run the program's parts.
void rememberStartCommand(const StartCommand& command);
StartCommand startedAs();

// Starts `command` detached, the new process told to wait for `oldPid`.
bool startAgain(const StartCommand& command, qint64 oldPid);

// The process a copy started again waits for, taken out of the environment
// (so that programs it starts in turn do not see it); 0 when there is none.
qint64 takeAfterVariable();

// Waits until process `pid` has ended, at most `timeoutMs`. True when it
// has ended (or never existed).
bool waitForProcessEnd(qint64 pid, int timeoutMs);

// How long a copy started again waits for the copy that started it.
inline constexpr int kPreviousCopyWaitMs = 60000;

// The new copy's side of the hand-over, before it starts up: takes the
// process to wait for out of the environment and waits until it has ended,
// at most `timeoutMs`. Returns that process's id when it is still running
// then, 0 when it has ended or when this copy was not started again.
qint64 takeOverFromPreviousCopy(int timeoutMs = kPreviousCopyWaitMs);

}  // namespace corvane
