/*
 * Keeps the progress of a download made in byte ranges as lines of key=value text. split() lays
 * out the ranges, save() stores them with the URL, size and validator, and load() brings them
 * back. load() checks only the form; matches() decides whether the state fits the download at
 * hand.
 */
#include "updater/download_state.h"

#include <QFile>
#include <QSaveFile>

namespace corvane::updater {

qint64 DownloadState::bytesDone() const
{
    qint64 n = 0;
    for (const DownloadPart& p : parts)
        n += p.done;
    return n;
}

bool DownloadState::matches(const QString& u, qint64 s, const QByteArray& v) const
{
    // An unknown size or empty validator refuses a resume even when both sides agree: equal blanks
    // prove nothing about the content.
    return url == u && size == s && size > 0 && validator == v && !validator.isEmpty() && !parts.isEmpty();
}

QList<DownloadPart> DownloadState::split(qint64 size, int count)
{
    QList<DownloadPart> parts;
    if (size <= 0 || count < 1)
        return parts;
    // Gives each part at least one byte: size 2 with count 4 makes two parts. Otherwise step would
    // be 0 and the first part would end at -1, the mark of an unknown size.
    count = int(qMin<qint64>(count, size));
    const qint64 step = size / count;
    for (int i = 0; i < count; ++i) {
        DownloadPart p;
        p.from = i * step;
        // The last part takes the remainder: 10 bytes in 3 parts give 0-2, 3-5 and 6-9.
        p.to = i == count - 1 ? size - 1 : (i + 1) * step - 1;
        parts.append(p);
    }
    return parts;
}

bool DownloadState::save(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "url=" + url.toUtf8() + "\nsize=" + QByteArray::number(size) + "\nvalidator=" + validator + '\n';
    for (const DownloadPart& p : parts)
        text += "part=" + QByteArray::number(p.from) + ' ' + QByteArray::number(p.to) + ' ' + QByteArray::number(p.done)
                + '\n';
    f.write(text);
    return f.commit();
}

bool DownloadState::load(const QString& path, DownloadState* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    DownloadState s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "url") {
            s.url = QString::fromUtf8(value);
        } else if (key == "size") {
            s.size = value.toLongLong();
        } else if (key == "validator") {
            s.validator = value;
        } else if (key == "part") {
            const QList<QByteArray> v = value.split(' ');
            if (v.size() != 3)
                return false;
            DownloadPart p{v.at(0).toLongLong(), v.at(1).toLongLong(), v.at(2).toLongLong()};
            if (p.done < 0 || (p.to >= 0 && p.done > p.length()))
                return false;
            s.parts.append(p);
        }
    }
    *out = s;
    return true;
}

}  // namespace corvane::updater
