/*
 * Stores and reads back the running program's identity, and derives a socket name that two
 * processes can each compute from the data root alone. read() fills its output only after all
 * checks have passed, so on false the caller's struct is unchanged.
 */
#include "platform/hand_over.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {

QString HandOver::filePath(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("corvane.pid"));
}

QString HandOver::quitSocketName(const QString& dataRoot)
{
    // Drops a trailing slash and dot parts, so "/srv/data/" and "/srv/data" give one name.
    // Symbolic links are not resolved.
    const QString canonical = QDir::cleanPath(QFileInfo(dataRoot).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("corvane-quit-") + QString::fromLatin1(hash);
}

bool HandOver::write(const QString& path, QString* error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(QByteArray::number(pid) + '\n' + executable.toUtf8() + '\n' + dataRoot.toUtf8() + '\n');
    // The previous file stays in place until here. A failed write also makes commit() fail, so
    // this one check covers both.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool HandOver::read(const QString& path, HandOver* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // A written file splits into four parts, the last one empty after the final newline.
    if (lines.size() < 3)
        return false;
    bool ok = false;
    const qint64 pid = lines.at(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || lines.at(1).isEmpty())
        return false;
    out->pid = pid;
    out->executable = QString::fromUtf8(lines.at(1));
    out->dataRoot = QString::fromUtf8(lines.at(2));
    return true;
}

}  // namespace corvane
