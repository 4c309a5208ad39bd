#pragma once
// The photo points of the visible view (photoPoints): the map redraw hands
// over each visible tile's cached photo list ("ph"); the parsed files are
// kept in a bounded cache keyed by the file and read again only when it was
// rewritten (size or modification time). A photo that two tiles both list
// is one point. A file that does not read keeps the photos before the fault
// and gives one status line per version of the file.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "geo/parsed_file_cache.h"
#include "geo/photo_reader.h"
#include "map/map_hints.h"

namespace corvane {

class PhotoStore : public HintRecords<HintPhotoPoint> {
public:
    explicit PhotoStore(size_t capacity = 400);

    // A new redraw: the list is emptied.
    void redrawStarted();
    // A visible tile's cached file of layer `code`; only "ph" is taken.
    // Gives the status-log line for a file that did not read to its end
    // (once per version of the file), else an empty text.
    QString overlayFile(const QString& code, const QString& path);

    // photoPoints, in the order the files came.
    const std::vector<pano>& points() const { return points_; }

    // HintRecords: the same list for the hints and the click.
    int size() const override { return int(points_.size()); }
    bool get(int index, HintPhotoPoint& out) const override;

    int parses() const { return files_.reads(); }

private:
    struct Entry : ParsedFileKey {
        std::vector<pano> photos;
    };
    const Entry* load(const QString& path, QString* said);

    ParsedFileCache<Entry> files_;
    std::vector<pano> points_;
    QSet<QString> keys_;
};

}  // namespace corvane
