#pragma once
// Update archives built by the tests: entries with their bytes and Unix
// modes, stored or deflated, written with libzip.
#include <QByteArray>
#include <QList>
#include <QString>

#include <zip.h>

namespace corvane::test {

struct ZipItem {
    QString name;
    QByteArray data;
    int mode = 0644;
    bool symlink = false;
};

// False when the archive could not be written.
inline bool writeZip(const QString& path, const QList<ZipItem>& items, bool store = false)
{
    int err = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const ZipItem& it : items) {
        zip_source_t* src = zip_source_buffer(z, it.data.constData(), zip_uint64_t(it.data.size()), 0);
        const zip_int64_t i = zip_file_add(z, it.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        if (store)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        const zip_uint32_t type = it.symlink ? 0120000 : 0100000;
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (type | zip_uint32_t(it.mode)) << 16);
    }
    return zip_close(z) == 0;
}

}  // namespace corvane::test
