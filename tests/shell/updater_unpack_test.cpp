// Unpacking the carried updater: the entry "updater" of the zip written
// into the data root, executable, replacing an older one; an archive that
// is missing, damaged or without the entry writes nothing.
#include "shell/updater_unpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace corvane {
namespace CORVANE_TU {

// A zip in memory holding `entries` (name, bytes).
QByteArray makeZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    // The archive is built through a real path, so the folder must outlive the final readAll; the
    // destructor of dir deletes it on return.
    QTemporaryDir dir;
    const QByteArray path = QDir(dir.path()).filePath(QStringLiteral("made.zip")).toLocal8Bit();
    int err = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!archive)
        return {};
    for (const auto& [name, bytes] : entries) {
        // With the last argument 0 libzip neither copies nor frees the bytes and reads them only
        // in zip_close, so the caller's entries must stay alive until then.
        zip_source_t* src = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // On success the archive owns src; after a failure it still belongs to the caller and has
        // to be freed here.
        if (zip_file_add(archive, name.constData(), src, ZIP_FL_OVERWRITE) < 0)
            zip_source_free(src);
    }
    // The file is written only now. An empty result stands for failure, which a caller can tell
    // apart because a zip with an entry is never empty.
    if (zip_close(archive) != 0)
        return {};
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(UpdaterUnpack, TheEntryReplacesTheOldUpdaterAndIsExecutable)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dataRoot = root.path() + QLatin1Char('/');
    {
        // The old file has 41 bytes and the new program 17, so overwriting without truncation
        // would leave a tail and fail the comparison. The inner block closes the file, which
        // flushes it, before the unpacking starts.
        QFile old(dataRoot + "updater");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older updater, longer than the new one");
    }
    const QByteArray program("#!/bin/sh\nexit 0\n");
    const QByteArray zip = makeZip({{"readme.txt", "other"}, {"updater", program}});
    ASSERT_FALSE(zip.isEmpty());
    QString error;
    ASSERT_TRUE(unpackUpdater(zip, dataRoot, &error)) << error.toStdString();
    EXPECT_EQ(readAll(dataRoot + "updater"), program);
    EXPECT_TRUE(QFileInfo(dataRoot + "updater").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(dataRoot + "readme.txt"));
}

TEST(UpdaterUnpack, ABadArchiveWritesNothingAndSaysWhy)
{
    const QByteArray good = makeZip({{"updater", "program"}});
    ASSERT_GT(good.size(), 40);
    // A zip's end record is 22 bytes when it has no comment, so 30 bytes take the whole record and
    // a piece of the directory before it.
    QByteArray cut = good;
    cut.chop(30);  // the central directory's end is gone
    // The last row holds an entry whose path merely ends in updater: the name has to match as a
    // whole.
    const struct {
        const char* label;
        QByteArray packed;
        const char* why;
    } cases[] = {
        {"missing", {}, "нет архива"},
        {"not a zip", "plain text, not an archive", "повреждён"},
        {"cut", cut, "повреждён"},
        {"no entry", makeZip({{"bin/updater", "program"}}), "нет файла updater"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir root;
        QString error;
        EXPECT_FALSE(unpackUpdater(c.packed, root.path() + QLatin1Char('/'), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        // Each case has a fresh folder, so this also catches a partly written updater.
        EXPECT_TRUE(QDir(root.path()).isEmpty());
    }
}

TEST(UpdaterUnpack, AnUnwritableFolderAndALaunchThatFailsAreReported)
{
    const QByteArray zip = makeZip({{"updater", "program"}});
    QString error;
    EXPECT_FALSE(unpackUpdater(zip, QStringLiteral("/nonexistent-folder/of/updates/"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("файл /nonexistent-folder/of/updates/updater не записан")))
        << error.toStdString();

    QTemporaryDir root;
    const QString dataRoot = root.path() + QLatin1Char('/');
    QStringList lines;
    // Stands in for the launch: it keeps the command line and returns false, as if the program
    // could not be started.
    const auto refuse = [&](const QString& line) {
        lines << line;
        return false;
    };
    // The zip is good, so unpacking succeeds and the error can come only from the launch. The path
    // is quoted, and true adds the word beta.
    EXPECT_FALSE(startUpdater(zip, dataRoot, true, refuse, &error));
    EXPECT_EQ(lines, QStringList{"\"" + dataRoot + "updater\" beta"});
    EXPECT_EQ(error, QStringLiteral("программа обновления не запустилась: ") + lines.value(0));
    // Nothing is started when the unpacking failed.
    lines.clear();
    EXPECT_FALSE(startUpdater({}, dataRoot, false, refuse, &error));
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
}  // namespace corvane
