/*
 * Stores the installation record as text: a fixed first line, then a key, a tab and a value on
 * each line. write() refuses values the line format cannot hold; read() wants the exact first
 * line, known keys, a folder and an executable, and fills *out only when all of that holds. The
 * arg lines keep the order of the arguments.
 */
#include "updater/install_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane::updater {
namespace {

constexpr char kJournalMagic[] = "corvane-install 1";

}  // namespace

bool InstallJournal::write(const QString& path, QString* error) const
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Не удалось записать журнал обновления \"%1\": %2").arg(path, why);
        return false;
    };
    QStringList values{installDir, executable};
    values += arguments;
    // A line break inside a value would read back as a line of its own, so it is refused before
    // the existing file is touched.
    for (const QString& v : values)
        if (v.contains(QLatin1Char('\n')))
            return fail(QStringLiteral("перевод строки в \"%1\"").arg(v));
    QByteArray text = QByteArray(kJournalMagic) + '\n';
    text += "dir\t" + installDir.toUtf8() + '\n';
    text += "exe\t" + executable.toUtf8() + '\n';
    for (const QString& a : arguments)
        text += "arg\t" + a.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    // A failed write is remembered by QSaveFile and makes commit() fail below.
    f.write(text);
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

bool InstallJournal::read(const QString& path, InstallJournal* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != kJournalMagic)
        return false;
    InstallJournal j;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        // Only the first tab separates, so a value may contain tabs. An empty argument still
        // leaves "arg" and a tab, and is kept.
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return false;
        const QByteArray key = line.left(tab);
        const QString value = QString::fromUtf8(line.mid(tab + 1));
        if (key == "dir")
            j.installDir = value;
        else if (key == "exe")
            j.executable = value;
        else if (key == "arg")
            j.arguments << value;
        else
            return false;
    }
    if (j.installDir.isEmpty() || j.executable.isEmpty())
        return false;
    *out = j;
    return true;
}

}  // namespace corvane::updater
