// The language of the last run, kept in language.txt: a start switches to
// it, a switch is written down, and setting the language the file already
// names leaves the file as it is (no synced rewrite on every start).
#include "app/language_memory.h"
#include "shell/language.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Seconds since the file was last modified.
qint64 age(const QString& path)
{
    return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTimeUtc());
}

bool writeAged(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush()
        && f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3), QFileDevice::FileModificationTime);
}

TEST(LanguageMemory, StartsInTheRememberedLanguageAndWritesOnlyAChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Language& lang = Language::instance();
    lang.scan(dir.path());  // Russian and the built-in English
    lang.setlanguage(0);
    const QString path = QDir(dir.path()).filePath(LanguageMemory::fileName());
    ASSERT_TRUE(writeAged(path, "english.lng"));
    {
        QObject owner;
        new LanguageMemory(dir.path(), &owner);
        EXPECT_EQ(lang.currentIndex(), 1);

        // The start-up sets the stored language again: the file stays.
        ASSERT_EQ(lang.setlanguage(1), 1);
        EXPECT_EQ(fileBytes(path), "english.lng");
        EXPECT_GT(age(path), 3600);

        ASSERT_EQ(lang.setlanguage(0), 0);
        EXPECT_EQ(fileBytes(path), "");
        EXPECT_LT(age(path), 3600);

        ASSERT_TRUE(writeAged(path, ""));
        ASSERT_EQ(lang.setlanguage(0), 0);
        EXPECT_GT(age(path), 3600);
        ASSERT_EQ(lang.setlanguage(1), 1);
        EXPECT_EQ(fileBytes(path), "english.lng");
    }
    lang.setlanguage(0);
}

}  // namespace
}  // namespace corvane
