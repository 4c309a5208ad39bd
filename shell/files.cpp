/*
 * Writes resources to disk, starts programs, copies files or whole trees and measures sizes. A
 * copy first collects its sources and adds up their bytes, then walks them recursively, with one
 * CopyRun carrying the running byte count and the observer through each level. File contents go
 * through QSaveFile, so a target changes only at commit. The first failure or refusal ends the
 * whole copy, and what was finished before it stays.
 */
#include "shell/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace corvane {
namespace {

// 1048576 bytes: the most read into memory at once and the step between two progress reports, so a
// file of 2.5 MiB normally reports three times.
constexpr qint64 kChunk = 1 << 20;

bool hasWildcards(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// Entries of the folder of a pattern that match its last part.
QFileInfoList matches(const QString& pattern)
{
    // Only the last part works as a pattern; a * in the folder part is taken literally.
    const QFileInfo fi(pattern);
    const QDir dir = fi.dir();
    return dir.entryInfoList(QStringList{fi.fileName()},
                             QDir::AllEntries | QDir::Hidden | QDir::System
                                 | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
}

// Copies `in` to `out` piece by piece; `written`, when given, hears the size
// of every piece written and stops the copy by returning false.
bool copyData(QFile& in, QSaveFile& out, const std::function<bool(qint64)>& written = {})
{
    QByteArray chunk;
    while (!(chunk = in.read(kChunk)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return false;
        if (written && !written(chunk.size()))
            return false;
    }
    // read() gives an empty array at the end of the file and on an error alike; the error state
    // tells a full copy from a broken one.
    return in.error() == QFile::NoError;
}

// One run of CopyFiles: the caller's observer and the bytes copied so far.
struct CopyRun {
    // A reference, so the observer has to outlive the run.
    CopyObserver& observer;
    qint64 total = 0;
    qint64 done = 0;

    bool report() const { return observer.progress(done, total); }
    bool mayReplace(const QString& existing) const { return observer.confirmReplace(existing); }
};

// Bytes a copy of the entry will write (files of folders included).
qint64 sizeOf(const QFileInfo& src)
{
    // Links are tested first because isDir() follows them. A link counts as 0 bytes, as copyEntry
    // recreates it without writing content, and a link back to a parent folder cannot cause
    // endless recursion.
    if (src.isSymLink() || !src.isDir())
        return src.isSymLink() ? 0 : src.size();
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(src.filePath())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries)
        total += sizeOf(e);
    return total;
}

bool copyFile(const QFileInfo& src, const QString& dst, CopyRun& run)
{
    const QFileInfo target(dst);
    // Canonical paths are compared, so a file reached by another spelling or through a link is
    // still recognised as its own source.
    if (target.exists() && target.canonicalFilePath() == src.canonicalFilePath())
        return false;
    if (target.isDir())
        return false;
    // Asked only after the impossible cases are ruled out, so nobody confirms a replacement that
    // would then be refused.
    if (target.exists() && !run.mayReplace(dst))
        return false;
    QFile in(src.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written whole or not at all: a cancelled or failed copy leaves the
    // destination as it was.
    QSaveFile out(dst);
    // Adds to the count of the whole run, not of this file, so progress keeps rising from one file
    // to the next.
    const auto written = [&run](qint64 bytes) {
        run.done += bytes;
        return run.report();
    };
    if (!out.open(QIODevice::WriteOnly) || !copyData(in, out, written)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    QFile::setPermissions(dst, src.permissions());
    return true;
}

bool copyEntry(const QFileInfo& src, const QString& dst, CopyRun& run)
{
    // A link is recreated, not followed. A target that already exists fails here without the
    // replace question.
    if (src.isSymLink())
        return QFile::exists(dst) ? false : QFile::link(src.symLinkTarget(), dst);
    if (!src.isDir())
        return copyFile(src, dst, run);
    if (!QDir().mkpath(dst))
        return false;
    const QFileInfoList entries = QDir(src.filePath())
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden
                                                         | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    for (const QFileInfo& e : entries)
        if (!copyEntry(e, dst + QLatin1Char('/') + e.fileName(), run))
            return false;
    return true;
}

// True when dst is src itself or lies inside it.
bool isInside(const QFileInfo& src, const QString& dst)
{
    if (!src.isDir())
        return false;
    const QString from = src.canonicalFilePath();
    // The nearest existing ancestor of dst tells where it will be.
    QString probe = QFileInfo(dst).absoluteFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so the loop climbs to a folder
    // that does. For /a copied to /a/new/x it goes over /a/new to /a and finds the source itself.
    // At the root the parent equals the path, which ends the loop.
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).absolutePath();
        if (up == probe)
            break;
        probe = up;
    }
    const QString at = QFileInfo(probe).canonicalFilePath();
    // The added slash keeps /data/mapsOld from passing as a part of /data/maps.
    return at == from || at.startsWith(from + QLatin1Char('/'));
}

}  // namespace

void load_from_resources(const QString& resourcePath, const QString& path)
{
    QString failure;
    QFile in(resourcePath);
    if (!in.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Resource %1 not found").arg(resourcePath);
    } else {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            failure = out.errorString();
        else if (!copyData(in, out))
            failure = out.errorString();
        else if (!out.commit())
            failure = out.errorString();
        if (!failure.isEmpty())
            out.cancelWriting();
    }
    if (failure.isEmpty())
        return;
    // Also removes an older file that QSaveFile would have kept, so a failed call does not leave
    // outdated content to be taken for the new.
    QFile::remove(path);
    throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, failure));
}

bool RunProcess(const QString& commandLine, bool wait, bool show)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    if (!show) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached because destroying a QProcess kills a child that is still running, and this one
    // ends with the function.
    if (!wait)
        return process.startDetached();
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    // The exit code is not looked at: true means that the program started, not that it succeeded.
    return true;
}

bool CopyFiles(const QString& from, const QString& to)
{
    CopyObserver quiet;
    return CopyFiles(from, to, quiet);
}

bool CopyFiles(const QString& from, const QString& to, CopyObserver& observer)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    const bool pattern = hasWildcards(QFileInfo(from).fileName());
    QFileInfoList sources;
    if (pattern) {
        sources = matches(from);
    } else {
        const QFileInfo single(from);
        // exists() follows links and is false for one whose target is gone; the second test lets
        // such a link be copied as well.
        if (single.exists() || single.isSymLink())
            sources.append(single);
    }
    if (sources.isEmpty())
        return false;

    const QFileInfo target(to);
    // A pattern makes `to` a folder even when it matches a single file: a*.txt with one match
    // creates `to` and puts the file inside.
    const bool intoFolder = target.isDir() || pattern;
    CopyRun run{observer};
    for (const QFileInfo& src : sources)
        run.total += sizeOf(src);
    // The report of 0 bytes comes before any folder is made, so cancelling here leaves the disk
    // unchanged.
    if (!run.report())
        return false;
    if (!intoFolder) {
        const QFileInfo& src = sources.first();
        if (isInside(src, to) || !QDir().mkpath(target.absolutePath()))
            return false;
        return copyEntry(src, to, run);
    }
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& src : sources) {
        const QString dst = QDir(to).filePath(src.fileName());
        if (isInside(src, dst) || !copyEntry(src, dst, run))
            return false;
    }
    return true;
}

qint64 GetFileSize(const QString& path)
{
    if (path.isEmpty())
        return -1;
    QFileInfo fi(path);
    // An existing file whose real name holds a * or ? is taken as it is, before the name is tried
    // as a pattern.
    if (!fi.exists() && hasWildcards(fi.fileName())) {
        const QFileInfoList found = matches(path);
        if (found.isEmpty())
            return -1;
        fi = found.first();
    }
    if (!fi.exists())
        return -1;
    return fi.isDir() ? 0 : fi.size();
}

}  // namespace corvane
