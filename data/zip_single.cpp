/*
 * Packs one file into a new zip archive with libzip and reads such an archive back as a QIODevice.
 * zipSingleFile() first only describes the entry; the data is read, compressed and written inside
 * zip_close(), which is also where the progress and cancel callbacks run. ZipEntryReader::open()
 * checks the number of entries and the entry's name before it opens the data, and readData() then
 * pulls from it until the end or a failure.
 */
#include "data/zip_single.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace corvane {
namespace {

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // Copied into a QString before zip_error_fini() frees the text.
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

struct ProgressState {
    const ZipProgress* progress = nullptr;
    bool cancelled = false;
};

// Turns a share such as 0.5 into 50 for the caller. This callback cannot stop libzip itself, so a
// refusal is kept in `cancelled`, which onCancel() reports; once set, it stays set.
void onProgress(zip_t*, double done, void* ud)
{
    auto* s = static_cast<ProgressState*>(ud);
    if (s->progress && *s->progress && !(*s->progress)(int(done * 100)))
        s->cancelled = true;
}

int onCancel(zip_t*, void* ud)
{
    return static_cast<ProgressState*>(ud)->cancelled ? 1 : 0;
}

}  // namespace

bool zipSingleFile(const QString& filePath, const QString& zipPath, const ZipProgress& progress, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(filePath).isFile())
        return fail(QStringLiteral("файл %1 не найден").arg(filePath));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return fail(QStringLiteral("архив %1 не создан: %2").arg(zipPath, zipErrorText(code)));
    zip_source_t* src = zip_source_file(z, QFile::encodeName(filePath).constData(), 0, -1);
    if (!src) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        return fail(why);
    }
    const QByteArray name = QFileInfo(filePath).fileName().toUtf8();
    const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        // libzip takes over the source only when the entry is added, so after a failure it is
        // freed here; later on zip_discard() frees it with the archive.
        zip_source_free(src);
        zip_discard(z);
        return fail(why);
    }
    // Deflate at zlib's usual level 6, as the zip tool does: libzip's own
    // default is the best compression, several times slower on SQL text for
    // a few per cent of size.
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    // Must live until zip_close() returns, because the callbacks use it through a plain pointer.
    ProgressState state{&progress};
    zip_register_progress_callback_with_state(z, 0.01, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(z, onCancel, nullptr, &state);
    if (zip_close(z) < 0) {
        const QString why = state.cancelled ? QStringLiteral("прервано") : QString::fromLocal8Bit(zip_strerror(z));
        // A failed zip_close() leaves the handle open, so it still has to be given up; the error
        // text is taken from it first.
        zip_discard(z);
        return fail(QStringLiteral("архив %1 не записан: %2").arg(zipPath, why));
    }
    return true;
}

bool looksLikeZip(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes gives a shorter array, which equals neither mark.
    const QByteArray head = f.read(4);
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

ZipEntryReader::ZipEntryReader(QString zipPath) : path_(std::move(zipPath)) {}

ZipEntryReader::~ZipEntryReader()
{
    release();
}

// Closes the entry before the archive it belongs to. The pointers are nulled, so open(), close()
// and the destructor can call it in any state. The entry's name and size stay readable afterwards.
void ZipEntryReader::release()
{
    if (file_)
        zip_fclose(file_);
    file_ = nullptr;
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
}

bool ZipEntryReader::open(OpenMode mode)
{
    // Compared as a whole: ReadOnly combined with another flag, such as Text, is refused too.
    if (mode != ReadOnly) {
        setErrorString(QStringLiteral("только чтение"));
        return false;
    }
    release();
    failed_ = false;
    eof_ = false;
    read_ = 0;
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path_).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        setErrorString(QStringLiteral("архив не читается: %1").arg(zipErrorText(code)));
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    if (entries != 1) {
        setErrorString(QStringLiteral("в архиве %1 файлов вместо одного").arg(entries));
        release();
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, 0, 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
        // The message belongs to the archive, so it is taken before release().
        setErrorString(QString::fromLocal8Bit(zip_strerror(archive_)));
        release();
        return false;
    }
    entryName_ = QString::fromUtf8(st.name);
    // -1 means that the archive does not state the size.
    entrySize_ = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    if (entryName_.contains(QLatin1Char('/')) || entryName_.contains(QLatin1Char('\\')) || entryName_.isEmpty()) {
        setErrorString(QStringLiteral("файл архива лежит в папке: %1").arg(entryName_));
        release();
        return false;
    }
    file_ = zip_fopen_index(archive_, 0, 0);
    if (!file_) {
        setErrorString(QString::fromLocal8Bit(zip_strerror(archive_)));
        release();
        return false;
    }
    // Comes last, so that isOpen() turns true only with the entry ready to read.
    return QIODevice::open(mode);
}

void ZipEntryReader::close()
{
    release();
    QIODevice::close();
}

bool ZipEntryReader::atEnd() const
{
    // `eof_` is set by a read that returns 0, so the end shows only after one read beyond the last
    // byte, and not while QIODevice still has bytes buffered.
    return !isOpen() || ((eof_ || failed_) && QIODevice::bytesAvailable() == 0);
}

qint64 ZipEntryReader::bytesAvailable() const
{
    // The 1 says that more may come, not how much: with nothing buffered the result is 1 until the
    // end or a failure, then 0.
    return (eof_ || failed_ ? 0 : 1) + QIODevice::bytesAvailable();
}

qint64 ZipEntryReader::readData(char* data, qint64 maxSize)
{
    // Reads after the end go on giving 0 and reads after a failure -1, without calling libzip
    // again.
    if (eof_ || failed_ || !file_)
        return eof_ ? 0 : -1;
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
        failed_ = true;
        setErrorString(QStringLiteral("архив повреждён: %1").arg(QString::fromLocal8Bit(zip_file_strerror(file_))));
        return -1;
    }
    if (n == 0)
        eof_ = true;
    read_ += n;
    return n;
}

}  // namespace corvane
