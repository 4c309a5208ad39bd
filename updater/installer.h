#pragma once
// Installs a downloaded update: ends the running program in order, checks
// the archive, extracts it into a staging folder and swaps the files in with
// a journal (history.txt into the data root, every other entry into the
// installation folder), then starts the new program and removes what the
// update left behind. On any fault the old files stay (or are put back) and
// the old program is started again.
#include <QString>

#include <functional>

#include "shell/update_versions.h"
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
};

class Installer {
public:
    Installer(UpdateLayout layout, StopTimeouts timeouts = {});

    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }
    void setPercent(std::function<void(int)> percent) { m_percent = std::move(percent); }
    // The updater's own file, removed at the end (empty: none).
    void setOwnFile(const QString& path) { m_ownFile = path; }
    // For tests: the swap stops dead after that many renames.
    void setStopAfterRenames(int n) { m_stopAfter = n; }

    // The whole installation. False with *error (one clear line) on a fault.
    bool run(QString* error);

    // Finishes or undoes a swap a killed updater left. False with *error
    // when it could not be undone.
    static bool recover(const UpdateLayout& layout, QString* error);

    // E as the hand-over file of D names it; empty when unknown.
    static QString installDirOf(const QString& dataRoot);

    QString installDir() const { return m_layout.installDir; }

private:
    void log(const QString& line) const;
    bool startProgram() const;

    UpdateLayout m_layout;
    StopTimeouts m_timeouts;
    std::function<void(const QString&)> m_log;
    std::function<void(int)> m_percent;
    QString m_ownFile;
    int m_stopAfter = -1;
};

}  // namespace corvane::updater
