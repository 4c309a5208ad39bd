#pragma once
// The internet place search: the query text, the three request addresses
// and the readers of the three services' answers (a geocoder answering in
// KML, a map search page, the Wikimapia search). Readers take the answer
// from memory and keep what they read before a fault.
#include <QByteArray>
#include <QString>

#include <vector>

#include "geo/wiki_search.h"

namespace corvane {

enum class PlaceService { Geocoder = 0, MapPage = 1, Wikimapia = 2 };

// The services' addresses and the geocoder's key. The environment values
// CORVANE_GEOCODER_URL, CORVANE_MAPSEARCH_URL, CORVANE_WIKISEARCH_URL and
// CORVANE_GEOCODER_KEY replace them (tests point them at a local server).
inline constexpr char kGeocoderBase[] = "http://maps.google.com";
inline constexpr char kMapSearchBase[] = "http://maps.yandex.ru";
inline constexpr char kWikiSearchBase[] = "http://wikimapia.org";
inline constexpr char kGeocoderKey[] =
    "ABQIAAAAcorvane-geo-key_7Hq2Lw9Zt4Xp1Ks6Nd3Vb8Mf5Rj0Gy2Ce7Ua4Io9Pl3Sn6Wk1Ex8Td5Hz0Qm2F";

// The search text as UTF-8 bytes in the query form of FormatStringforCGI.
QString placeQueryText(const QString& text);
// The full address of a search for `text` with `service`.
QString placeSearchUrl(PlaceService service, const QString& text);

struct PlaceReadResult {
    std::vector<srcs> places;
    bool ok = true;  // false: the answer broke its layout; places holds what came before
    QString error;
};

PlaceReadResult readGeocoderAnswer(const QByteArray& answer);
PlaceReadResult readMapPageAnswer(const QByteArray& answer);
PlaceReadResult readWikimapiaAnswer(const QByteArray& answer);
PlaceReadResult readPlaceAnswer(PlaceService service, const QByteArray& answer);

// strip_tags: while the text holds "<" and ">", the first "<" through the
// first ">" is removed.
QString strip_tags(const QString& text);

}  // namespace corvane
