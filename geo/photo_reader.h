#pragma once
// The photo list of one map tile (the "ph" overlay's KML answer), read by
// line positions: a "<placemark>" line, then the name, snippet and
// description lines, then the coordinates line. Entities are removed from
// name, snippet and coordinates and the text decoded from UTF-8; the
// description lines (an HTML fragment) are only decoded.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct pano {
    double lon = 0;
    double lat = 0;
    QString name;
    QString snippet;
    QStringList description;
};

struct PhotoReadResult {
    bool ok = true;
    QString error;  // the fault, with its line number, when !ok
    int added = 0;
};

// Appends the photos of `bytes` to `into`, skipping a photo whose latitude,
// longitude and name equal those of an entry already there. A coordinate
// that is not a number ends the reading: the photos before it stay.
PhotoReadResult parse_klm_bytes(const QByteArray& bytes, std::vector<pano>& into);
// The same for a file; a missing file adds nothing and is no fault.
PhotoReadResult parse_klm_file(const QString& path, std::vector<pano>& into);

}  // namespace corvane
