#pragma once
// The people's-map vector tiles of the tile cache (cache/y6): a sequence of
// object texts, each ending with "}}", whose keys "id", "categoryId",
// "title", "type" and "data" give one object per group of coordinate pairs.
// The category codes have texts of their own; types.txt in the data root
// lists every code met (getscat).
#include <QByteArray>
#include <QString>

#include <functional>

#include "geo/overlay_objects.h"

namespace corvane {

// The object page of an object id.
inline constexpr char kPeopleMapObjectPage[] = "http://n.maps.yandex.ru/actions/get-geoobject.xml?id=";

// The Russian (or current language's) text of a category code; empty for a
// code not in the table.
QString peopleCategoryText(const QString& code);
// The number of codes in the table.
int peopleCategoryCount();

// Converts a (longitude, latitude) to what the list keeps; null keeps them.
using OverlayConvert = std::function<QPointF(double lon, double lat)>;
// With toPixels: to world pixels at `zoom` on the grid of `baseMapType`;
// else null.
OverlayConvert overlayPixels(bool toPixels, int zoom, int baseMapType);

// Appends the objects of one file's bytes to `list`. A coordinate that is
// not a number ends the reading: the objects before it stay and the result
// says why.
OverlayReadResult parse_yandex_bytes(const QByteArray& bytes, const OverlayConvert& convert,
                                     wiki_kml_p& list);
// The same for a cache file; a missing file adds nothing. With toPixels the
// points become world pixels at `zoom` on the grid of `baseMapType`.
OverlayReadResult parse_yandex_file(const QString& file, bool toPixels, int zoom,
                                    int baseMapType, wiki_kml_p& list);
// The control-point run's variant: world pixels at `zoom` on the
// ellipsoidal grid.
OverlayReadResult parse_yandex_file_at_zoom(const QString& file, int zoom, wiki_kml_p& list);

// getscat: records the category codes of one file at the end of
// `typesFile` (one per line, first-met order, no duplicates). False when
// the list could not be written.
bool getscat(const QString& file, const QString& typesFile);

}  // namespace corvane
