/*
 * Restores the interface language from a small file at construction and writes it back on later
 * switches. The constructor looks the stored name up among the known languages, switches if
 * needed, and only then subscribes remember() to languageChanged, so restoring does not write the
 * file again.
 */
#include "app/language_memory.h"

#include "shell/language.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace corvane {

LanguageMemory::LanguageMemory(QString dataRoot, QObject* parent)
    : QObject(parent), path_(QDir(dataRoot).filePath(fileName()))
{
    Language& language = Language::instance();
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        const QString chosen = QString::fromUtf8(file.readAll()).trimmed();
        const QList<Language::Info> known = language.languages();
        for (int i = 0; i < known.size(); ++i) {
            if (known[i].fileName.compare(chosen, Qt::CaseInsensitive) == 0) {
                if (i != language.currentIndex())
                    language.setlanguage(i);
                break;
            }
        }
    }
    connect(&language, &Language::languageChanged, this, [this](int index) { remember(index); });
}

void LanguageMemory::remember(int index) const
{
    const QList<Language::Info> known = Language::instance().languages();
    // Index 0 and an index outside the list both store an empty name: with 3 languages, only 1 and
    // 2 store a file name.
    const QString chosen = index > 0 && index < known.size() ? known[index].fileName : QString();
    const QByteArray bytes = chosen.toUtf8();
    // The start-up sets the language it read, so mostly the file names it
    // already: left as it is, that costs no synced write.
    {
        QFile current(path_);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return;
    }
    // QSaveFile replaces the old file only at commit(), so an interrupted write leaves the former
    // choice readable.
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

}  // namespace corvane
