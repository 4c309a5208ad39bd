/*
 * Builds tile addresses by adding a column, row and zoom to a template text. tileUrl takes the
 * template and the rule from the source row, and the rule uses the small text helpers here for
 * server numbers, padding and single-character changes. Rules that need a geographic box go
 * through the projection functions first. The rules share the server counter mirrorIndex_:
 * get_wiki_link and get_photo_link step it after use, while the Google and Yandex rules only read
 * it. Many rules print z - 1, so zoom 1 here is 0 in the address.
 */
#include "map/url_builders.h"

#include <QRandomGenerator>

#include <cmath>

#include "map/projection.h"
#include "map/tile_names.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

// The clamp keeps the index within 1..25, so zoom 0 reads entry 1 and zoom 30 reads entry 25. Only
// the tile count is clamped; the zoom printed in an address is not.
qint64 tiles(int z) { return tilesPerSide[qBound(1, z, 25)]; }

QString num(qint64 v) { return QString::number(v); }

// Zero-padded decimal of `width` digits; a minus sign goes in front.
QString padded(qint64 v, int width)
{
    // The sign is not counted in the width: padded(-5, 8) gives "-00000005", nine characters.
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(width, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

// Inserts `text` before the character at 1-based `pos` (appends when the
// template is shorter).
QString insertAt(const QString& s, int pos, const QString& text)
{
    const int at = qMin<int>(pos - 1, s.size());
    return s.left(at) + text + s.mid(at);
}

// Overwrites the character at 1-based `pos` when the text reaches it.
QString overwriteAt(QString s, int pos, QChar c)
{
    if (s.size() >= pos)
        s[pos - 1] = c;
    return s;
}

QString withServerNumber(const QString& tmpl, int number, bool leadingZero)
{
    // Only the first dot counts: number 2 with leadingZero turns "tiles.host/x" into
    // "tiles02.host/x". The zero is a fixed prefix, not padding, so 12 would give "012".
    const int dot = tmpl.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return tmpl;
    return tmpl.left(dot) + (leadingZero ? QStringLiteral("0") : QString()) + num(number)
           + tmpl.mid(dot);
}

// Inclusive column (h) and row (l) ranges, counted in zoom 13 tiles.
struct Region {
    const char* name;
    qint64 hFrom, hTo, lFrom, lTo;
};

// The column ranges do not overlap, so a tile matches at most one entry and their order is free.
// With overlapping entries the first match would win.
constexpr Region kEAtlasRegions[] = {
    {"Msk", 2473, 2478, 1280, 1287},        {"ivanovo", 2513, 2515, 1257, 1259},
    {"Kaliningrad", 2278, 2282, 1303, 1306}, {"Krasnodar", 2488, 2495, 1473, 1476},
    {"NNovg", 2545, 2550, 1270, 1275},       {"Rostov", 2496, 2501, 1437, 1441},
    {"Ekat", 2735, 2740, 1259, 1264},        {"Volgograd", 2552, 2558, 1411, 1419},
    {"Murmansk", 2423, 2425, 951, 957},      {"Nizhnevartovsk", 2917, 2921, 1168, 1172},
};

qint64 roundEven(long double v)
{
    // Converting NaN or infinity to an integer is undefined, so both become 0.
    if (!std::isfinite(v))
        return 0;
    // nearbyint follows the current rounding mode; in the default one halves go to the even
    // neighbour, 2.5 to 2 and 3.5 to 4.
    return static_cast<qint64>(std::nearbyint(v));
}

}  // namespace

RandomBounded systemRandom()
{
    return [](int bound) { return bound > 0 ? int(QRandomGenerator::global()->bounded(bound)) : 0; };
}

// settings_ is a reference, so the Settings object must outlive the builder. An empty random
// function is replaced, because calling one later would throw.
TileUrlBuilder::TileUrlBuilder(const Settings& settings, RandomBounded random)
    : settings_(settings), random_(random ? std::move(random) : systemRandom())
{
}

void TileUrlBuilder::inc_mirror()
{
    ++mirrorIndex_;
    if (mirrorIndex_ > 3)
        mirrorIndex_ = 0;
}

QString TileUrlBuilder::lnk_to_mirror(const QString& tmpl, int first, bool force,
                                      bool leadingZero) const
{
    if (!force && !settings_.googleMirrors)
        return tmpl;
    return withServerNumber(tmpl, first + mirrorIndex_, leadingZero);
}

QString TileUrlBuilder::lnk_to_mirror_yandex(const QString& tmpl, int first, bool force,
                                             bool leadingZero) const
{
    if (!force && !settings_.yandexMirrors)
        return tmpl;
    // With first = 1 and a leading zero, as get_yandex_link asks, the servers run from "01" to
    // "04".
    return withServerNumber(tmpl, first + mirrorIndex_, leadingZero);
}

QString galileoPart(int x, int y)
{
    // For x = 5, y = 2 the sum is 17 and the remainder 1, giving "G"; x = 1, y = 4 gives 7 and the
    // whole word. Widening x first keeps 3 * x from overflowing an int.
    const qint64 n = (3 * qint64(x) + y) % 8;  // remainder takes the dividend's sign
    if (n <= 0)
        return QString();
    return QStringLiteral("Galileo").left(int(n));
}

QString TileUrlBuilder::get_google1_link(const QString& tmpl, int x, int y, int z) const
{
    return lnk_to_mirror(tmpl, 0, false, false) + num(x) + "&y=" + num(y) + "&z=" + num(z - 1)
           + "&s=" + galileoPart(x, y);
}

QString TileUrlBuilder::get_google2_link(const QString& tmpl, int x, int y, int z) const
{
    // The zoom runs the other way here: z = 18 is written as 0 and z = 1 as 17.
    return lnk_to_mirror(tmpl, 0, false, false) + num(x) + "&y=" + num(y) + "&zoom=" + num(18 - z)
           + "&s=" + galileoPart(x, y);
}

QString TileUrlBuilder::get_wiki_link(const QString& tmpl, int x, int y, int z)
{
    // Returning before inc_mirror means a template without a dot does not use up a server number.
    if (!tmpl.contains(QLatin1Char('.')))
        return QString();
    const QString url = withServerNumber(tmpl, mirrorIndex_, false) + num(x) + "&y=" + num(y)
                        + "&z=" + num(z - 1) + "&w=256&h=256";
    inc_mirror();
    return url;
}

QString TileUrlBuilder::get_photo_link(const QString& tmpl, int x, int y, int z)
{
    // Without a dot the number goes in front, so index 2 gives "2" followed by the template.
    // Neither mirror switch is consulted here.
    const QString base = tmpl.contains(QLatin1Char('.')) ? withServerNumber(tmpl, mirrorIndex_, false)
                                                         : num(mirrorIndex_) + tmpl;
    const QString url = base + num(x) + "&y=" + num(y) + "&z=" + num(z - 1) + "&w=256&h=256";
    inc_mirror();
    return url;
}

QString TileUrlBuilder::get_yandex_link(const QString& tmpl, int x, int y, int z) const
{
    return lnk_to_mirror_yandex(tmpl, 1, false, true) + num(x) + "&y=" + num(y) + "&z="
           + num(z - 1);
}

QString TileUrlBuilder::get_people_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + num(x) + "&y=" + num(y) + "&z=" + num(z - 1);
}

QString TileUrlBuilder::get_people_vector_link(const QString& tmpl, int x, int y, int z) const
{
    QString url = get_people_link(tmpl, x, y, z);
    // The replacement covers the whole address, so a "z=" or "Z=" inside the template changes too.
    url.replace(QStringLiteral("z="), QStringLiteral("zoom="), Qt::CaseInsensitive);
    return url;
}

QString TileUrlBuilder::get_yahoo_link(const QString& tmpl, int x, int y, int z) const
{
    // Rows count upwards from the middle: with 8 tiles per side h is 4, so y = 0 becomes 3 and y =
    // 7 becomes -4.
    const qint64 h = tiles(z) / 2;
    return tmpl + num(x) + "&y=" + num(h - y - 1) + "&z=" + num(z);
}

QString TileUrlBuilder::get_ks_link(const QString& tmpl, int x, int y, int z) const
{
    const qint64 w = tiles(z);
    const qint64 h = w / 2;
    // Columns count from the middle as well: with w = 8, x = 0..7 becomes -4..3. For an even w, w
    // - h equals h.
    return tmpl + num(x - h) + "&y=" + num(w - h - y - 1) + "&z=" + num(z - 1);
}

QString TileUrlBuilder::get_mail_link(const QString& tmpl, int x, int y, int z) const
{
    const qint64 h = tiles(z) / 2;
    return tmpl + num(x - h) + "&y=" + num(h - y - 1) + "&z=" + num(z - 1);
}

QString TileUrlBuilder::get_mail_link2(const QString& tmpl, int x, int y, int z) const
{
    const qint64 w = tiles(z);
    // Here the offset is the full side: with w = 8, x = 0..7 becomes -8..-1 and y = 0..7 becomes
    // 7..0.
    const QString url = tmpl + num(z - 1) + "/" + num(x - w) + "/" + num(w - y - 1) + ".png";
    // Replaces the ninth character with a digit 0..5. Whatever stood there is lost, so the
    // template must keep a replaceable character at that place.
    return overwriteAt(url, 9, QLatin1Char(char('0' + random_(6))));
}

QString TileUrlBuilder::get_ve_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + bingQuadKey(x, y, z) + ".jpeg?g=72";
}

QString TileUrlBuilder::get_mm_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + (z <= 6 ? "mi915" : "mi917") + "/" + num(z) + "/" + multimapQuadKey(x, y, z)
           + ".png";
}

QString TileUrlBuilder::get_gurtam_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + num(x) + "&y=" + num(y) + "&zoom=" + num(18 - z);
}

QString TileUrlBuilder::get_ingit_link(const QString& tmpl, int x, int y, int z) const
{
    const qint64 w = tiles(z);
    // With 8 tiles per side, x = 3, y = 2, z = 4 gives "00000003,00000005,03"; the row is counted
    // from the bottom.
    return tmpl + padded(x, 8) + "," + padded(w - y - 1, 8) + "," + padded(z - 1, 2);
}

QString TileUrlBuilder::get_relfree_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + num(z - 1) + "/row" + num(y) + "/" + num(z - 1) + "_" + num(x) + "-" + num(y)
           + ".jpg";
}

QString TileUrlBuilder::get_wiki1_link(const QString& tmpl, int x, int y, int z) const
{
    // The server follows from the tile alone, so a tile keeps its address between calls: x = 5, y
    // = 6 gives 1 + 4 * 2 = 9. For non-negative tiles the range is 0..15.
    const int server = (x % 4) + 4 * (y % 4);
    return insertAt(tmpl, 9, num(server)) + "x=" + num(x) + "&y=" + num(y) + "&zoom=" + num(z - 1);
}

QString TileUrlBuilder::get_wiki2_link(const QString& tmpl, int x, int y, int z) const
{
    return get_wiki1_link(tmpl, x, y, z) + "&r=764397&type=hybrid&lng=1";
}

QString TileUrlBuilder::get_wiki_vector_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + tileBoundingBox(x, y, z);
}

QString TileUrlBuilder::get_osm_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + "x=" + num(x) + "&y=" + num(y) + "&z=" + num(z - 1);
}

QString TileUrlBuilder::get_osm2_link(const QString& tmpl, int x, int y, int z) const
{
    const QString url = get_osm3_link(tmpl, x, y, z);
    return overwriteAt(url, 8, QLatin1Char(char('a' + random_(3))));
}

QString TileUrlBuilder::get_osm3_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + "/" + num(z - 1) + "/" + num(x) + "/" + num(y) + ".png";
}

QString TileUrlBuilder::get_eatlas_link(const QString& tmpl, int x, int y, int z) const
{
    return tmpl + eAtlasRegionAndCentre(x, y, z);
}

QString TileUrlBuilder::get_tele_link(int x, int y, int z) const
{
    // Having no template parameter, this method does not fit urlRule, which passes one.
    return settings_.teleAtlasUrl + wmsBoundingBox(x, y, z);
}

QString TileUrlBuilder::photoXmlUrl(int x, int y, int z) const
{
    return settings_.panoramioKmlUrl + tileBoundingBox(x, y, z);
}

QString TileUrlBuilder::tileUrl(const TileSource& source, int x, int y, int z)
{
    if (!source.url || !source.rule)
        return QString();
    // source.url is a pointer to a Settings member, so a template changed in the settings applies
    // from the next call.
    return source.rule(*this, settings_.*source.url, x, y, z);
}

QString tileBoundingBox(int x, int y, int z)
{
    // The tiles with a bounding box in their address (photo points,
    // Wikimapia vector) lie on the spherical grid whatever base map is shown.
    long double west = 0, south = 0, east = 0, north = 0;
    // South-west corner: the tile's bottom edge is the top of row y + 1. Widening to 64 bits comes
    // before the multiplication, since 256 * 8388608 already exceeds an int.
    pixel_to_lonlat(256 * qint64(x), 256 * (qint64(y) + 1), z, kSphericalParams, west, south);
    pixel_to_lonlat(256 * (qint64(x) + 1), 256 * qint64(y), z, kSphericalParams, east, north);
    auto text = [](long double v) { return fillsp(okr2(9, double(v))); };
    return text(west) + "," + text(south) + "," + text(east) + "," + text(north);
}

QString wmsBoundingBox(int x, int y, int z)
{
    long double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    pixel_to_lonlat(256 * qint64(x), 256 * qint64(y), z, kSphericalParams, lon1, lat1);
    pixel_to_lonlat(256 * (qint64(x) + 1), 256 * (qint64(y) + 1), z, kSphericalParams, lon2, lat2);
    const MercatorMeters nw = lonlat_to_meters(double(lon1), double(lat1), kSphericalParams);
    const MercatorMeters se = lonlat_to_meters(double(lon2), double(lat2), kSphericalParams);
    auto text = [](double v) { return NumText(okr2(8, v)); };
    // nw supplies the smallest easting and largest northing, se the opposite pair, hence the
    // alternation.
    return text(nw.easting) + "," + text(se.northing) + "," + text(se.easting) + ","
           + text(nw.northing);
}

QString eAtlasRegionAndCentre(int x, int y, int z)
{
    constexpr double c = 40075031.216128;
    const qint64 w = tiles(z);
    const double g = c / double(w);  // metres per tile

    QString region = QStringLiteral("RusEur");
    if (z >= 13) {
        // Scales the tile to zoom 13 by rounding, not truncating: at z = 15, x = 9891 gives
        // 2472.75 and so column 2473, although its zoom 13 parent is 2472. Below zoom 13 the
        // region stays "RusEur".
        const long double scale = std::ldexp(1.0L, z - 13);
        const qint64 h = roundEven(x / scale);
        const qint64 l = roundEven(y / scale);
        for (const Region& r : kEAtlasRegions) {
            if (h >= r.hFrom && h <= r.hTo && l >= r.lFrom && l <= r.lTo) {
                region = QString::fromLatin1(r.name);
                break;
            }
        }
    }
    // For an even w this equals x + w / 2: with w = 8 and x = 3, (384 + 512) / 128 = 7.
    const qint64 n = ((256 * qint64(x)) / 2 + (256 * w) / 4) / 128;
    const qint64 m = ((256 * qint64(y)) / 2 + (256 * w) / 4) / 128;
    const long double gl = g;
    // c is w tiles long, so this is the tile centre measured from the middle of the map: n = 7 of
    // w = 8 gives minus half a tile.
    const qint64 cx = roundEven(n * gl - c + gl / 2);
    // The centre's northing, moved south by 16/256 of a tile and one metre more.
    const qint64 cy = roundEven(c - m * gl - (gl / 2 + (gl / 256) * 16 + 1));
    const qint64 zm = roundEven(gl);
    // A zero coordinate is written as "1"; zm does not pass through this.
    auto text = [](qint64 v) { return v == 0 ? QStringLiteral("1") : QString::number(v); };
    return region + "&cx=" + text(cx) + "&cy=" + text(cy) + "&zm=" + QString::number(zm);
}

}  // namespace corvane
