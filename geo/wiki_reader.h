#pragma once
// The Wikimapia vector tiles of the tile cache (cache/w3): KML text read by
// its line positions, one object per placemark (name, link, the vertices of
// its outline), and the offline name search over every cached file.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "geo/overlay_objects.h"
#include "geo/people_map_reader.h"

namespace corvane {

// Every "&amp;quot;" becomes a double quote.
QString fix_amp_quot(const QString& text);

// Appends one object per complete placemark. A vertex line whose numbers do
// not read ends the file: the objects before it stay and the result says why.
OverlayReadResult parse_wiki_bytes(const QByteArray& bytes, const OverlayConvert& convert,
                                   wiki_kml_p& list);
// The same for a cache file; a missing file adds nothing. With toPixels the
// vertices become world pixels at `zoom` on the grid of `baseMapType`.
OverlayReadResult parse_wiki_file(const QString& file, bool toPixels, int zoom, int baseMapType,
                                  wiki_kml_p& list);

// Every file below `folder` (recursively) whose name ends in "." + `ext`
// (exact comparison), appended to `found`.
void FindFile(const QString& folder, const QString& ext, QStringList& found);

// The zoom of a cached w3 file from its path relative to the cache root
// ("w3/<zz>/..."); 0 when the path is not under it.
int wikiFileZoom(const QString& cacheRoot, const QString& path);

}  // namespace corvane
