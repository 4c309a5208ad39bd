/*
 * Turns the bytes of a map tile into wik objects, gives category codes their names and records the
 * codes met. The two file readers load a file, choose a coordinate conversion and hand both to
 * parse_yandex_bytes, which collects bytes up to a "}}" and passes them to processText. That
 * function finds its keys by plain text search, not with a JSON parser, and appends one object per
 * coordinate group to the caller's list, where objects stay even if a later coordinate fails.
 * getscat takes the same path without conversion and adds new codes to a types file.
 */
#include "geo/people_map_reader.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <cmath>
#include <cstring>

#include "map/projection.h"
#include "shell/language.h"

namespace corvane {

namespace {

struct Category {
    const char* code;
    // The number handed to restr. The numbers have a gap (1485 is followed by 1487), so they
    // cannot be derived from a row's position.
    int text;
};

// The codes and their named texts, first row wins.
const Category kCategories[] = {
    {"building-residential", 1438}, {"poi-auto-parking", 1439}, {"road", 1440},
    {"river", 1441}, {"railway", 1442}, {"trams", 1443}, {"vegetation-park", 1444},
    {"junction-roads", 1445}, {"adm-private", 1446}, {"building-public", 1447},
    {"building-underconstruction", 1448}, {"hydro-reservoir", 1449}, {"vegetation", 1450},
    {"poi-recreation-leisure-center", 1451}, {"poi-sport-sportground", 1452},
    {"poi-sport-stadium", 1453}, {"vegetation-forest", 1454}, {"poi-auto-garage", 1455},
    {"other", 1456}, {"poi-money-bank", 1457}, {"town-city", 1458}, {"town-settlement", 1459},
    {"town-town", 1460}, {"town-village", 1461}, {"town-town-cottage", 1462},
    {"adm-garden", 1463}, {"urban-cemetery", 1464}, {"tr-airport", 1465},
    {"building-industrial", 1466}, {"adm-district", 1467}, {"poi-service-municipal", 1468},
    {"adm-plant", 1469}, {"poi-med-clinic", 1470}, {"poi-shop-market-merchandise", 1471},
    {"poi-auto-auto", 1472}, {"poi-shop-market", 1473}, {"tr-rw-stop", 1474},
    {"urban-square", 1475}, {"poi-shop-trade", 1476}, {"poi-recreation-zoo", 1477},
    {"tr", 1478}, {"poi-edu-university", 1479}, {"tr-depot", 1480}, {"poi-shop", 1481},
    {"poi-edu-school", 1482}, {"hydro-swamp", 1483}, {"poi-auto-petrol", 1484},
    {"poi-auto-autoservice", 1485}, {"poi-shop-supermarket", 1487}, {"poi-sport-sport", 1488},
    {"poi-edu-kindergarten", 1489}, {"poi-culture", 1490}, {"poi-recreation-cinema", 1491},
    {"poi-religion-church", 1492}, {"tr-busterminal", 1493}, {"relief-island", 1494},
    {"tr-metro", 1495}, {"poi-shop-computers", 1496}, {"poi-recreation-circus", 1497},
    {"poi-gov-administration", 1498}, {"poi-recreation-beach", 1499},
    {"poi-recreation", 1500}, {"poi-shop-food", 1501}, {"poi-gov-police-road", 1502},
    {"poi-sport-swimming", 1503}, {"urban-garbage", 1504}, {"poi-edu-college", 1505},
    {"poi-edu-library", 1506}, {"poi-sport", 1507}, {"poi-gov-police", 1508},
    {"poi-recreation-hotel", 1509}, {"vegetation-lawn", 1510}, {"poi-recreation-theatre", 1511},
    {"poi-recreation-disco", 1512}, {"urban-playground", 1513}, {"building-demolished", 1514},
    {"poi-recreation-museum", 1515}, {"poi-shop-secondhand", 1516},
    {"poi-food-fastfood", 1517}, {"poi-culture-monument", 1518},
    {"poi-food-restaurant", 1519},
};

// The value after the first `"key":`; `toEnd` takes the rest of the text,
// else up to the next ",". `found` says whether the key is there, `comma`
// whether a "," followed.
QString valueOf(const QString& text, const char* key, bool toEnd, bool* found, bool* comma)
{
    // The quotes and the colon are part of the search, so a key matches only as a whole and only
    // with the colon directly behind it.
    const QString k = QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":");
    const qsizetype at = text.indexOf(k);
    *found = at >= 0;
    *comma = false;
    if (at < 0)
        return QString();
    const qsizetype from = at + k.size();
    if (toEnd)
        return text.mid(from);
    const qsizetype end = text.indexOf(QLatin1Char(','), from);
    *comma = end >= 0;
    // Without a following comma the value is empty although `found` is true, which is why
    // processText checks the comma flags of title and type as well.
    return end >= 0 ? text.mid(from, end - from) : QString();
}

// Quotes and commas become blanks and the ends are trimmed, so a value of two quotes comes out
// empty and processText can fall back to the category's name.
QString cleaned(QString v)
{
    for (QChar& c : v)
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(','))
            c = QLatin1Char(' ');
    return v.trimmed();
}

QString blanked(QString v, const char* chars)
{
    // The test below 128 keeps the cast to char from turning a Cyrillic letter into some ASCII
    // character. strchr also matches its terminator, so a null character becomes a blank too.
    for (QChar& c : v)
        if (c.unicode() < 128 && std::strchr(chars, char(c.unicode())))
            c = QLatin1Char(' ');
    return v.trimmed();
}

bool mapNumber(const QString& text, double& out)
{
    bool ok = false;
    out = blanked(text, "[]{}").toDouble(&ok);
    return ok && std::isfinite(out);
}

// The comparison is exact and case-sensitive; a type other than these three gives 0 and the object
// is still kept.
quint8 typeCode(const QString& type)
{
    if (type == QLatin1String("point"))
        return 1;
    if (type == QLatin1String("polyline"))
        return 2;
    if (type == QLatin1String("polygon"))
        return 3;
    return 0;
}

// One object text; false (with the reason) when a coordinate is no number.
// `processed` says whether the text had its id and category keys.
bool processText(const QByteArray& raw, const OverlayConvert& convert, wiki_kml_p& list,
                 bool* processed, QString* error)
{
    const QString text = QString::fromUtf8(raw);
    bool hasId = false, hasCat = false, comma = false;
    const QString id = valueOf(text, "id", false, &hasId, &comma).trimmed();
    const QString category = cleaned(valueOf(text, "categoryId", false, &hasCat, &comma));
    *processed = hasId && hasCat;
    if (!*processed)
        return true;
    bool hasTitle = false, titleComma = false, hasType = false, typeComma = false, hasData = false;
    const QString title = cleaned(valueOf(text, "title", false, &hasTitle, &titleComma));
    const QString type = cleaned(valueOf(text, "type", false, &hasType, &typeComma));
    const QString data = blanked(valueOf(text, "data", true, &hasData, &comma), "{}");
    // The text counts as processed here, so it is dropped whole without an object and without a
    // fault.
    if (!hasTitle || !titleComma || !hasType || !typeComma || !hasData)
        return true;

    wik proto;
    proto.name = title;
    if (proto.name.isEmpty()) {
        // An untitled object is named after its category, and a code missing from the table serves
        // as the name itself.
        proto.name = peopleCategoryText(category);
        if (proto.name.isEmpty())
            proto.name = category;
    }
    proto.link = QLatin1String(kPeopleMapObjectPage) + id;
    proto.type = typeCode(type);
    proto.category = category;

    std::vector<QPointF> pairs;
    // Closes one coordinate group: the object gets a copy of the shared name, link, type and
    // category and takes over the collected points. The clear() is needed because a moved-from
    // vector has no guaranteed content and the next group fills it again.
    const auto emitObject = [&] {
        wik w = proto;
        w.points = std::move(pairs);
        pairs.clear();
        list.push_back(std::move(w));
    };
    // The added comma lets the last pair end in "]," like the others; without it the search below
    // would miss that pair.
    const QString d = data + QLatin1Char(',');
    qsizetype start = 0;
    qsizetype h = d.indexOf(QLatin1Char(','));
    // `start` is where the longitude begins, `h` the comma inside the pair and `l` the "]," that
    // ends it. For [[[37.5,55.7],[37.6,55.8]]] the first round reads "[[[37.5" and "55.7", the
    // second "[37.6" and "55.8]]"; mapNumber blanks the brackets.
    while (h >= 0) {
        const qsizetype l = d.indexOf(QStringLiteral("],"), h);
        if (l < 0)
            break;
        double x = 0, y = 0;
        // A failure leaves the current group unlisted, while groups of the same text that were
        // already emitted stay in the list.
        if (!mapNumber(d.mid(start, h - start), x) || !mapNumber(d.mid(h + 1, l - h - 1), y)) {
            *error = QStringLiteral("координата не является числом: ") + d.mid(start, l - start + 1).left(40);
            return false;
        }
        pairs.push_back(convert ? convert(x, y) : QPointF(x, y));
        // "]],[[" is the border between two groups. `l` stands on its second bracket, so l + 4 is
        // the first character after "[[", whereas between pairs of one group l + 2 skips just the
        // "],".
        if (l >= 1 && d.mid(l - 1, 5) == QLatin1String("]],[[")) {
            emitObject();
            start = l + 4;
        } else {
            start = l + 2;
        }
        h = d.indexOf(QLatin1Char(','), l + 2);
    }
    // The last group has no border behind it and is emitted here. Data without a single pair also
    // arrives here and gives an object with no points.
    emitObject();
    return true;
}

}  // namespace

QString peopleCategoryText(const QString& code)
{
    // Whole codes are compared, so "vegetation" does not match the row of "vegetation-park".
    for (const Category& c : kCategories)
        if (code == QLatin1String(c.code))
            return restr(c.text);
    return QString();
}

int peopleCategoryCount() { return int(std::size(kCategories)); }

OverlayReadResult parse_yandex_bytes(const QByteArray& bytes, const OverlayConvert& convert,
                                     wiki_kml_p& list)
{
    OverlayReadResult result;
    // The bytes since the last processed object. They are cleared only after processText has seen
    // both id and category, so an early "}}" merely lengthens the text for the next try.
    QByteArray current;
    char previous = 0;
    bool anyObject = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        current.append(b);
        // A "}" byte never occurs inside a multi-byte UTF-8 character, so cutting on bytes cannot
        // split a letter.
        if (b == '}' && previous == '}') {
            bool processed = false;
            if (!processText(current, convert, list, &processed, &result.error)) {
                result.ok = false;
                return result;
            }
            if (processed) {
                anyObject = true;
                // The byte after "}}" belongs to no object.
                current.clear();
                // Steps over the separator; the loop's own ++i then moves to the next object's
                // first byte. `previous` takes the skipped byte, so the brace that ended this
                // object cannot pair with a later one.
                ++i;
                previous = i < bytes.size() ? bytes[i] : 0;
                continue;
            }
        }
        previous = b;
    }
    // Objects are counted by their id and category keys, so a file whose texts all lack a title or
    // data adds nothing and is still no fault.
    if (!anyObject) {
        // Nothing in the file is an object: a damaged or foreign file.
        result.ok = false;
        result.error = bytes.isEmpty() ? QStringLiteral("пустой файл") : QStringLiteral("нет объектов");
    }
    return result;
}

OverlayConvert overlayPixels(bool toPixels, int zoom, int baseMapType)
{
    // An empty function is the signal for processText to store longitude and latitude unchanged.
    if (!toPixels)
        return {};
    return [zoom, baseMapType](double lon, double lat) {
        WorldPixel p;
        calc_xy(lon, lat, zoom, baseMapType, p);
        return QPointF(double(p.x), double(p.y));
    };
}

OverlayReadResult parse_yandex_file(const QString& file, bool toPixels, int zoom,
                                    int baseMapType, wiki_kml_p& list)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse_yandex_bytes(f.readAll(), overlayPixels(toPixels, zoom, baseMapType), list);
}

OverlayReadResult parse_yandex_file_at_zoom(const QString& file, int zoom, wiki_kml_p& list)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The projection is fixed to kEllipsoidalParams here, where overlayPixels lets the base map
    // type decide through calc_xy.
    return parse_yandex_bytes(f.readAll(),
                              [zoom](double lon, double lat) {
                                  WorldPixel p;
                                  lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, p);
                                  return QPointF(double(p.x), double(p.y));
                              },
                              list);
}

bool getscat(const QString& file, const QString& typesFile)
{
    QStringList known;
    // The old list is kept byte for byte, since the whole file is written anew below. The inner
    // block closes the input file before it is replaced.
    QByteArray old;
    {
        QFile in(typesFile);
        if (in.open(QIODevice::ReadOnly)) {
            old = in.readAll();
            for (const QByteArray& line : old.split('\n')) {
                const QString code = QString::fromUtf8(line).trimmed();
                if (!code.isEmpty())
                    known << code;
            }
        }
    }
    wiki_kml_p objects;
    // The result is not looked at: codes of objects read before a fault are still recorded. Zoom
    // and map type do not matter without pixels.
    parse_yandex_file(file, false, 0, 0, objects);
    QByteArray added;
    for (const wik& w : objects)
        if (!w.category.isEmpty() && !known.contains(w.category)) {
            // Adding the code to `known` at once keeps a second object of the same category, or a
            // second group of the same object, from listing it twice.
            known << w.category;
            added += w.category.toUtf8() + "\r\n";
        }
    if (added.isEmpty())
        return true;
    // Without this line break the first new code would be glued to an unfinished last line.
    if (!old.isEmpty() && !old.endsWith('\n'))
        old += "\r\n";
    // QSaveFile writes to a temporary file and replaces the list only on commit(), so a failed
    // write leaves the previous list in place.
    QSaveFile out(typesFile);
    return out.open(QIODevice::WriteOnly) && out.write(old + added) == old.size() + added.size()
           && out.commit();
}

}  // namespace corvane
