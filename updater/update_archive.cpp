/*
 * Checks an update zip through libzip and unpacks it into a staging folder. verify() walks the
 * entries, refuses unacceptable names and symbolic links, reads every file to its end and collects
 * names and modes in m_entries. extractTo() works from that list, calling verify() itself when it
 * is empty, and opens the archive a second time to write the files. Both leave the reason for a
 * failure in m_error.
 */
#include "updater/update_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace corvane::updater {
namespace {

struct ArchiveCloser {
    // zip_discard() closes the archive without writing anything back.
    void operator()(zip_t* a) const { zip_discard(a); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openArchive(const QString& path, QString* error)
{
    int code = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks on opening. On failure the returned
    // pointer is null and the closer does not run.
    zip_t* a = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!a) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        *error = QStringLiteral("Файл обновления не является zip-архивом: %1").arg(QString::fromLocal8Bit(zip_error_strerror(&err)));
        zip_error_fini(&err);
    }
    return Archive(a);
}

constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kLinkType = 0120000;

}  // namespace

UpdateArchive::UpdateArchive(QString zipPath)
    : m_path(std::move(zipPath))
{
}

bool UpdateArchive::isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;  // a drive letter
    // Backslashes count as separators too, so "a\..\b" is refused. Only a whole ".." part matters:
    // "a..b" passes.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (p == QLatin1String(".."))
            return false;
    return true;
}

bool UpdateArchive::verify()
{
    m_entries.clear();
    m_error.clear();
    Archive a = openArchive(m_path, &m_error);
    if (!a)
        return false;
    const zip_int64_t n = zip_get_num_entries(a.get(), 0);
    if (n <= 0) {
        m_error = QStringLiteral("Архив обновления пуст");
        return false;
    }
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(a.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A name that libzip cannot give becomes empty, which isSafeName() refuses.
        const QString name = QString::fromUtf8(raw ? raw : "");
        if (!isSafeName(name)) {
            m_error = QStringLiteral("Недопустимое имя в архиве обновления: \"%1\"").arg(name);
            return false;
        }
        ArchiveEntry e;
        e.name = name;
        e.isDir = name.endsWith(QLatin1Char('/'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(a.get(), zip_uint64_t(i), 0, &opsys, &attr) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            // Zips made on Unix keep the file mode in the upper 16 bits. For 0x81A40000 the mode
            // is 0100644: its type bits, 0100000, are not those of a link, and 0644 is kept as the
            // permissions.
            const zip_uint32_t mode = attr >> 16;
            if ((mode & kTypeMask) == kLinkType) {
                m_error = QStringLiteral("Символическая ссылка в архиве обновления: \"%1\"").arg(name);
                return false;
            }
            e.mode = int(mode & 07777);
        }
        if (!e.isDir) {
            std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(a.get(), zip_uint64_t(i), 0));
            if (!f) {
                m_error = QStringLiteral("Повреждён файл \"%1\" в архиве обновления: %2")
                              .arg(name, QString::fromLocal8Bit(zip_strerror(a.get())));
                return false;
            }
            zip_int64_t got = 0;
            // The data is thrown away; reading to the end makes libzip compare the checksum, and a
            // mismatch comes back as a negative count.
            while ((got = zip_fread(f.get(), buf.data(), zip_uint64_t(buf.size()))) > 0) {
            }
            if (got < 0) {
                m_error = QStringLiteral("Повреждён файл \"%1\" в архиве обновления: %2")
                              .arg(name, QString::fromLocal8Bit(zip_file_strerror(f.get())));
                return false;
            }
        }
        m_entries.append(e);
    }
    return true;
}

bool UpdateArchive::extractTo(const QString& stagingDir, InstallReport* report)
{
    if (m_entries.isEmpty() && !verify())
        return false;
    // The folder is deleted with all its contents, so it must hold nothing else. This also clears
    // what an extraction that failed midway left behind.
    QDir staging(stagingDir);
    if (staging.exists() && !staging.removeRecursively()) {
        m_error = QStringLiteral("Не удалось очистить папку \"%1\"").arg(stagingDir);
        return false;
    }
    if (!QDir().mkpath(stagingDir)) {
        m_error = QStringLiteral("Не удалось создать папку \"%1\"").arg(stagingDir);
        return false;
    }
    Archive a = openArchive(m_path, &m_error);
    if (!a)
        return false;
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const ArchiveEntry& e = m_entries.at(i);
        const QString target = staging.filePath(e.name);
        if (e.isDir) {
            if (!QDir().mkpath(target)) {
                m_error = QStringLiteral("Не удалось создать папку \"%1\"").arg(target);
                return false;
            }
            continue;
        }
        // The archive need not list a folder before its files, or at all.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Entries are found again by name, since m_entries holds no archive index.
        const zip_int64_t index = zip_name_locate(a.get(), e.name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        std::unique_ptr<zip_file_t, FileCloser> f(index < 0 ? nullptr : zip_fopen_index(a.get(), zip_uint64_t(index), 0));
        QFile out(target);
        if (!f || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("Не удалось распаковать \"%1\": %2").arg(e.name, f ? out.errorString() : QStringLiteral("нет в архиве"));
            return false;
        }
        zip_int64_t got = 0;
        while ((got = zip_fread(f.get(), buf.data(), zip_uint64_t(buf.size()))) > 0) {
            if (out.write(buf.constData(), got) != got) {
                m_error = QStringLiteral("Не удалось записать \"%1\": %2").arg(target, out.errorString());
                return false;
            }
        }
        // QFile buffers its writes, so a full disk may show only at flush(); close() returns no
        // result to check.
        if (got < 0 || !out.flush()) {
            m_error = QStringLiteral("Не удалось распаковать \"%1\"").arg(e.name);
            return false;
        }
        out.close();
        // chmod() sets the bits as stored, regardless of the umask. A mode of 0 leaves the file
        // with the permissions it was created with.
        if (e.mode)
            ::chmod(QFile::encodeName(target).constData(), mode_t(e.mode));
        // Progress counts entries, not bytes, and rounds down: the third of 8 gives 37.
        // Directories report nothing.
        if (report)
            report->percent(int((i + 1) * 100 / m_entries.size()));
    }
    return true;
}

}  // namespace corvane::updater
