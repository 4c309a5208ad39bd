/*
 * Lists the rows of link fields and builds the tile addresses that belong in them for one point
 * and zoom. The two results are joined by the name of the edit field, not by position. Building is
 * order-dependent: the address builder is shared and its mirror rotation is advanced between
 * groups of addresses, so moving a call can change which mirror later addresses get.
 */
#include "map/tile_links.h"

#include "map/projection.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "shell/settings.h"

namespace corvane {

// The rows of one group stand together. Their order differs from that of buildTileLinks: the first
// row here is "edLink", the first link there "edOSM". A new row therefore needs an entry with
// exactly the same field name there. The table is built on the first call and the reference stays
// valid until the program ends.
const std::vector<TileLinkRow>& tileLinkRows()
{
    static const std::vector<TileLinkRow> rows = {
        {"Google", "Ссылка для снимка:", "edLink", "btLink"},
        {"Google", "Ссылка для гибридного слоя:", "edLink2", "btLink2"},
        {"Google", "Ссылка для карты:", "edLink3", "btLink3"},
        {"Google", "Ссылка для ландшафта:", "edLink4", "btLink4"},
        {"Google", "Ссылка для Википедии:", "edLink5", "btLink5"},
        {"Google", "Слой c фото (Panoramio):", "edLink6", "btLink6"},
        {"Google", "Ссылки на Panoramio:", "edLink7", "btLink7"},
        {"Yandex", "Ссылка для снимка:", "edYandexLink1", "TeButton3"},
        {"Yandex", "Ссылка для гибридного слоя:", "edYandexLink2", "TeButton4"},
        {"Yandex", "Ссылка для карты:", "edYandexLink3", "TeButton5"},
        {"Yandex", "Народная карта:", "edYandexLink4", "AdvGlowButton2"},
        {"Yandex", "Народная карта (гибрид):", "edYandexLink5", "AdvGlowButton3"},
        {"Yandex", "Народная карта (вектор):", "edYandexLink6", "AdvGlowButton5"},
        {"Yahoo", "Ссылка для снимка:", "edYahooLink1", "TeButton6"},
        {"Yahoo", "Ссылка для гибридного слоя:", "edYahooLink2", "TeButton7"},
        {"Yahoo", "Ссылка для карты:", "edYahooLink3", "TeButton8"},
        {"Kosmosnimki", "Ссылка для снимка:", "edKsLink1", "TeButton9"},
        {"Kosmosnimki", "Ссылка для карты:", "edKsLink2", "TeButton10"},
        {"Virtual Earth", "Космические снимки:", "edVE1", "TeButton17"},
        {"Virtual Earth", "Карта (политическая):", "edVE2", "TeButton18"},
        {"Mail", "Космические снимки:", "edMa1", "TeButton19"},
        {"Mail", "Карта (политическая):", "edMa2", "TeButton20"},
        {"Прочие", "Карта Gurtam:", "edGurtam", "TeButton2"},
        {"Прочие", "Карта eAtlas:", "edeAtlas", "TeButton21"},
        {"Прочие", "Карта NAVITEL:", "edIngit", "TeButton12"},
        {"Прочие", "Карта multimap:", "edMM", "TeButton13"},
        {"Прочие", "Карта рельефа:", "edRelFree", "TeButton14"},
        {"Прочие", "Карта Wikimapia:", "edWiki1", "TeButton15"},
        {"Прочие", "Гибрид Wikimapia:", "edWiki2", "TeButton16"},
        {"Прочие", "Вектор Wikimapia:", "edWiki3", "AdvGlowButton1"},
        {"Прочие", "Карта Tele Atlas:", "edTele", "AdvGlowButton4"},
        {"OpenStreetMap", "Карта OpenStreetMap (mapsurfer):", "edOSM", "TeButton11"},
        {"OpenStreetMap", "Карта Cycle Map:", "edOSM2", "TeButton22"},
        {"OpenStreetMap", "Карта MAPNIK:", "edOSM3", "TeButton23"},
    };
    return rows;
}


// Every source gets its address whether or not its layer is on; the settings only decide about the
// mirror steps. As the rotation is left advanced, a second call for the same point may give
// different addresses.
std::vector<TileLink> buildTileLinks(TileUrlBuilder& urls, const Settings& settings, double lon,
                                     double lat, int zoom)
{
    // The same point falls on different pixels in the two projections, so both are kept and the
    // source's kind chooses between them.
    WorldPixel spherical;
    WorldPixel ellipsoidal;
    lonlat_to_pixel(lon, lat, zoom, kSphericalParams, spherical);
    lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, ellipsoidal);
    const auto tile = [&](const TileSource& s, int& x, int& y) {
        const WorldPixel& p = s.kind == kEllipsoidalMercator ? ellipsoidal : spherical;
        // World pixel 1300 gives tile 5, which spans pixels 1280 to 1535.
        x = int(floorDiv256(p.x));
        y = int(floorDiv256(p.y));
    };

    std::vector<TileLink> out;
    const auto add = [&](const char* edit, const char* code) {
        const TileSource* s = tileSourceByCode(QLatin1String(code));
        int x = 0;
        int y = 0;
        if (s)
            tile(*s, x, y);
        // An unknown code still adds an entry, with an empty address, so the field is not missing
        // from the result.
        out.push_back({QString::fromLatin1(edit), s ? urls.tileUrl(*s, x, y, zoom) : QString()});
    };

    add("edOSM", "os");
    add("edOSM2", "o2");
    add("edOSM3", "o3");
    add("edWiki1", "w1");
    add("edWiki2", "w2");
    add("edWiki3", "w3");
    add("edRelFree", "rl");
    add("edTele", "te");
    add("edMM", "mm");
    add("edIngit", "in");
    add("edGurtam", "gu");
    add("edeAtlas", "ea");
    add("edMa1", "m1");
    add("edMa2", "m2");
    add("edVE1", "v1");
    add("edVE2", "v2");
    add("edYahooLink1", "ys");
    add("edYahooLink2", "yh");
    add("edYahooLink3", "ym");
    // One step ahead of the six addresses of this group, and none between them.
    urls.inc_mirror();
    add("edYandexLink1", "y1");
    add("edYandexLink2", "y2");
    add("edYandexLink3", "y3");
    add("edYandexLink4", "y4");
    add("edYandexLink5", "y5");
    add("edYandexLink6", "y6");
    add("edKsLink1", "k1");
    add("edKsLink2", "k2");
    // Here the step comes after each address and only with the setting on: the four links then
    // start from successive positions, and the rotation has moved four steps by the end of the
    // loop. With the setting off this loop makes no step.
    for (const auto& [edit, code] : {std::pair{"edLink", "kh"}, std::pair{"edLink2", "tt"},
                                     std::pair{"edLink3", "mt"}, std::pair{"edLink4", "pt"}}) {
        add(edit, code);
        if (settings.googleMirrors)
            urls.inc_mirror();
    }
    add("edLink5", "wi");  // the rule advances the rotation itself
    add("edLink6", "ph");
    // The lambda `add` keeps its tile numbers to itself, so they are worked out again for the last
    // link.
    int x = 0;
    int y = 0;
    // The pointer is used directly, so "ph" has to remain a known code.
    tile(*tileSourceByCode(u"ph"), x, y);
    // Belongs to the same tile as "edLink6", but holds the address of the photo points' XML
    // instead of a picture.
    out.push_back({QStringLiteral("edLink7"), urls.photoXmlUrl(x, y, zoom)});
    return out;
}

}  // namespace corvane
