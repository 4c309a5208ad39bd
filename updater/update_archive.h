#pragma once
// The downloaded update archive: checked as a whole before anything is
// replaced (every entry read to its end so that its CRC is verified, no
// absolute path, no "..", no symbolic link), then extracted into a staging
// folder with the Unix modes the entries carry.
#include "updater/install_report.h"

#include <QList>
#include <QString>

namespace corvane::updater {

struct ArchiveEntry {
    QString name;        // relative path inside the archive, "/"-separated
    bool isDir = false;
    int mode = 0;        // Unix permission bits; 0 when the entry carries none
};

class UpdateArchive {
public:
    explicit UpdateArchive(QString zipPath);

    // Opens the archive and checks every entry. False with errorString() on
    // the first fault; entries() is valid after a true.
    bool verify();
    QList<ArchiveEntry> entries() const { return m_entries; }

    // Extracts every entry below `stagingDir` (created; emptied first).
    // `report` (if any) is told 0..100 as entries are written.
    bool extractTo(const QString& stagingDir, InstallReport* report = nullptr);

    QString errorString() const { return m_error; }

    // Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeName(const QString& name);

private:
    QString m_path;
    QString m_error;
    QList<ArchiveEntry> m_entries;
};

}  // namespace corvane::updater
