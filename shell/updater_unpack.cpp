/*
 * Takes the updater out of a zip archive held in memory, writes it into the data root as an
 * executable file and starts it. startUpdater runs unpackUpdater first and launches only if that
 * succeeded; each failure leaves its text in *error, which must not be null. The data root is
 * joined to the file name as it is, so it has to end with a separator.
 */
#include "shell/updater_unpack.h"

#include "shell/files.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace corvane {
namespace {

constexpr char kUpdaterName[] = "updater";

struct ArchiveCloser {
    // zip_discard closes the archive without writing any changes and also releases the source it
    // owns.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

QString updaterCommandLine(const QString& dataRoot, bool beta)
{
    // The quotes keep a path with blanks in one piece: "/my data/" with beta gives "/my
    // data/updater" in quotes, followed by beta.
    QString line = QLatin1Char('"') + dataRoot + QLatin1String(kUpdaterName) + QLatin1Char('"');
    if (beta)
        line += QStringLiteral(" beta");
    return line;
}

bool unpackUpdater(const QByteArray& packed, const QString& dataRoot, QString* error)
{
    if (packed.isEmpty()) {
        *error = QStringLiteral("в программе нет архива программы обновления");
        return false;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer; it reads straight from `packed`, which must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(packed.constData(), zip_uint64_t(packed.size()), 0, &zerr);
    std::unique_ptr<zip_t, ArchiveCloser> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &zerr) : nullptr);
    if (!archive) {
        // An opened archive owns the source, but after a failed open it is still ours to free.
        if (source)
            zip_source_free(source);
        *error = QStringLiteral("архив программы обновления повреждён: %1")
                     .arg(QString::fromLocal8Bit(zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    zip_stat_t st;
    // Declared after the archive, so the entry is closed before it.
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_stat(archive.get(), kUpdaterName, 0, &st) == 0 ? zip_fopen(archive.get(), kUpdaterName, 0) : nullptr);
    if (!entry || !(st.valid & ZIP_STAT_SIZE)) {
        *error = QStringLiteral("в архиве программы обновления нет файла %1").arg(QLatin1String(kUpdaterName));
        return false;
    }
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    // An error (-1) and a short read both fail this comparison.
    if (zip_fread(entry.get(), bytes.data(), st.size) != zip_int64_t(st.size)) {
        *error = QStringLiteral("архив программы обновления не читается: %1")
                     .arg(QString::fromLocal8Bit(zip_strerror(archive.get())));
        return false;
    }
    const QString path = dataRoot + QLatin1String(kUpdaterName);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves an existing updater as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("файл %1 не записан: %2").arg(path, out.errorString());
        return false;
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                    | QFileDevice::ExeOther);
    return true;
}

bool startUpdater(const QByteArray& packed, const QString& dataRoot, bool beta,
                  const std::function<bool(const QString&)>& launch, QString* error)
{
    if (!unpackUpdater(packed, dataRoot, error))
        return false;
    const QString line = updaterCommandLine(dataRoot, beta);
    // An empty `launch` means the real process start; a given one receives the same command line.
    const bool started = launch ? launch(line) : RunProcess(line, false, true);
    if (!started)
        *error = QStringLiteral("программа обновления не запустилась: %1").arg(line);
    return started;
}

}  // namespace corvane
