/*
 * Builds the request address for one of three place search services and reads the matching answer
 * into a list of named positions. placeSearchUrl and readPlaceAnswer both switch on the service,
 * so an answer must be read with the service that was asked. The readers scan the answer line by
 * line for fixed marks instead of parsing XML or JSON. After bad coordinates the geocoder reader
 * stops, while the other two note the first fault and go on with later lines.
 */
#include "geo/place_search.h"

#include <QStringDecoder>
#include <QtGlobal>

#include "shell/codings.h"
#include "shell/cp1251.h"
#include "geo/byte_lines.h"
#include "shell/strings.h"

namespace corvane {

namespace {

QString base(const char* variable, const char* fallback)
{
    const QByteArray v = qgetenv(variable);
    // A variable that is set but empty counts as not set.
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}

// UTF-8 when the bytes are UTF-8, else the bytes as they came (cp1251).
QString decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // A lone lead byte such as 0xD0 makes the decoder wait for more, giving neither an error nor
    // any text; the empty test sends such bytes to cp1251 as well.
    if (utf8.hasError() || (text.isEmpty() && !bytes.isEmpty()))
        return fromCp1251(bytes);
    return text;
}

// Entities removed from the bytes, then decoded.
QString placeTextCleaned(const QByteArray& raw)
{
    // The detour through Latin-1 keeps every byte value intact, so the choice between UTF-8 and
    // cp1251 is still made on the original bytes.
    return decoded(cut(QString::fromLatin1(raw)).toLatin1());
}

bool coordinateNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
}

// "lon,lat,h": the longitude before the first comma; of the rest without its
// last character, the latitude before the next comma.
bool coordinates(const QString& text, double& lon, double& lat)
{
    const qsizetype c1 = text.indexOf(QLatin1Char(','));
    if (c1 < 0)
        return false;
    QString rest = text.mid(c1 + 1);
    // "37.6,55.7,0" leaves "55.7,0", then "55.7,", whose comma ends the latitude. Text without a
    // second comma, or with nothing after it, is refused.
    rest.chop(1);
    const qsizetype c2 = rest.indexOf(QLatin1Char(','));
    return c2 >= 0 && coordinateNumber(text.left(c1), lon) && coordinateNumber(rest.left(c2), lat);
}

QString lineFault(qsizetype line, const char* what)
{
    // Line indexes count from 0, the message counts from 1.
    return QStringLiteral("строка %1: %2").arg(line + 1).arg(QString::fromUtf8(what));
}

// The text of a span of `cls` in the line up to "</span>", tags removed.
bool spanText(const QByteArray& line, const QByteArray& cls, QByteArray& out)
{
    const QByteArray open = "<span class=\"" + cls + "\">";
    const qsizetype a = line.indexOf(open);
    if (a < 0)
        return false;
    const qsizetype from = a + open.size();
    const qsizetype b = line.indexOf("</span>", from);
    // A span that does not close on this line runs to the line's end.
    out = b < 0 ? line.mid(from) : line.mid(from, b - from);
    out = strip_tags(QString::fromLatin1(out)).toLatin1();
    return true;
}

}  // namespace

QString strip_tags(const QString& text)
{
    QString s = text;
    for (;;) {
        const qsizetype a = s.indexOf(QLatin1Char('<'));
        if (a < 0)
            break;
        // The search starts at the "<", so a ">" standing before it is left alone. "a<b>c</b>"
        // becomes "ac", and "2 < 3" stays as it is because nothing closes the bracket. Each round
        // shortens the text, so the loop ends.
        const qsizetype b = s.indexOf(QLatin1Char('>'), a);
        if (b < 0)
            break;
        s.remove(a, b - a + 1);
    }
    return s;
}

QString placeQueryText(const QString& text) { return FormatBytesforCGI(text.toUtf8()); }

QString placeSearchUrl(PlaceService service, const QString& text)
{
    const QString q = placeQueryText(text);
    switch (service) {
    case PlaceService::Geocoder:
        // The environment is read on every call, so a changed value applies to the next address.
        return base("CORVANE_GEOCODER_URL", kGeocoderBase) + QStringLiteral("/maps/geo?q=") + q
               + QStringLiteral("&output=xml&hl=ru&key=") + base("CORVANE_GEOCODER_KEY", kGeocoderKey);
    case PlaceService::MapPage:
        return base("CORVANE_MAPSEARCH_URL", kMapSearchBase) + QStringLiteral("/?text=") + q;
    case PlaceService::Wikimapia:
        return base("CORVANE_WIKISEARCH_URL", kWikiSearchBase) + QStringLiteral("/sys/search4/?q=") + q;
    }
    return {};
}

PlaceReadResult readGeocoderAnswer(const QByteArray& answer)
{
    PlaceReadResult r;
    const QList<QByteArray> lines = byteLines(answer);
    const qsizetype n = lines.size();
    qsizetype i = 0;
    while (i < n) {
        QByteArray raw;
        const qsizetype addressLine = i;
        if (!textBetween(lines[i], "<address>", "</address>", raw)) {
            ++i;
            continue;
        }
        // The name is decoded before `raw` is reused for the coordinates.
        const QString name = placeTextCleaned(raw);
        i = addressLine + 1;
        // The coordinates are looked for from the line after the address onward; reaching the end
        // without them is a fault.
        while (i < n && !lines[i].toLower().contains("<coordinates>"))
            ++i;
        if (i >= n) {
            r.ok = false;
            r.error = lineFault(addressLine, "адрес без координат");
            return r;
        }
        const qsizetype at = i++;
        // A coordinates line from which textBetween gets nothing drops this address silently, and
        // the search goes on behind it.
        if (!textBetween(lines[at], "<coordinates>", "</coordinates>", raw))
            continue;
        srcs place;
        place.name = name;
        if (!coordinates(placeTextCleaned(raw), place.lon, place.lat)) {
            r.ok = false;
            r.error = lineFault(at, "координаты не прочитаны");
            return r;
        }
        r.places.push_back(std::move(place));
    }
    return r;
}

PlaceReadResult readMapPageAnswer(const QByteArray& answer)
{
    static const QByteArray marker = "{\"ll\":[";
    static const QByteArray nameTag = "\"text\":\"";
    PlaceReadResult r;
    const QList<QByteArray> lines = byteLines(answer);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype start = line.indexOf("<![CDATA[");
        if (start < 0)
            continue;
        // The opening mark and "}]]>" must stand on the same line, otherwise the line is passed
        // over.
        const qsizetype end = line.indexOf("}]]>", start);
        if (end < 0)
            continue;
        const QByteArray text = line.mid(start, end - start);
        qsizetype at = 0;
        for (;;) {
            const qsizetype m = text.indexOf(marker, at);
            if (m < 0)
                break;
            // One entry is expected as {"ll":[37.6,55.7] followed later by "text":"name". Each
            // position is searched behind the previous one and turns to -1 once a part is missing,
            // so the single test of `quote` covers them all.
            const qsizetype lonFrom = m + marker.size();
            const qsizetype comma = text.indexOf(',', lonFrom);
            const qsizetype bracket = comma < 0 ? -1 : text.indexOf(']', comma + 1);
            const qsizetype tag = bracket < 0 ? -1 : text.indexOf(nameTag, bracket + 1);
            const qsizetype nameFrom = tag < 0 ? -1 : tag + nameTag.size();
            const qsizetype quote = tag < 0 ? -1 : text.indexOf('"', nameFrom);
            if (quote < 0)
                break;  // not the expected layout: on to the next line
            srcs place;
            if (!coordinateNumber(QString::fromLatin1(text.mid(lonFrom, comma - lonFrom)), place.lon)
                || !coordinateNumber(QString::fromLatin1(text.mid(comma + 1, bracket - comma - 1)), place.lat)) {
                // Only the first fault is kept, so the message names the earliest bad line.
                if (r.ok) {
                    r.ok = false;
                    r.error = lineFault(i, "координаты не прочитаны");
                }
                break;  // the rest of this line is skipped
            }
            place.name = decoded(text.mid(nameFrom, quote - nameFrom));
            r.places.push_back(std::move(place));
            // Continues behind the name's closing quote, so a line can yield several places.
            at = quote + 1;
        }
    }
    return r;
}

PlaceReadResult readWikimapiaAnswer(const QByteArray& answer)
{
    static const QByteArray call = "parent.searchvis(";
    PlaceReadResult r;
    const QList<QByteArray> lines = byteLines(answer);
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype c = lines[i].indexOf(call);
        if (c < 0)
            continue;
        const qsizetype from = c + call.size();
        const qsizetype close = lines[i].indexOf(')', from);
        // For parent.searchvis(37.6,55.7,5) the arguments are "37.6,55.7,5": the longitude is the
        // text before the first comma, the latitude the field after it. Without a ")" they run to
        // the line's end.
        const QString args = QString::fromLatin1(close < 0 ? lines[i].mid(from) : lines[i].mid(from, close - from));
        const qsizetype comma = args.indexOf(QLatin1Char(','));
        srcs place;
        if (comma < 0 || !coordinateNumber(args.left(comma), place.lon) || !coordinateNumber(args.mid(comma + 1).section(QLatin1Char(','), 0, 0), place.lat)) {
            // An entry whose coordinates are no numbers is skipped.
            if (r.ok) {
                r.ok = false;
                r.error = lineFault(i, "координаты не прочитаны");
            }
            continue;
        }
        QByteArray name, desc;
        // The name and the description are expected exactly three and four lines below the call.
        // If either is missing, the entry is left out without a fault.
        if (i + 4 >= n || !spanText(lines[i + 3], "sname", name) || !spanText(lines[i + 4], "desc", desc))
            continue;
        // Both parts are decoded as one text, so they share a single choice of encoding.
        place.name = decoded(name + "  " + desc);
        r.places.push_back(std::move(place));
    }
    return r;
}

PlaceReadResult readPlaceAnswer(PlaceService service, const QByteArray& answer)
{
    switch (service) {
    case PlaceService::Geocoder:
        return readGeocoderAnswer(answer);
    case PlaceService::MapPage:
        return readMapPageAnswer(answer);
    case PlaceService::Wikimapia:
        return readWikimapiaAnswer(answer);
    }
    // A value outside the enum gives an empty result that still counts as ok.
    return {};
}

}  // namespace corvane
