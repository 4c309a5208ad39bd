#pragma once
// The download state file ("<target>.Status"): what a paused or broken
// download needs to go on where it stopped. A resume is allowed only when
// the URL, the size and the validator (ETag, else Last-Modified) still match.
#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane::updater {

struct DownloadPart {
    qint64 from = 0;
    qint64 to = -1;  // inclusive; -1: to the end of an unknown size
    qint64 done = 0;

    qint64 length() const { return to < 0 ? -1 : to - from + 1; }
    bool finished() const { return to >= 0 && done >= length(); }
};

struct DownloadState {
    QString url;
    qint64 size = 0;
    QByteArray validator;
    QList<DownloadPart> parts;

    qint64 bytesDone() const;
    bool matches(const QString& url, qint64 size, const QByteArray& validator) const;

    // `count` parts covering [0, size).
    static QList<DownloadPart> split(qint64 size, int count);

    bool save(const QString& path) const;
    static bool load(const QString& path, DownloadState* out);
};

}  // namespace corvane::updater
