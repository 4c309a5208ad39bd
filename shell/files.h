#pragma once
// Files written out of the program's resources, started programs, file
// copies and sizes.
#include <functional>
#include <stdexcept>

#include <QString>
#include <QtGlobal>

namespace corvane {

// A file operation that could not be done; what() tells which file and why.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Writes the Qt resource (":/...") to a new file at path, replacing an
// existing one. The file is written whole or not at all; on any failure
// (a missing resource, an unwritable path) the file at path is deleted and
// FileError is thrown.
void load_from_resources(const QString& resourcePath, const QString& path);

// Starts a command line (program and arguments, quoted as a shell would).
// With wait, blocks until the program ends, however long. show = false
// starts it without a window of its own: its output is discarded. A
// program that cannot be started is not reported: the result is false.
bool RunProcess(const QString& commandLine, bool wait, bool show);

// What the user is shown when CopyFiles fails; the same in every language.
inline constexpr char kFileCopyCancelled[] = "File copy process cancelled";

// Copies a file or a folder (with everything in it) to `to`; the last part
// of `from` may hold the wildcards * and ?, matched without regard to case.
// When `to` is an existing folder the sources go into it under their own
// names; else a single source becomes `to` itself and several sources go
// into a new folder `to`. Existing files are replaced, each written whole.
// False when nothing matches, a source is missing, a folder would be copied
// into itself or a file cannot be written; the caller then shows
// kFileCopyCancelled.
bool CopyFiles(const QString& from, const QString& to);

// What a copy shows its user: progress and the question before an existing
// file is replaced. By default the copy goes on without either.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    // Bytes copied so far of all the copy will write; called once before the
    // first byte and after every piece. False cancels the copy.
    virtual bool progress(qint64 done, qint64 total) { return true; }
    // `existing` is about to be replaced; false cancels the copy.
    virtual bool confirmReplace(const QString& existing) { return true; }
};

// CopyFiles with progress and confirmation. A cancelled copy is a failed
// one (false): the file being written keeps its old content, files copied
// before it stay.
bool CopyFiles(const QString& from, const QString& to, CopyObserver& observer);

// Size in bytes of the file at path (64-bit), 0 for a folder; with
// wildcards in the last part, of the first match in name order. -1 when
// nothing is found.
qint64 GetFileSize(const QString& path);

}  // namespace corvane
