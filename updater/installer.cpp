/*
 * Carries an update from the downloaded archive to a restarted program. run() settles a swap left
 * half done, checks the archive and the folder, writes the installation journal, stops the
 * program, extracts into staging and swaps the files in. Faults before the stop just return,
 * unless an earlier run was interrupted; later ones mostly go through giveUp(), which brings the
 * old program back. The installation journal lasts until the program has been dealt with, so a
 * killed run can be taken up again.
 */
#include "updater/installer.h"

#include "platform/hand_over.h"
#include "platform/process_list.h"
#include "updater/install_journal.h"
#include "updater/staged_swap.h"
#include "updater/update_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace corvane::updater {

Installer::Installer(UpdateLayout layout, StopTimeouts timeouts)
    : m_layout(std::move(layout))
    , m_timeouts(timeouts)
{
    InstallJournal journal;
    const bool resumed = InstallJournal::read(m_layout.installJournal(), &journal);
    if (m_layout.installDir.isEmpty())
        m_layout.installDir = installDirOf(m_layout.dataRoot);
    // The recorded command line is used only when the record names this same folder. Otherwise the
    // program in the folder is started with --home and the data root.
    if (resumed && QDir(journal.installDir) == QDir(m_layout.installDir)) {
        m_executable = journal.executable;
        m_arguments = journal.arguments;
    } else if (!m_layout.installDir.isEmpty()) {
        m_executable = QDir(m_layout.installDir).filePath(QStringLiteral("corvane"));
        m_arguments = {QStringLiteral("--home"), m_layout.dataRoot};
    }
}

QString Installer::installDirOf(const QString& dataRoot)
{
    UpdateLayout layout;
    layout.dataRoot = dataRoot;
    InstallJournal journal;
    // The journal is asked first because the hand-over file is gone once the program has quit.
    if (InstallJournal::read(layout.installJournal(), &journal))
        return journal.installDir;
    HandOver h;
    if (!HandOver::read(HandOver::filePath(dataRoot), &h))
        return {};
    return QFileInfo(h.executable).absolutePath();
}

bool Installer::interrupted(const UpdateLayout& layout)
{
    return QFileInfo::exists(layout.installJournal());
}

void Installer::log(const QString& line) const
{
    if (m_report)
        m_report->line(line);
}

bool Installer::recover(const UpdateLayout& layout, QString* error)
{
    StagedSwap swap(layout.journal());
    switch (swap.recover(error)) {
    case StagedSwap::Recovery::Failed:
        return false;
    case StagedSwap::Recovery::Finished:
    case StagedSwap::Recovery::Undone:
        // The folders go only once the swap is settled either way. After Failed they stay, since
        // the backup may hold the only copy of an old file.
        QDir(layout.stagingDir()).removeRecursively();
        QDir(layout.backupDir()).removeRecursively();
        return true;
    case StagedSwap::Recovery::Nothing:
        return true;
    }
    return true;
}

bool Installer::startProgram() const
{
    QProcess p;
    p.setProgram(m_executable);
    p.setArguments(m_arguments);
    p.setWorkingDirectory(m_layout.installDir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // Detached, so the program outlives the updater; true means only that the process was started.
    return p.startDetached();
}

bool Installer::programRunning() const
{
    HandOver h;
    // A live pid is not enough: the system may have given the number to another process, so its
    // executable is compared too.
    return HandOver::read(HandOver::filePath(m_layout.dataRoot), &h) && ProcessList::isAlive(h.pid)
        && ProgramStop::runsExecutable(h.pid, m_executable);
}

// Appends to *error, so the caller must have set the reason first. The journal is removed last: if
// the updater is killed before that, the next run still knows what to start.
bool Installer::giveUp(QString* error) const
{
    QDir(m_layout.stagingDir()).removeRecursively();
    QDir(m_layout.backupDir()).removeRecursively();
    if (!programRunning()) {
        if (startProgram())
            *error += QStringLiteral("; прежняя версия программы запущена снова");
        else
            *error += QStringLiteral("; прежняя версия программы \"%1\" не запущена").arg(m_executable);
    }
    QFile::remove(m_layout.installJournal());
    return false;
}

bool Installer::run(QString* error)
{
    if (m_layout.installDir.isEmpty()) {
        *error = QStringLiteral("Не найдена папка программы: нет файла \"%1\"").arg(HandOver::filePath(m_layout.dataRoot));
        return false;
    }
    // An earlier run stopped the program and was killed: whatever ends this
    // run, the program must run again.
    const bool resumed = interrupted(m_layout);
    if (resumed)
        log(QStringLiteral("Продолжение прерванной установки обновления в \"%1\"").arg(m_layout.installDir));
    if (!recover(m_layout, error))
        return false;
    // The archive first: a bad one leaves the running program alone.
    UpdateArchive archive(m_layout.archive());
    if (!archive.verify()) {
        *error = archive.errorString();
        // A fresh run has not stopped anything yet and can simply return; a resumed one may have
        // left the program stopped.
        return resumed ? giveUp(error) : false;
    }
    const QFileInfo e(m_layout.installDir);
    if (!e.isDir() || ::access(QFile::encodeName(e.absoluteFilePath()).constData(), W_OK) != 0) {
        *error = QStringLiteral("Нет права записи в папку программы \"%1\"").arg(m_layout.installDir);
        return resumed ? giveUp(error) : false;
    }
    // Must come before the stop, while the folder and command line are still known. From here on
    // interrupted() is true, which is why resumed was read earlier.
    if (!InstallJournal{m_layout.installDir, m_executable, m_arguments}.write(m_layout.installJournal(), error))
        return resumed ? giveUp(error) : false;

    ProgramStop stop(m_layout.dataRoot, QDir(m_layout.installDir).filePath(QStringLiteral("corvane")), m_timeouts);
    stop.setReport(m_report);
    if (!stop.stop(error)) {
        QFile::remove(m_layout.installJournal());  // it still runs
        return false;
    }

    log(QStringLiteral("Распаковка архива..."));
    if (!archive.extractTo(m_layout.stagingDir(), m_report)) {
        *error = archive.errorString();
        return giveUp(error);
    }

    QList<SwapItem> items;
    const QDir staging(m_layout.stagingDir());
    for (const ArchiveEntry& entry : archive.entries()) {
        if (entry.isDir)
            continue;
        // Only a top-level history.txt, in any letter case, goes to the data root: it is backed up
        // as "d/history.txt", while "docs/history.txt" goes to the installation folder with the
        // backup "e/docs/history.txt".
        const bool history = entry.name.compare(QLatin1String("history.txt"), Qt::CaseInsensitive) == 0;
        SwapItem item;
        item.staged = staging.filePath(entry.name);
        item.target = QDir(history ? m_layout.dataRoot : m_layout.installDir).filePath(entry.name);
        item.backup = QDir(m_layout.backupDir()).filePath((history ? QStringLiteral("d/") : QStringLiteral("e/")) + entry.name);
        items.append(item);
    }
    StagedSwap swap(m_layout.journal());
    swap.setStopAfterRenames(m_stopAfter);
    swap.setPauseAfterRenameMs(m_pauseMs);
    if (!swap.run(items, error)) {
        if (m_stopAfter >= 0 && swap.journalExists())
            return false;  // a simulated kill: everything stays as it is
        log(QStringLiteral("Старые файлы программы восстановлены"));
        return giveUp(error);
    }
    swap.finish();
    QDir(m_layout.stagingDir()).removeRecursively();
    QDir(m_layout.backupDir()).removeRecursively();
    log(QStringLiteral("Файлы программы заменены"));

    // A failed start is only logged: the new files are in place, so the installation still counts
    // as done.
    if (!startProgram())
        log(QStringLiteral("Не удалось запустить программу \"%1\"").arg(m_executable));
    QFile::remove(m_layout.installJournal());
    // The archive is kept until now because a resumed run verifies and extracts it again.
    QFile::remove(m_layout.archive());
    QFile::remove(m_layout.stateFile());
    if (!m_ownFile.isEmpty())
        QFile::remove(m_ownFile);
    return true;
}

}  // namespace corvane::updater
