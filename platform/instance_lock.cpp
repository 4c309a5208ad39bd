/*
 * Guards a data root with a QLockFile and, when the lock is refused, puts the reason into words.
 * tryLock() creates the folder, makes one attempt and fills the text for errorString(), asking
 * holderPid() whom to name. The object owns the QLockFile, so the lock lasts no longer than the
 * object.
 */
#include "platform/instance_lock.h"

#include "platform/appdir.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

QString InstanceLock::defaultPath()
{
    return appDir() + QStringLiteral("corvane.lock");
}

InstanceLock::InstanceLock(QString filePath)
    : m_path(std::move(filePath))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead holder makes a lock stale, however old the file is: the
    // program runs for weeks.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    // QLockFile does not create missing folders. A failure here needs no check of its own, as the
    // attempt below then fails too.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_lock->tryLock(0)) {
        m_error.clear();
        return true;
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        const qint64 pid = holderPid();
        m_error = pid > 0 ? QStringLiteral("%1 is held by the running process %2").arg(m_path).arg(pid)
                          : QStringLiteral("%1 is held by another process").arg(m_path);
        break;
    }
    case QLockFile::PermissionError:
        m_error = QStringLiteral("No permission to create %1").arg(m_path);
        break;
    default:
        m_error = QStringLiteral("Cannot create %1").arg(m_path);
        break;
    }
    return false;
}

void InstanceLock::unlock()
{
    m_lock->unlock();
}

bool InstanceLock::isLocked() const
{
    return m_lock->isLocked();
}

qint64 InstanceLock::holderPid() const
{
    qint64 pid = 0;
    QString host, app;
    // When no holder can be read, 0 makes tryLock() choose the message without a pid.
    if (!m_lock->getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}

}  // namespace corvane
