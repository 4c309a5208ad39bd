/*
 * Pulls named, linked outlines out of KML text and finds such files in a folder tree. The parser
 * is no XML reader: it walks forward line by line through fixed stages (placemark, description,
 * name, link, coordinates) and depends on the line layout, so tags are searched for within a line
 * and never across two. An object joins the list once its coordinates are closed, and text that
 * ends earlier stops the parse with the objects gathered so far.
 */
#include "geo/wiki_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "map/projection.h"

#include <cmath>

namespace corvane {

QString fix_amp_quot(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("&amp;quot;"), QStringLiteral("\""));
    return out;
}

namespace {

// The lines of a text, without their line ends.
class Lines {
public:
    explicit Lines(const QByteArray& bytes) : bytes_(bytes) {}
    bool next(QByteArray& line)
    {
        if (pos_ >= bytes_.size())
            return false;
        qsizetype end = bytes_.indexOf('\n', pos_);
        if (end < 0)
            end = bytes_.size();
        line = bytes_.mid(pos_, end - pos_);
        if (line.endsWith('\r'))
            line.chop(1);
        // Steps past the line end. Without a final newline this lands beyond the size, which the
        // check at the top takes as the end.
        pos_ = end + 1;
        return true;
    }

private:
    // Held by reference, so the bytes must outlive this object.
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

// Only the line is lowered, so `tag` has to be given in lower case.
bool has(const QByteArray& line, const char* tag)
{
    return line.toLower().contains(tag);
}

}  // namespace

OverlayReadResult parse_wiki_bytes(const QByteArray& bytes, const OverlayConvert& convert,
                                   wiki_kml_p& list)
{
    OverlayReadResult result;
    Lines lines(bytes);
    QByteArray line;
    for (;;) {
        // 1-2: the placemark and its description.
        bool found = false;
        while (lines.next(line))
            if (has(line, "<placemark")) {
                found = true;
                break;
            }
        if (!found)
            return result;
        found = false;
        while (lines.next(line))
            if (has(line, "<description>")) {
                found = true;
                break;
            }
        if (!found)
            return result;
        // 3: the name two lines on, up to "<br>".
        if (!lines.next(line) || !lines.next(line))
            return result;
        QString name = QString::fromUtf8(line);
        const qsizetype br = name.indexOf(QStringLiteral("<br>"), 0, Qt::CaseInsensitive);
        if (br >= 0)
            name.truncate(br);
        wik w;
        w.name = fix_amp_quot(name.trimmed());
        // 4: the link on the next line.
        if (!lines.next(line))
            return result;
        const QString linkLine = QString::fromUtf8(line);
        const qsizetype href = linkLine.indexOf(QStringLiteral("<a href="), 0, Qt::CaseInsensitive);
        if (href >= 0) {
            // The tag text is 8 characters long and the ninth is the opening quote. In <a
            // href="x/y"> the link starts at 9 and '>' stands at 13, so 13 - 1 - 9 = 3 characters
            // are taken, without the closing quote. With no '>' the link stays empty.
            const qsizetype from = href + 9;
            const qsizetype gt = linkLine.indexOf(QLatin1Char('>'), from);
            if (gt - 1 > from)
                w.link = linkLine.mid(from, gt - 1 - from);
        }
        // 5: the coordinates, that line included.
        while (!has(line, "<coordinates>"))
            if (!lines.next(line))
                return result;
        // 6: one vertex per line up to the closing tag.
        bool closed = has(line, "</coordinates>");
        while (!closed) {
            if (!lines.next(line))
                return result;  // not closed: the object is dropped
            closed = has(line, "</coordinates>");
            // A vertex needs two commas: "30.5,50.4,0" has them at 4 and 9, giving 30.5 and 50.4,
            // and the height is ignored. A line with fewer, such as a bare closing tag, is
            // skipped.
            const qsizetype c1 = line.indexOf(',');
            const qsizetype c2 = c1 >= 0 ? line.indexOf(',', c1 + 1) : -1;
            if (c2 < 0)
                continue;
            bool okLon = false, okLat = false;
            const double lon = QString::fromLatin1(line.left(c1)).trimmed().toDouble(&okLon);
            const double lat =
                QString::fromLatin1(line.mid(c1 + 1, c2 - c1 - 1)).trimmed().toDouble(&okLat);
            // A bad number ends the whole parse; objects already in the list stay there, and the
            // current one is dropped.
            if (!okLon || !okLat || !std::isfinite(lon) || !std::isfinite(lat)) {
                result.ok = false;
                result.error = QStringLiteral("координата не является числом: ")
                               + QString::fromLatin1(line.left(40));
                return result;
            }
            // A point with either coordinate at 255 or above is left out, but its object is kept.
            if (lon < 255 && lat < 255)
                w.points.push_back(convert ? convert(lon, lat) : QPointF(lon, lat));
        }
        list.push_back(std::move(w));
    }
}

OverlayReadResult parse_wiki_file(const QString& file, bool toPixels, int zoom, int baseMapType,
                                  wiki_kml_p& list)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse_wiki_bytes(f.readAll(), overlayPixels(toPixels, zoom, baseMapType), list);
}

void FindFile(const QString& folder, const QString& ext, QStringList& found)
{
    const QString suffix = QLatin1Char('.') + ext;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList here;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix, Qt::CaseSensitive))
            here << path;
    }
    // Sorted because the iterator promises no order. The sort covers this call's files alone,
    // which go after whatever `found` already holds.
    here.sort();
    found += here;
}

// Takes the zoom from the second part of the path below the cache root: "w3/12/a.kml" gives 12.
// Another first part, fewer than three parts or a second part that is no number gives 0.
int wikiFileZoom(const QString& cacheRoot, const QString& path)
{
    QString rel = QDir(cacheRoot).relativeFilePath(path);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'));
    if (parts.size() < 3 || parts[0] != QLatin1String("w3"))
        return 0;
    bool ok = false;
    const int zoom = parts[1].toInt(&ok);
    return ok ? zoom : 0;
}

}  // namespace corvane
