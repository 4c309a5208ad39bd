#pragma once
// The hand-over file the running program keeps in its data root for the
// updater: who it is (pid), where its executable is (the installation folder
// the updater replaces files in) and its data root. A local "quit" socket
// whose name derives from the data root lets the updater ask it to close.
#include <QString>

namespace corvane {

struct HandOver {
    qint64 pid = 0;
    QString executable;  // absolute path of the running program
    QString dataRoot;    // with a trailing slash

    // The hand-over file of a data root: dataRoot + "corvane.pid".
    static QString filePath(const QString& dataRoot);
    // The name of the "quit" socket of a data root (the same for the program
    // and the updater, short enough for a Unix socket path).
    static QString quitSocketName(const QString& dataRoot);

    // Three lines: pid, executable, data root (UTF-8, LF), written through
    // QSaveFile. False with *error when it cannot be written.
    bool write(const QString& path, QString* error = nullptr) const;
    // False when the file is missing or not three such lines.
    static bool read(const QString& path, HandOver* out);
};

}  // namespace corvane
