#include "updater/installer.h"

#include "platform/hand_over.h"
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
    if (m_layout.installDir.isEmpty())
        m_layout.installDir = installDirOf(m_layout.dataRoot);
}

QString Installer::installDirOf(const QString& dataRoot)
{
    HandOver h;
    if (!HandOver::read(HandOver::filePath(dataRoot), &h))
        return {};
    return QFileInfo(h.executable).absolutePath();
}

void Installer::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

bool Installer::recover(const UpdateLayout& layout, QString* error)
{
    StagedSwap swap(layout.journal());
    switch (swap.recover(error)) {
    case StagedSwap::Recovery::Failed:
        return false;
    case StagedSwap::Recovery::Finished:
    case StagedSwap::Recovery::Undone:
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
    const QString program = QDir(m_layout.installDir).filePath(QStringLiteral("corvane"));
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("--home"), m_layout.dataRoot});
    p.setWorkingDirectory(m_layout.installDir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

bool Installer::run(QString* error)
{
    if (m_layout.installDir.isEmpty()) {
        *error = QStringLiteral("Не найдена папка программы: нет файла \"%1\"").arg(HandOver::filePath(m_layout.dataRoot));
        return false;
    }
    if (!recover(m_layout, error))
        return false;
    // The archive first: a bad one leaves the running program alone.
    UpdateArchive archive(m_layout.archive());
    if (!archive.verify()) {
        *error = archive.errorString();
        return false;
    }
    const QFileInfo e(m_layout.installDir);
    if (!e.isDir() || ::access(QFile::encodeName(e.absoluteFilePath()).constData(), W_OK) != 0) {
        *error = QStringLiteral("Нет права записи в папку программы \"%1\"").arg(m_layout.installDir);
        return false;
    }

    ProgramStop stop(m_layout.dataRoot, QDir(m_layout.installDir).filePath(QStringLiteral("corvane")), m_timeouts);
    stop.setLog(m_log);
    if (!stop.stop(error))
        return false;

    log(QStringLiteral("Распаковка архива..."));
    if (!archive.extractTo(m_layout.stagingDir(), m_percent)) {
        *error = archive.errorString();
        QDir(m_layout.stagingDir()).removeRecursively();
        startProgram();
        return false;
    }

    QList<SwapItem> items;
    const QDir staging(m_layout.stagingDir());
    for (const ArchiveEntry& entry : archive.entries()) {
        if (entry.isDir)
            continue;
        const bool history = entry.name.compare(QLatin1String("history.txt"), Qt::CaseInsensitive) == 0;
        SwapItem item;
        item.staged = staging.filePath(entry.name);
        item.target = QDir(history ? m_layout.dataRoot : m_layout.installDir).filePath(entry.name);
        item.backup = QDir(m_layout.backupDir()).filePath((history ? QStringLiteral("d/") : QStringLiteral("e/")) + entry.name);
        items.append(item);
    }
    StagedSwap swap(m_layout.journal());
    swap.setStopAfterRenames(m_stopAfter);
    if (!swap.run(items, error)) {
        if (m_stopAfter >= 0 && swap.journalExists())
            return false;  // a simulated kill: everything stays as it is
        QDir(m_layout.stagingDir()).removeRecursively();
        QDir(m_layout.backupDir()).removeRecursively();
        log(QStringLiteral("Старые файлы программы восстановлены"));
        startProgram();
        return false;
    }
    swap.finish();
    QDir(m_layout.stagingDir()).removeRecursively();
    QDir(m_layout.backupDir()).removeRecursively();
    log(QStringLiteral("Файлы программы заменены"));

    if (!startProgram())
        log(QStringLiteral("Не удалось запустить программу \"%1\"").arg(QDir(m_layout.installDir).filePath(QStringLiteral("corvane"))));
    QFile::remove(m_layout.archive());
    QFile::remove(m_layout.stateFile());
    if (!m_ownFile.isEmpty())
        QFile::remove(m_ownFile);
    return true;
}

}  // namespace corvane::updater
