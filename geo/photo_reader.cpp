/*
 * Reads a photo list line by line and appends each new photo to the caller's vector.
 * parse_klm_bytes walks one line index forward through the fixed order placemark, name, snippet,
 * description, coordinates. A placemark that breaks the order is dropped and the search resumes at
 * the following line, whereas unreadable coordinates stop the reading with an error.
 * parse_klm_file only loads the bytes.
 */
#include "geo/photo_reader.h"

#include <QFile>
#include <QSet>

#include "geo/byte_lines.h"
#include "shell/strings.h"

namespace corvane {

namespace {

// Entities removed, then decoded from UTF-8.
QString photoTextCleaned(const QByteArray& raw)
{
    // Latin-1 maps each byte to one character and back, so `cut` can work on a QString without
    // disturbing the UTF-8 bytes, which are decoded last.
    return QString::fromUtf8(cut(QString::fromLatin1(raw)).toLatin1());
}

bool plainNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
}

// 17 significant digits tell any two different doubles apart. The name comes last, so a "|" inside
// it cannot be confused with the separators.
QString key(double lon, double lat, const QString& name)
{
    return QString::number(lon, 'g', 17) + QLatin1Char('|') + QString::number(lat, 'g', 17) + QLatin1Char('|')
           + name;
}

}  // namespace

PhotoReadResult parse_klm_bytes(const QByteArray& bytes, std::vector<pano>& into)
{
    PhotoReadResult r;
    const QList<QByteArray> lines = byteLines(bytes);
    const qsizetype n = lines.size();
    QSet<QString> seen;
    // Photos from earlier calls count as seen, so reading several files into one vector keeps them
    // unique.
    for (const pano& p : into)
        seen.insert(key(p.lon, p.lat, p.name));
    qsizetype i = 0;
    while (i < n) {
        // 1. The placemark line.
        if (lines[i++].trimmed().toLower() != "<placemark>")
            continue;
        // 2.-4. Name, snippet, the description's opening line.
        QByteArray name, snippet;
        if (i >= n || !textBetween(lines[i++], "<name>", "</name>", name))
            continue;
        if (i >= n || !textBetween(lines[i++], "<snippet>", "</snippet>", snippet))
            continue;
        if (i >= n)
            break;
        const QByteArray open = lines[i++];
        if (!open.toLower().contains("<description><![cdata["))
            continue;
        QStringList description;
        // A description closed on its opening line stays empty; otherwise only the lines between
        // the opening and closing ones are kept.
        if (!open.toLower().contains("</description>")) {
            while (i < n && !lines[i].toLower().contains("</description>"))
                description << QString::fromUtf8(lines[i++]);
            if (i >= n)
                break;  // the file ends inside the placemark
            ++i;
            // A last line holding the CDATA end mark is markup, not description text.
            if (!description.isEmpty() && description.last().contains(QLatin1String("]]>")))
                description.removeLast();
        }
        // 5. The coordinates line.
        while (i < n && !lines[i].toLower().contains("<coordinates>"))
            ++i;
        if (i >= n)
            break;
        const qsizetype coordLine = i;
        QByteArray coords;
        if (!textBetween(lines[i++], "<coordinates>", "</coordinates>", coords))
            continue;
        const QString text = photoTextCleaned(coords);
        const qsizetype c1 = text.indexOf(QLatin1Char(','));
        const QString lonText = c1 < 0 ? QString() : text.left(c1);
        QString rest = text.mid(c1 + 1);
        // For "37.5,55.7,0" the rest is "55.7,0", cut to "55.7,", and the latitude ends at its
        // comma. At least one character must therefore follow the second comma; "37.5,55.7" is
        // reported as unreadable.
        rest.chop(1);
        const qsizetype c2 = rest.indexOf(QLatin1Char(','));
        const QString latText = c2 < 0 ? QString() : rest.left(c2);
        pano p;
        if (!plainNumber(lonText, p.lon) || !plainNumber(latText, p.lat)) {
            r.ok = false;
            r.error = QStringLiteral("строка %1: координаты не прочитаны").arg(coordLine + 1);
            return r;
        }
        // 6. Once per position and name.
        p.name = photoTextCleaned(name);
        p.snippet = photoTextCleaned(snippet);
        const QString k = key(p.lon, p.lat, p.name);
        if (seen.contains(k))
            continue;
        seen.insert(k);
        p.description = std::move(description);
        into.push_back(std::move(p));
        ++r.added;
    }
    return r;
}

PhotoReadResult parse_klm_file(const QString& path, std::vector<pano>& into)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse_klm_bytes(f.readAll(), into);
}

}  // namespace corvane
