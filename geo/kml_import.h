#pragma once
// The bookmarks a KML tree gives (the import of the KML dialog): one per
// placemark, in its folders' path (A|B), named by its name, with its
// description's text as comment and its point's position cut to six
// decimals; zoom level 10, radius 100, unchecked. Quotes (' and ") become
// "~"; a "|" inside a name becomes "/" so it cannot split the path. A
// placemark already in the table (same path, name and position) is not
// inserted again; a placemark without a readable point is skipped and
// named in the result.
#include "geo/kml_reader.h"
#include "shell/progress_sink.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvane {

// replace_quote: every ' and " becomes "~".
QString replace_quote(const QString& text);

struct KmlPlacemark {
    QString group;
    QString name;
    QString description;
    bool positioned = false;
    double lon = 0;
    double lat = 0;
    QString display;  // the latitude and longitude captions joined by "/"
};
std::vector<KmlPlacemark> kmlPlacemarks(const KmlTree& tree);

// The zoom level and radius of an imported bookmark.
inline constexpr int kKmlLevel = 10;
inline constexpr int kKmlRadius = 100;

struct KmlImportResult {
    int placemarks = 0;
    int inserted = 0;
    int duplicates = 0;
    int failed = 0;
    QStringList lines;    // one HTML line per inserted bookmark
    QStringList skipped;  // placemarks without a readable point, by path
    QString firstError;
};
// Inserts the placemarks on `db`. `progress` (when given) hears before
// each placemark is stored how many are taken of how many.
KmlImportResult importKmlPlacemarks(QSqlDatabase db, const std::vector<KmlPlacemark>& placemarks,
                                    ProgressSink* progress = nullptr);

}  // namespace corvane
