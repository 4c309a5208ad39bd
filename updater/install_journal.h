#pragma once
// The updater's own record of an installation under way. It is written
// before the running program is asked to quit (the program removes its
// hand-over file as it goes, and with it the only other record of where it
// is installed) and removed when the installation has ended, one way or the
// other. An updater killed in between leaves it: the next run reads from it
// where the program is installed and how it is started, takes the
// installation up again and, if it cannot finish it, starts the old program
// again.
#include <QString>
#include <QStringList>

namespace corvane::updater {

struct InstallJournal {
    QString installDir;      // E
    QString executable;      // the program, absolute
    QStringList arguments;   // its command line after the executable

    // Through QSaveFile; false with *error.
    bool write(const QString& path, QString* error) const;
    // False when the file is missing or not such a record.
    static bool read(const QString& path, InstallJournal* out);
};

}  // namespace corvane::updater
