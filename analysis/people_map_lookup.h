#pragma once
// The control-point name of a position from the people's-map objects of the
// tile cache (cache/y6): from zoom 24 down to 1, the tile file holding the
// position is read (only the last file read is kept parsed) and searched
// for a point object within 6 pixels, else a line passing within 3 pixels,
// else the smallest polygon that contains the position. The name is the
// object's title, or its category code when the title is "---".
//
// A file with a malformed coordinate ends the lookup that meets it; it is
// reported once per lookup object (one run) and ends every later lookup
// that meets it too. A zoom whose cache folder holds no file is passed
// over (each folder is looked at once per lookup object).
#include "geo/overlay_objects.h"

#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

class PeopleMapLookup {
public:
    // `root`: the data root with a trailing '/'.
    explicit PeopleMapLookup(QString root) : root_(std::move(root)) {}

    // The name, or nothing. *report gets a line for a bad file met for the
    // first time.
    std::optional<QString> find(double lon, double lat, QString* report = nullptr);
    // Forgets the parsed file (the end of an object pass).
    void release();

    // The object found among `objects` (world pixels) at pixel (x, y), or
    // null.
    static const wik* objectAt(const wiki_kml_p& objects, qint64 x, qint64 y);

private:
    bool zoomHasFiles(int zoom);

    QString root_;
    std::array<qint8, 25> zoomFiles_{};  // 0 not looked at, 1 files, -1 none
    QString parsedFile_;
    bool parsedBad_ = false;
    wiki_kml_p parsed_;
    QSet<QString> reported_;
};

}  // namespace corvane
