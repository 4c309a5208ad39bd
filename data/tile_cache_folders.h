#pragma once
// The tile cache folders the schema upgrade makes at every start:
// "<root><name>/<zz>/" for every cache name and zoom 01 to 24. On a data root
// that has them already (every start but the first) one look at each name's
// folder finds them, instead of one make-and-check per folder.
#include <QString>
#include <QStringList>

namespace corvane {

// The folder of a zoom level in a cache name's folder: two digits, "01" to
// "24". The map stores its tiles under the same names.
QString tileZoomFolder(int zoom);

// Makes the folders that are not there yet. `root` ends in "/". A folder that
// cannot be made (a file of that name, no right to write) keeps back none of
// the others; false then, with the first such path in *failed.
bool makeTileCacheFolders(const QString& root, const QStringList& names, QString* failed = nullptr);

}  // namespace corvane
