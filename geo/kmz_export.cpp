/*
 * Writes the bookmarks table as a KMZ file: a zip archive holding a KML document and the icon its
 * placemarks use. exportKmz drives the steps in order: rows are read, turned into text, encoded as
 * UTF-16, packed with the drawn icon in memory, and only then written to disk. A failed query or
 * archive therefore never touches the target path. Errors travel up through the optional error
 * string, with false or an empty array as the sign of failure.
 */
#include "geo/kmz_export.h"

#include "shell/numtext.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <zip.h>

namespace corvane {

namespace {

// Character data of an element: &, < and > escaped.
QString xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// An attribute value: the quote escaped too.
QString xmlAttribute(const QString& s)
{
    QString out = xmlText(s);
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

}  // namespace

bool readKmzRows(QSqlDatabase db, std::vector<KmzRow>& rows, QString* error)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT b_name, comment, b_lon, b_lat FROM bookmarks ORDER BY id"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    int position = 0;
    while (q.next()) {
        // Counts skipped rows too, as it becomes the placemark id: if the second of three rows has
        // no position, the ids are 1 and 3.
        ++position;
        const double lon = q.value(2).toDouble();
        const double lat = q.value(3).toDouble();
        if (q.value(2).isNull() || q.value(3).isNull() || lon == 255 || lat == 255)
            continue;
        KmzRow r;
        r.position = position;
        r.name = q.value(0).toString();
        r.comment = q.value(1).toString();
        r.lon = lon;
        r.lat = lat;
        rows.push_back(std::move(r));
    }
    return true;
}

QString kmlNumber(double x)
{
    const QString general = NumText(x);
    if (!general.contains(QLatin1Char('E')))
        return general;
    // Rewrites an exponent form in plain decimals: 0.00001 becomes 0.000010000000000 and, with the
    // end zeros cut, 0.00001. The cutting stops at the decimal point, so zeros of the whole part
    // stay; a value too small for 15 decimals ends as 0.
    QString fixed = QString::number(x, 'f', 15);
    while (fixed.endsWith(QLatin1Char('0')))
        fixed.chop(1);
    if (fixed.endsWith(QLatin1Char('.')))
        fixed.chop(1);
    return fixed;
}

QString kmlDocumentText(const QString& baseName, const std::vector<KmzRow>& rows)
{
    // Used both as the Style id and in each styleUrl, which must match for the icon to apply; trip
    // gives trip_Style_00000000.
    const QString style = xmlAttribute(baseName) + QStringLiteral("_Style_00000000");
    QString t;
    t += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    t += QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">");
    t += QStringLiteral("<Document xmlns=\"\"><mapName>Earth</mapName><name>doc.kml</name>");
    t += QStringLiteral("<Style id=\"") + style + QStringLiteral("\">");
    t += QStringLiteral("<IconStyle><scale>1.0</scale><heading>00000000</heading>"
                        "<Icon><href>files/defnote.png</href></Icon>"
                        "<hotSpot x=\"0.5\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/></IconStyle>");
    t += QStringLiteral("<LabelStyle><color>ff000000</color><scale>1</scale><face>Arial</face>"
                        "<visible>0</visible><style>00000000</style></LabelStyle>");
    t += QStringLiteral("<ListStyle/></Style>");
    for (const KmzRow& r : rows) {
        t += QStringLiteral("<Placemark id=\"%1\">").arg(r.position);
        t += QStringLiteral("<name>") + xmlText(r.name) + QStringLiteral("</name>");
        t += QStringLiteral("<visibility>1</visibility>");
        t += QStringLiteral("<description>") + xmlText(r.comment) + QStringLiteral("</description>");
        t += QStringLiteral("<styleUrl>#") + style + QStringLiteral("</styleUrl>");
        t += QStringLiteral("<Point><coordinates>") + kmlNumber(r.lon) + QLatin1Char(',') + kmlNumber(r.lat)
            + QStringLiteral(",0</coordinates></Point></Placemark>");
    }
    t += QStringLiteral("</Document></kml>");
    // No line breaks anywhere: a comment's own breaks go as references.
    t.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    // Both replacements must follow the escaping in xmlText, which would otherwise turn the & of a
    // reference into &amp;. The fixed markup has no breaks, so only bookmark text and the style
    // name can be affected.
    t.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    return t;
}

QByteArray utf16le(const QString& text)
{
    // The byte order mark FF FE comes first, then each unit with its low byte first: A (0x0041)
    // gives 41 00. Surrogate pairs are already two units and pass through unchanged.
    QByteArray out;
    out.reserve(2 + text.size() * 2);
    out.append('\xFF');
    out.append('\xFE');
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray defnotePng()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A pin: a round head over a point at the bottom centre (the hot spot).
    QPainterPath pin;
    pin.moveTo(12, 23);
    pin.cubicTo(9, 16, 3, 13, 3, 8.5);
    // Starts at the left end (3, 8.5), where the first curve stopped, and sweeps clockwise over
    // the top to (21, 8.5). The last curve mirrors the first about x = 12.
    pin.arcTo(3, 0, 18, 17, 180, -180);
    pin.cubicTo(21, 13, 15, 16, 12, 23);
    p.setPen(QPen(QColor(0x70, 0x10, 0x10), 1.2));
    p.setBrush(QColor(0xd8, 0x30, 0x30));
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 8.5), 3.5, 3.5);
    // Painting must be finished before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray kmzArchive(const QByteArray& docKml, const QByteArray& icon, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!target) {
        zip_error_fini(&ze);
        return fail(QStringLiteral("архив не создан"));
    }
    // The opened archive takes over one reference and drops it on close or discard; this extra one
    // keeps the buffer alive to be read afterwards.
    zip_source_keep(target);
    zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
    if (!z) {
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        zip_source_free(target);
        return fail(why);
    }
    zip_error_fini(&ze);
    const auto addEntry = [z](const char* name, const QByteArray& bytes) {
        // With 0 as the last argument libzip neither copies nor frees the bytes, so they must stay
        // valid until zip_close has read them. zip_file_add owns the source only on success, hence
        // the free on failure.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!s)
            return false;
        if (zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            return false;
        }
        return true;
    };
    if (!addEntry(kDocEntry, docKml) || !addEntry(kIconEntry, icon)) {
        // The message belongs to the archive, so it is copied before the discard.
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        zip_source_free(target);
        return fail(why);
    }
    // The entries are compressed and written to the buffer here. A failed close leaves the archive
    // open, so it still has to be discarded.
    if (zip_close(z) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        zip_source_free(target);
        return fail(why);
    }
    QByteArray out;
    zip_stat_t st;
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        // A short read is treated as no archive: an empty result is what callers take as failure.
        if (got != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(target);
    if (out.isEmpty())
        return fail(QStringLiteral("архив не прочитан из памяти"));
    return out;
}

bool exportKmz(QSqlDatabase db, const QString& path, QString* error)
{
    std::vector<KmzRow> rows;
    if (!readKmzRows(db, rows, error))
        return false;
    const QString base = QFileInfo(path).completeBaseName();
    const QByteArray archive = kmzArchive(utf16le(kmlDocumentText(base, rows)), defnotePng(), error);
    if (archive.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace corvane
