#pragma once
// Installs a downloaded update: ends the running program in order, checks
// the archive, extracts it into a staging folder and swaps the files in with
// a journal (history.txt into the data root, every other entry into the
// installation folder), then starts the new program and removes what the
// update left behind. On any fault the old files stay (or are put back) and
// the old program is started again.
//
// Before the program is asked to quit, the updater writes its own journal of
// the installation (the installation folder and the program's command line):
// an updater killed after that point leaves it, and the next run takes the
// installation up from it (the program's hand-over file went with the
// program); when it cannot finish it, it starts the old program and says why.
#include <QString>
#include <QStringList>

#include "shell/update_versions.h"
#include "updater/install_report.h"
#include "updater/program_stop.h"

namespace corvane::updater {

struct UpdateLayout {
    QString dataRoot;    // D, with a trailing slash
    QString installDir;  // E; empty: taken from the hand-over file

    QString updateDir() const { return dataRoot + QStringLiteral("update/"); }
    QString archive() const { return updateDir() + QStringLiteral("exe.zip"); }
    QString stateFile() const { return archive() + QStringLiteral(".Status"); }
    QString stagingDir() const { return updateDir() + QStringLiteral("staging"); }
    QString backupDir() const { return updateDir() + QStringLiteral("backup"); }
    QString journal() const { return dataRoot + QLatin1String(kUpdateSwapJournal); }
    QString installJournal() const { return updateDir() + QStringLiteral("install.journal"); }
};

class Installer {
public:
    Installer(UpdateLayout layout, StopTimeouts timeouts = {});

    // Where the log lines and the extraction's progress go (none: silent);
    // it outlives the installation.
    void setReport(InstallReport* report) { m_report = report; }
    // The updater's own file, removed at the end (empty: none).
    void setOwnFile(const QString& path) { m_ownFile = path; }
    // For tests: the swap stops dead after that many renames.
    void setStopAfterRenames(int n) { m_stopAfter = n; }
    // For tests: a pause after every rename of the swap, so that a test can
    // kill the process in the middle of it.
    void setPauseAfterRenameMs(int ms) { m_pauseMs = ms; }

    // The whole installation. False with *error (one clear line) on a fault.
    bool run(QString* error);

    // Finishes or undoes a swap a killed updater left. False with *error
    // when it could not be undone.
    static bool recover(const UpdateLayout& layout, QString* error);

    // E as the updater's journal of an installation under way names it,
    // else the hand-over file of D; empty when unknown.
    static QString installDirOf(const QString& dataRoot);

    // Whether an earlier run was killed in the middle of an installation
    // (its journal is there).
    static bool interrupted(const UpdateLayout& layout);

    QString installDir() const { return m_layout.installDir; }

private:
    void log(const QString& line) const;
    bool startProgram() const;
    // Whether the program of the installation runs (its hand-over file
    // names a live process of its executable).
    bool programRunning() const;
    // Ends an installation that will not be finished: the leftovers removed,
    // the old program started again when it is not running, the journal
    // removed; *error says so. Returns false.
    bool giveUp(QString* error) const;

    UpdateLayout m_layout;
    QString m_executable;
    QStringList m_arguments;
    StopTimeouts m_timeouts;
    InstallReport* m_report = nullptr;
    QString m_ownFile;
    int m_stopAfter = -1;
    int m_pauseMs = 0;
};

}  // namespace corvane::updater
