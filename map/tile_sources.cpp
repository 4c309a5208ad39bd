/*
 * Holds the two constant tables that describe the tile sources and the lookups over them. A row
 * ties a cache code to its naming, grid, settings fields and URL rule, so other code can handle
 * any source through its row without knowing which one it is. The settings fields are kept as
 * member pointers: a row stores no value, and tileLayerOn reads the current one from the Settings
 * it is given. Lookups return pointers into the tables, which are built on first use and never
 * change afterwards, so callers may keep them.
 */
#include "map/tile_sources.h"

#include "map/projection.h"
#include "map/tile_names.h"
#include "map/url_builders.h"

namespace corvane {

namespace {

// Short names for the table rows: S and E fill the `kind` field, Q and XY the `naming` field.
constexpr quint8 S = kSphericalMercator;
constexpr quint8 E = kEllipsoidalMercator;
constexpr TileNaming Q = TileNaming::QuadTree;
constexpr TileNaming XY = TileNaming::XY;
using B = TileUrlBuilder;

// The URL rules the rows name.
struct R {
    // urlRule takes a builder's member function as template argument and gives a plain function
    // pointer that a row can store. The URL template is passed in at the call, so several rows can
    // share one rule: y1, y2 and y3 all use Yandex, each with its own settings field.
    static constexpr TileUrlRule Google1 = &urlRule<&B::get_google1_link>;
    static constexpr TileUrlRule Google2 = &urlRule<&B::get_google2_link>;
    static constexpr TileUrlRule Wiki = &urlRule<&B::get_wiki_link>;
    // The photo picture; its points file uses photoXmlUrl.
    static constexpr TileUrlRule Photo = &urlRule<&B::get_photo_link>;
    static constexpr TileUrlRule Yandex = &urlRule<&B::get_yandex_link>;
    static constexpr TileUrlRule People = &urlRule<&B::get_people_link>;
    static constexpr TileUrlRule PeopleVector = &urlRule<&B::get_people_vector_link>;
    static constexpr TileUrlRule Yahoo = &urlRule<&B::get_yahoo_link>;
    static constexpr TileUrlRule Kosmosnimki = &urlRule<&B::get_ks_link>;
    static constexpr TileUrlRule Mail1 = &urlRule<&B::get_mail_link>;
    static constexpr TileUrlRule Mail2 = &urlRule<&B::get_mail_link2>;
    static constexpr TileUrlRule VirtualEarth = &urlRule<&B::get_ve_link>;
    static constexpr TileUrlRule Multimap = &urlRule<&B::get_mm_link>;
    static constexpr TileUrlRule Gurtam = &urlRule<&B::get_gurtam_link>;
    static constexpr TileUrlRule Ingit = &urlRule<&B::get_ingit_link>;
    static constexpr TileUrlRule Relief = &urlRule<&B::get_relfree_link>;
    static constexpr TileUrlRule Wiki1 = &urlRule<&B::get_wiki1_link>;
    static constexpr TileUrlRule Wiki2 = &urlRule<&B::get_wiki2_link>;
    static constexpr TileUrlRule WikiVector = &urlRule<&B::get_wiki_vector_link>;
    static constexpr TileUrlRule Osm = &urlRule<&B::get_osm_link>;
    static constexpr TileUrlRule Osm2 = &urlRule<&B::get_osm2_link>;
    static constexpr TileUrlRule Osm3 = &urlRule<&B::get_osm3_link>;
    static constexpr TileUrlRule EAtlas = &urlRule<&B::get_eatlas_link>;
    // The WMS rule reads teleAtlasUrl, the row's own template.
    static QString tele(B& urls, const QString&, int x, int y, int z) { return urls.get_tele_link(x, y, z); }
    // A hand-written function of the same signature; it ignores the template argument, so passing
    // another template would not change the URL.
    static constexpr TileUrlRule Tele = &tele;
    // The rule of us, whose URL field is null as well: test both before building a URL for an
    // arbitrary source.
    static constexpr TileUrlRule None = nullptr;
};
using St = Settings;

}  // namespace

// Numbers 2 to 5 are absent from the rows, so a number is not an index into this table; look it up
// with baseMapByType.
const std::vector<TileSource>& baseMapSources()
{
    // Values follow the field order of TileSource: code, extension, naming, grid, number, control,
    // URL field, on/off field, rule, text number, name. The on/off field is null throughout,
    // because a base map is chosen by its number. A number must be unique, as baseMapByType
    // returns the first match, and not 0, which isBaseMap takes for an overlay.
    static const std::vector<TileSource> table = {
        {"kh", "jpg", Q, S, 1, "rb1", &St::googleSatUrl, nullptr, R::Google1, 210, "Спутник Google"},
        {"y1", "jpg", XY, E, 6, "chYandex1", &St::yandexSatUrl, nullptr, R::Yandex, 204,
         "Спутник Yandex"},
        {"ys", "jpg", XY, S, 7, "chYahoo1", &St::yahooSatUrl, nullptr, R::Yahoo, 207,
         "Спутник Yahoo"},
        {"k1", "jpg", XY, E, 8, "chKs1", &St::kosmosnimkiSatUrl, nullptr, R::Kosmosnimki, 202,
         "Спутник Kosmosnimki"},
        {"v1", "jpg", XY, S, 9, "chVe1", &St::virtualEarthSatUrl, nullptr, R::VirtualEarth, 200,
         "Спутник VirtualEarth"},
        {"m1", "jpg", XY, E, 10, "chMa1", &St::mailRuSatUrl, nullptr, R::Mail1, 198,
         "Спутник Mail"},
        {"gu", "png", XY, S, 11, "chGu", &St::gurtamUrl, nullptr, R::Gurtam, 196, "Карта Gurtam"},
        {"ea", "gif", XY, E, 12, "chEA", &St::eAtlasUrl, nullptr, R::EAtlas, 197, "Карта eAtlas"},
        {"in", "png", XY, S, 13, "chIngit", &St::navitelUrl, nullptr, R::Ingit, 195,
         "Карта Navitel"},
        {"mm", "png", XY, S, 14, "chMM", &St::multimapUrl, nullptr, R::Multimap, 194,
         "Карта multimap"},
        {"rl", "jpg", XY, S, 15, "chRel", &St::reliefUrl, nullptr, R::Relief, 193, "Карта рельефа"},
        {"w1", "png", XY, S, 16, "chWiki1", &St::wikimapiaMapUrl, nullptr, R::Wiki1, 190,
         "Карта WikiMapia"},
        {"os", "png", XY, S, 17, "chOSM", &St::osmMapsurferUrl, nullptr, R::Osm, 187,
         "Карта OpenStreetMap"},
        {"o2", "png", XY, S, 18, "chOSM2", &St::osmCycleUrl, nullptr, R::Osm2, 188,
         "Карта OpenStreetMap Cycle"},
        {"o3", "png", XY, S, 19, "chOSM3", &St::osmMapnikUrl, nullptr, R::Osm3, 189,
         "Карта OpenStreetMap MAPNIK"},
        {"te", "png", XY, S, 20, "chTele", &St::teleAtlasUrl, nullptr, R::Tele, 1436,
         "Карта Tele Atlas"},
    };
    return table;
}

// Row order here has no effect on drawing; overlayOrder keeps its own lists and finds these rows
// by code.
const std::vector<TileSource>& overlaySources()
{
    // The number is 0 in each row, which is what makes isBaseMap false, and each row names its own
    // on/off field, so any combination of overlays can be on at once.
    static const std::vector<TileSource> table = {
        {"tt", "png", Q, S, 0, "rb2", &St::googleHybridUrl, &St::googleHybridLayer, R::Google2,
         211, "Гибрид Google"},
        {"mt", "png", Q, S, 0, "rb3", &St::googleMapUrl, &St::googleMapLayer, R::Google2, 212,
         "Карта Google"},
        {"pt", "jpg", Q, S, 0, "rb4", &St::googleReliefUrl, &St::googleReliefLayer, R::Google2,
         213, "Рельеф Google"},
        {"us", "png", Q, S, 0, "rb5", nullptr, &St::rasterLayer, R::None, 0, "Растровые"},
        {"wi", "png", Q, S, 0, "chWiki", &St::wikipediaLayerUrl, &St::wikipediaLayer, R::Wiki, 0,
         "Wikipedia Google"},
        {"ph", "png", Q, S, 0, "chPhoto", &St::photoLayerUrl, &St::photoLayer, R::Photo, 214,
         "Фото Panoramio"},
        {"w2", "png", XY, S, 0, "chWiki2", &St::wikimapiaHybridUrl, &St::wikimapiaHybridLayer,
         R::Wiki2, 191, "Гибрид WikiMapia"},
        {"w3", "xml", XY, S, 0, "chWiki3", &St::wikimapiaVectorUrl, &St::wikimapiaVectorLayer,
         R::WikiVector, 192, "Вектор WikiMapia"},
        {"yh", "png", XY, S, 0, "chYahoo2", &St::yahooHybridUrl, &St::yahooHybridLayer, R::Yahoo,
         208, "Гибрид Yahoo"},
        {"ym", "png", XY, S, 0, "chYahoo3", &St::yahooMapUrl, &St::yahooMapLayer, R::Yahoo, 209,
         "Карта Yahoo"},
        {"v2", "png", XY, S, 0, "chVe2", &St::virtualEarthMapUrl, &St::virtualEarthMapLayer,
         R::VirtualEarth, 201, "Карта VirtualEarth"},
        {"y2", "png", XY, E, 0, "chYandex2", &St::yandexHybridUrl, &St::yandexHybridLayer,
         R::Yandex, 205, "Гибрид Yandex"},
        {"y3", "png", XY, E, 0, "chYandex3", &St::yandexMapUrl, &St::yandexMapLayer, R::Yandex,
         206, "Карта Yandex"},
        {"y4", "png", XY, E, 0, "chYandex4", &St::peopleMapUrl, &St::peopleMapLayer, R::People,
         1434, "Яндекс - народная карта"},
        {"y5", "png", XY, E, 0, "chYandex5", &St::peopleHybridUrl, &St::peopleHybridLayer,
         R::People, 1435, "Яндекс - народная карта (гибрид)"},
        {"y6", "xml", XY, E, 0, "chYandex6", &St::peopleVectorUrl, &St::peopleVectorLayer,
         R::PeopleVector, 1437, "Яндекс - народная карта (вектор)"},
        {"k2", "png", XY, E, 0, "chKs2", &St::kosmosnimkiMapUrl, &St::kosmosnimkiMapLayer,
         R::Kosmosnimki, 203, "Карта Kosmosnimki"},
        {"m2", "png", XY, E, 0, "chMa2", &St::mailRuMapUrl, &St::mailRuMapLayer, R::Mail2, 199,
         "Карта Mail"},
    };
    return table;
}

// The comparison is case-sensitive, so "KH" finds nothing. Codes must be unique across both
// tables: the base maps are searched first and would hide an overlay with the same code.
const TileSource* tileSourceByCode(QAnyStringView code)
{
    // The list holds the tables' addresses, so neither table is copied and the returned pointer
    // refers to the lasting row.
    for (const auto* table : {&baseMapSources(), &overlaySources()})
        for (const TileSource& s : *table)
            if (QAnyStringView::compare(code, QLatin1String(s.code)) == 0)
                return &s;
    return nullptr;
}

// Returns null for 0 and for 2 to 5 as well as for numbers above 20; baseSourceFor maps 2 to 5 to
// the Google satellite before it gets here.
const TileSource* baseMapByType(int baseMapType)
{
    for (const TileSource& s : baseMapSources())
        if (s.baseMapType == baseMapType)
            return &s;
    return nullptr;
}

bool tileLayerOn(const TileSource& source, const Settings& settings)
{
    // Base maps exclude one another, since a single number in the settings is compared with each
    // row's own.
    if (source.isBaseMap())
        return int(settings.baseMapType) == source.baseMapType;
    // The null test must come first: reading through a null member pointer is undefined. A row
    // with neither a number nor an on/off field counts as off.
    return source.layerOn && settings.*source.layerOn;
}

// A quadtree key shows its zoom by its length, four letters at zoom 4, but an x/y name does not:
// x3y5 is the same text at zoom 4 and zoom 5. Callers have to keep the zoom apart themselves.
QString tileName(const TileSource& source, int x, int y, int z)
{
    return source.naming == TileNaming::QuadTree ? GetBlockName(x, y, z)
                                                 : GetBlockNameYandex(x, y);
}

QString photoPointsLayerName() { return QStringLiteral("Panoramio Google"); }

// Written out by hand because its order differs from that of the tables. It holds each code of
// both tables once, so a source added there needs its code added here too.
const QStringList& cacheFolderCodes()
{
    static const QStringList codes = {
        "kh", "mt", "ph", "pt", "tt", "us", "wi", "y1", "y2", "y3", "ys", "yh",
        "ym", "k1", "k2", "v1", "v2", "m1", "m2", "gu", "ea", "in", "mm", "rl",
        "w1", "w2", "os", "o2", "o3", "w3", "y4", "y5", "te", "y6",
    };
    return codes;
}

}  // namespace corvane
