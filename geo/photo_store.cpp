#include "geo/photo_store.h"

#include <QFileInfo>

namespace corvane {

namespace {

QString pointKey(const pano& p)
{
    return QString::number(p.lon, 'g', 17) + QLatin1Char('|') + QString::number(p.lat, 'g', 17)
           + QLatin1Char('|') + p.name;
}

}  // namespace

PhotoStore::PhotoStore(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

void PhotoStore::redrawStarted()
{
    points_.clear();
    keys_.clear();
}

const PhotoStore::Entry* PhotoStore::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    auto found = index_.find(path);
    if (found != index_.end()) {
        auto it = found.value();
        if (it->size == size && it->modified == modified) {
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front();
        }
        entries_.erase(it);
        index_.erase(found);
    }
    Entry e;
    e.path = path;
    e.size = size;
    e.modified = modified;
    ++parses_;
    const PhotoReadResult r = parse_klm_file(path, e.photos);
    if (!r.ok) {
        const QString version = QString::number(size) + QLatin1Char('@') + modified.toString(Qt::ISODateWithMs);
        if (logged_.value(path) != version) {
            logged_.insert(path, version);
            if (status)
                status(QStringLiteral("Файл фотографий не прочитан до конца: ") + path + QStringLiteral(" (")
                       + r.error + QLatin1Char(')'));
        }
    }
    entries_.push_front(std::move(e));
    index_.insert(path, entries_.begin());
    while (entries_.size() > capacity_) {
        index_.remove(entries_.back().path);
        entries_.pop_back();
    }
    return &entries_.front();
}

void PhotoStore::overlayFile(const QString& code, const QString& path)
{
    if (code != QLatin1String("ph"))
        return;
    const Entry* e = load(path);
    if (!e)
        return;
    for (const pano& p : e->photos) {
        const QString k = pointKey(p);
        if (keys_.contains(k))
            continue;
        keys_.insert(k);
        points_.push_back(p);
    }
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
