/*
 * Holds a fixed table of map tile and overlay URL templates and copies it into a Settings object.
 * Each entry pairs a pointer to a Settings member with its text, so a single loop can set thirty
 * differently named fields. The table is constant after its first use; the only object changed is
 * the Settings passed in, and nothing is written to the database here.
 */
#include "data/url_templates_v49.h"

#include "shell/settings.h"

namespace corvane {

const QVector<UrlTemplate49>& urlTemplates49()
{
    using S = Settings;
    // Hosts as the built-in defaults name them; the paths and queries are the
    // ones of marker 49.
    static const QVector<UrlTemplate49> list = {
        {&S::googleSatUrl, "googleSatUrl", QStringLiteral("http://khm.google.com/kh/v=140&hl=ru&x=")},
        {&S::googleHybridUrl, "googleHybridUrl", QStringLiteral("http://mt.google.com/vt?v=w2t.999&hl=ru&x=")},
        {&S::googleMapUrl, "googleMapUrl", QStringLiteral("http://mt.google.com/vt?v=w2.999&hl=ru&x=")},
        {&S::googleReliefUrl, "googleReliefUrl", QStringLiteral("http://mt.google.com/vt?v=w2p.999&hl=ru&x=")},
        {&S::wikipediaLayerUrl, "wikipediaLayerUrl",
         QStringLiteral("http://mt.google.com/mapslt?lyrs=org.wikipedia.ru&x=")},
        {&S::photoLayerUrl, "photoLayerUrl",
         QStringLiteral("http://mt.google.com/mapslt?lyrs=com.panoramio.all|tag:piles&x=")},
        {&S::panoramioKmlUrl, "panoramioKmlUrl",
         QStringLiteral("http://www.panoramio.com/panoramio.kml?LANG=ru_RU.utf8&BBOX=")},
        {&S::yandexSatUrl, "yandexSatUrl", QStringLiteral("http://sat.maps.yandex.net/tiles?l=sat&v=3.113.0&x=")},
        {&S::yandexHybridUrl, "yandexHybridUrl", QStringLiteral("http://vec.maps.yandex.net/tiles?l=skl&v=2.45.0&x=")},
        {&S::yandexMapUrl, "yandexMapUrl", QStringLiteral("http://vec.maps.yandex.net/tiles?l=map&v=2.58.7&x=")},
        {&S::yahooSatUrl, "yahooSatUrl", QStringLiteral("http://aerial.maps.yimg.com/ae/ximg?v=1.9&t=a&s=256&r=1&x=")},
        {&S::yahooHybridUrl, "yahooHybridUrl", QStringLiteral("http://aerial.maps.yimg.com/ximg?v=2.5&t=p&s=256&r=1&x=")},
        {&S::yahooMapUrl, "yahooMapUrl", QStringLiteral("http://maps.yimg.com/us.tile.maps.yimg.com/tl?v=4.1&md=2&r=1&x=")},
        {&S::kosmosnimkiSatUrl, "kosmosnimkiSatUrl",
         QStringLiteral("http://maps.kosmosnimki.ru/TileSender.ashx?ModeKey=tile&MapName=22338EABAC5F43F6A370637CB2227D15"
                        "&LayerName=C9458F2DCB754CEEACC54216C7D1EB0A&x=")},
        {&S::kosmosnimkiMapUrl, "kosmosnimkiMapUrl",
         QStringLiteral("http://maps.kosmosnimki.ru/TileSender.ashx?ModeKey=tile&MapName=Kosmosnimki"
                        "&LayerName=E50931C3B2DD4E0FA2C03366552EEAA1&x=")},
        {&S::virtualEarthSatUrl, "virtualEarthSatUrl", QStringLiteral("http://a0.ortho.tiles.virtualearth.net/tiles/a")},
        {&S::virtualEarthMapUrl, "virtualEarthMapUrl", QStringLiteral("http://r0.ortho.tiles.virtualearth.net/tiles/r")},
        {&S::mailRuSatUrl, "mailRuSatUrl",
         QStringLiteral("http://t0.maps.mail.ru/TileSender.aspx?ModeKey=tiles&t=Images&x=")},
        // The ninth character of the address is the server digit the link builder replaces.
        {&S::mailRuMapUrl, "mailRuMapUrl", QStringLiteral("http://t0.maps.mail.ru/tiles/scheme/")},
        {&S::osmMapsurferUrl, "osmMapsurferUrl", QStringLiteral("http://tiles1.mapsurfer.net:8001/tms_r.ashx?")},
        // The eighth character of the address is the server letter the link builder replaces.
        {&S::osmCycleUrl, "osmCycleUrl", QStringLiteral("http://a.tile.opencyclemap.org/cycle")},
        {&S::osmMapnikUrl, "osmMapnikUrl", QStringLiteral("http://tile.openstreetmap.org/")},
        {&S::wikimapiaMapUrl, "wikimapiaMapUrl", QStringLiteral("http://i.wikimapia.org/?lng=1&")},
        {&S::wikimapiaHybridUrl, "wikimapiaHybridUrl", QStringLiteral("http://i.wikimapia.org/?")},
        {&S::wikimapiaVectorUrl, "wikimapiaVectorUrl", QStringLiteral("http://wikimapia.org/d?lng=1&BBOX=")},
        {&S::multimapUrl, "multimapUrl", QStringLiteral("http://mc0.tiles-cdn.multimap.com/ptiles/map/")},
        {&S::reliefUrl, "reliefUrl", QStringLiteral("http://maps-for-free.com/layer/relief//z")},
        {&S::gurtamUrl, "gurtamUrl", QStringLiteral("http://maps.gurtam.by/map_gmaps?&x=")},
        {&S::eAtlasUrl, "eAtlasUrl",
         QStringLiteral("http://www.eatlas.ru/getpict/map.aspx?ms=&sml=&ssl=&sst=&smx=0&smy=0&ssi=0&ssv=False&CP=ONL"
                        "&cat=&he=288&wi=256&mn=")},
        {&S::navitelUrl, "navitelUrl", QStringLiteral("http://maps.navitel.su/navitms.fcgi?t=")},
    };
    // The list is a function-local static, built on the first call, so the returned reference
    // stays valid after the call and later calls reuse the same entries.
    return list;
}

// Overwrites the thirty fields whatever they hold, including an address the user has changed. A
// second call gives the same values again, so the caller has to decide that this runs just once
// per database.
void applyUrlTemplates49(Settings& settings)
{
    // The member pointer picks the target: the entry with &S::navitelUrl assigns
    // settings.navitelUrl. A renamed field therefore stops the build, while the name text beside
    // it is not used here and would go stale unnoticed.
    for (const UrlTemplate49& t : urlTemplates49())
        settings.*(t.field) = t.value;
}

}  // namespace corvane
