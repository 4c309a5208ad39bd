/*
 * Reads version texts and the two-line version file and builds the messages about them.
 * parseVersionFile accepts a line only if versionDate finds a date in it, so callers can compare
 * the dates of a parsed file without testing them again.
 */
#include "shell/update_versions.h"

#include <QList>

namespace corvane {

QDate versionDate(const QString& versionText)
{
    const QString text = versionText.trimmed();
    if (text.size() < 10)
        return {};
    // "1.0.31.10.2013" gives "31.10.2013". Day and month need two digits each, as the pattern
    // demands.
    return QDate::fromString(text.right(10), QStringLiteral("dd.MM.yyyy"));
}

bool parseVersionFile(const QByteArray& body, VersionFile* out, QString* why)
{
    // A version file is two short lines; anything long is a page or a file
    // of something else.
    if (body.size() > 4096) {
        *why = QStringLiteral("ответ длиной %1 байт не файл версий").arg(body.size());
        return false;
    }
    QList<QByteArray> lines = body.split('\n');
    // A final line end leaves an empty last element after the split, so "a\nb\n" has three. Only
    // blank lines at the end are dropped; one before or between the two versions still counts and
    // fails the test below.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != 2) {
        *why = QStringLiteral("в файле версий %1 строк вместо двух").arg(lines.size());
        return false;
    }
    VersionFile file{QString::fromLatin1(lines[0].trimmed()), QString::fromLatin1(lines[1].trimmed())};
    // *out is assigned only after both lines pass, so a failed call leaves the caller's value
    // untouched. The message quotes at most 40 characters of the bad line.
    for (const QString& line : {file.release, file.beta}) {
        if (!versionDate(line).isValid()) {
            *why = QStringLiteral("строка \"%1\" файла версий не оканчивается датой").arg(line.left(40));
            return false;
        }
    }
    *out = file;
    return true;
}

QString noUpdatesText(const VersionFile& file)
{
    return QStringLiteral("Обновлений программы на сайте нет. Последняя версия v") + file.release
           + QStringLiteral(". Последняя beta-версия v") + file.beta + QStringLiteral(".");
}

QString releaseQuestion(const VersionFile& file, const QString& releaseUrl, const QString& ownVersion)
{
    return QStringLiteral("На сайте имеется версия программы v") + file.release + QStringLiteral("(") + releaseUrl
           + QStringLiteral("). Установленная у вас версия программы v") + ownVersion
           + QStringLiteral(". Обновить ее?");
}

QString betaQuestion(const VersionFile& file, const QString& betaUrl, const QString& ownVersion)
{
    return QStringLiteral("На сайте имеется beta-версия программы v") + file.beta + QStringLiteral(" (") + betaUrl
           + QStringLiteral("). Устанавливать ее рекомендуется ТОЛЬКО ОПЫТНЫМ ПОЛЬЗОВАТЕЛЯМ!!! Программа находится "
                            "на стадии тестирования! Установленная у вас версия программы v")
           + ownVersion + QStringLiteral(". Обновить ее?");
}

}  // namespace corvane
