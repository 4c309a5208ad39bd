/*
 * Collects the photos of one map redraw from several tile files into a single list without
 * duplicates. A redraw calls redrawStarted first and then overlayFile per file; `get` and `points`
 * read the result. Parsed files live in files_ and outlast a redraw, while points_ and keys_ are
 * rebuilt together.
 */
#include "geo/photo_store.h"

namespace corvane {

namespace {

QString pointKey(const pano& p)
{
    return QString::number(p.lon, 'g', 17) + QLatin1Char('|') + QString::number(p.lat, 'g', 17)
           + QLatin1Char('|') + p.name;
}

}  // namespace

PhotoStore::PhotoStore(size_t capacity) : files_(capacity) {}

void PhotoStore::redrawStarted()
{
    // Both must be emptied together: a key left behind would keep its photo out of the new list.
    points_.clear();
    keys_.clear();
}

const PhotoStore::Entry* PhotoStore::load(const QString& path, QString* said)
{
    return files_.get(
        path,
        [&](Entry& e) {
            // The photos read before a fault remain in the entry; the returned text, empty on
            // success, carries the fault.
            const PhotoReadResult r = parse_klm_file(path, e.photos);
            return r.ok ? QString() : r.error;
        },
        [said](const QString& file, const QString& fault) {
            *said = QStringLiteral("Файл фотографий не прочитан до конца: ") + file + QStringLiteral(" (") + fault
                    + QLatin1Char(')');
        });
}

QString PhotoStore::overlayFile(const QString& code, const QString& path)
{
    QString said;
    if (code != QLatin1String("ph"))
        return said;
    const Entry* e = load(path, &said);
    if (!e)
        return said;
    for (const pano& p : e->photos) {
        const QString k = pointKey(p);
        if (keys_.contains(k))
            continue;
        keys_.insert(k);
        // The point is a copy, so it does not depend on the cache entry staying alive.
        points_.push_back(p);
    }
    return said;
}

bool PhotoStore::get(int index, HintPhotoPoint& out) const
{
    if (index < 0 || index >= int(points_.size()))
        return false;
    const pano& p = points_[size_t(index)];
    out.lon = p.lon;
    out.lat = p.lat;
    out.name = p.name;
    out.snippet = p.snippet;
    return true;
}

}  // namespace corvane
