#pragma once
// Ends the running program of a data root in order before its files are
// replaced: first it is asked through its "quit" socket and given time to
// close itself (its settings saved, its tables closed); then SIGTERM, and
// SIGKILL only as a last resort, each sent only when /proc/<pid>/exe is still
// the program of the installation folder (a pid reused by another program is
// never signalled). A private database server left running in the data root
// is then stopped cleanly.
#include "updater/install_report.h"

#include <QString>

namespace corvane::updater {

struct StopTimeouts {
    int quitMs = 30000;  // wait after "quit"
    int termMs = 15000;  // wait after SIGTERM
    int killMs = 5000;   // wait after SIGKILL
};

class ProgramStop {
public:
    ProgramStop(QString dataRoot, QString executable, StopTimeouts timeouts = {});

    // Where its log lines go, in the program's words (none: silent).
    void setReport(InstallReport* report) { m_report = report; }

    // True when no program of the data root runs any more (also when none
    // ran). False with *error when it could not be ended.
    bool stop(QString* error);

    // How it ended: "none", "quit", "term", "kill".
    QString howEnded() const { return m_how; }

    // Whether pid `pid` runs the executable `executable` (/proc/<pid>/exe).
    static bool runsExecutable(qint64 pid, const QString& executable);

private:
    bool waitGone(qint64 pid, int ms) const;
    void log(const QString& line) const;

    QString m_dataRoot;
    QString m_executable;
    StopTimeouts m_timeouts;
    InstallReport* m_report = nullptr;
    QString m_how;
};

}  // namespace corvane::updater
