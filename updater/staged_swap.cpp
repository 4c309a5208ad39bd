/*
 * Swaps a set of files by renames that can be taken back after a failure or a kill. run() records
 * in the journal which targets existed, moves each old file to its backup and the staged one into
 * place, then writes the journal again with "done". That mark decides what happens later: finish()
 * and recover() drop the backups when it is there, and recover() calls undo() when it is not.
 * run() overwrites an earlier journal, so one left behind needs recover() first.
 */
#include "updater/staged_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane::updater {
namespace {

constexpr char kMagic[] = "corvane-swap 1";

// QFileInfo::exists() follows links and is false for a dangling one, which still occupies the
// name.
bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// On POSIX, rename() replaces an existing file in one step but fails across file systems, so
// staged, target and backup paths must share one. A failed mkpath() shows up as a failed rename.
bool renameFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

StagedSwap::StagedSwap(QString journalPath)
    : m_journal(std::move(journalPath))
{
}

bool StagedSwap::journalExists() const
{
    return QFileInfo::exists(m_journal);
}

bool StagedSwap::writeJournal(const QList<Entry>& entries, bool done, QString* error) const
{
    QDir().mkpath(QFileInfo(m_journal).absolutePath());
    // QSaveFile puts the new text in place only on commit(), so a kill during the write leaves the
    // previous journal whole. A failed write() also makes commit() fail.
    QSaveFile f(m_journal);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось записать журнал замены \"%1\": %2").arg(m_journal, f.errorString());
        return false;
    }
    QByteArray text = QByteArray(kMagic) + '\n';
    // One line for each item: existed flag, target, backup, staged, parted by tabs. The paths must
    // therefore hold no tab or newline.
    for (const Entry& e : entries)
        text += QByteArray(e.existed ? "1" : "0") + '\t' + e.item.target.toUtf8() + '\t' + e.item.backup.toUtf8()
                + '\t' + e.item.staged.toUtf8() + '\n';
    if (done)
        text += "done\n";
    f.write(text);
    if (!f.commit()) {
        *error = QStringLiteral("Не удалось записать журнал замены \"%1\": %2").arg(m_journal, f.errorString());
        return false;
    }
    return true;
}

bool StagedSwap::readJournal(QList<Entry>* entries, bool* done) const
{
    QFile f(m_journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != kMagic)
        return false;
    *done = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (line == "done") {
            *done = true;
            continue;
        }
        const QList<QByteArray> f4 = line.split('\t');
        // A false return can leave entries partly filled, so callers must not use them then.
        if (f4.size() != 4)
            return false;
        Entry e;
        e.existed = f4.at(0) == "1";
        e.item.target = QString::fromUtf8(f4.at(1));
        e.item.backup = QString::fromUtf8(f4.at(2));
        e.item.staged = QString::fromUtf8(f4.at(3));
        entries->append(e);
    }
    return true;
}

void StagedSwap::pauseForTests() const
{
    if (m_pauseMs > 0)
        QThread::msleep(m_pauseMs);
}

bool StagedSwap::run(const QList<SwapItem>& items, QString* error)
{
    QList<Entry> entries;
    for (const SwapItem& it : items)
        entries.append({it, exists(it.target)});
    // undo() takes an existing backup as proof that the old file was moved. A stale one would be
    // put over a target that was never touched, so they go before the journal is written.
    for (const Entry& e : entries) {
        if (exists(e.item.backup) && !QFile::remove(e.item.backup)) {
            *error = QStringLiteral("Не удалось освободить место для копии \"%1\"").arg(e.item.backup);
            return false;
        }
    }
    if (!writeJournal(entries, false, error))
        return false;
    int renames = 0;
    // One rename of the swap (a test may stop the run before it); a failed
    // one puts back what was done and names the file being replaced.
    auto step = [&](const QString& from, const QString& to, const QString& target) {
        if (m_stopAfter >= 0 && renames >= m_stopAfter)
            return false;
        if (!renameFile(from, to)) {
            *error = QStringLiteral("Не удалось заменить файл \"%1\": %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            // The error of the failed rename is the one to report, so that of undo() is dropped.
            QString ignored;
            undo(entries, &ignored);
            return false;
        }
        ++renames;
        pauseForTests();
        return true;
    };
    for (const Entry& e : entries) {
        if (e.existed && !step(e.item.target, e.item.backup, e.item.target))
            return false;
        if (!step(e.item.staged, e.item.target, e.item.target))
            return false;
    }
    // Lets a test stop between the last rename and the "done" mark: two existing files take 4
    // renames, and a limit of 4 ends here.
    if (m_stopAfter >= 0 && renames >= m_stopAfter)
        return false;
    if (!writeJournal(entries, true, error)) {
        QString ignored;
        undo(entries, &ignored);
        return false;
    }
    return true;
}

bool StagedSwap::undo(const QList<Entry>& entries, QString* error) const
{
    bool ok = true;
    // The state of each item is read from the disk, as the journal does not say how far the swap
    // came. With A existing and B new, a kill after 2 renames leaves B without a target, so it is
    // skipped, while A has a backup, which goes back over the new file.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const Entry& e = entries.at(i);
        if (exists(e.item.backup)) {
            if (exists(e.item.target))
                QFile::remove(e.item.target);
            if (!renameFile(e.item.backup, e.item.target)) {
                *error = QStringLiteral("Не удалось вернуть файл \"%1\" из копии \"%2\"").arg(e.item.target, e.item.backup);
                ok = false;
            }
        } else if (!e.existed && exists(e.item.target) && !exists(e.item.staged)) {
            // A new file that was already renamed into place.
            if (!QFile::remove(e.item.target)) {
                *error = QStringLiteral("Не удалось удалить новый файл \"%1\"").arg(e.item.target);
                ok = false;
            }
        }
    }
    // Kept after a failure, so that recover() can try again; items already put back have no backup
    // and are passed over.
    if (ok)
        QFile::remove(m_journal);
    return ok;
}

void StagedSwap::cleanup(const QList<Entry>& entries) const
{
    for (const Entry& e : entries)
        QFile::remove(e.item.backup);
    // The journal goes last: if the cleanup is cut short, the next recover() still finds "done"
    // and repeats it. Backups that do not exist are no problem.
    QFile::remove(m_journal);
}

void StagedSwap::finish()
{
    QList<Entry> entries;
    bool done = false;
    // A journal without "done" is left for recover().
    if (readJournal(&entries, &done) && done)
        cleanup(entries);
}

StagedSwap::Recovery StagedSwap::recover(QString* error)
{
    if (!journalExists())
        return Recovery::Nothing;
    QList<Entry> entries;
    bool done = false;
    // An unreadable journal stays in place and no installed file is touched.
    if (!readJournal(&entries, &done)) {
        *error = QStringLiteral("Журнал замены \"%1\" повреждён").arg(m_journal);
        return Recovery::Failed;
    }
    if (done) {
        cleanup(entries);
        return Recovery::Finished;
    }
    return undo(entries, error) ? Recovery::Undone : Recovery::Failed;
}

}  // namespace corvane::updater
