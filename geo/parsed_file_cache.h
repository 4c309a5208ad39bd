#pragma once
// Files read once and kept while they stay as they were: the most recently
// used first, at most `capacity` of them, each read again only when it was
// rewritten (its size or time of change differ). A file that does not read
// to its end keeps what was read before the fault, and its fault is told
// once per version of the file, not at every look-up.
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <list>
#include <utility>

namespace corvane {

// What the cache keeps of each file besides the caller's own content.
struct ParsedFileKey {
    QString path;
    qint64 size = -1;
    QDateTime modified;
};

// `Entry` derives from ParsedFileKey.
template <class Entry>
class ParsedFileCache {
public:
    explicit ParsedFileCache(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    // The entry of `path`, kept or read now: `read(entry)` fills a new entry
    // and gives the fault's text (empty when the file read whole); the
    // fault goes to `tell(path, fault)` once per version of the file.
    // nullptr when the file is not there.
    template <class Read, class Tell>
    Entry* get(const QString& path, Read&& read, Tell&& tell)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return nullptr;
        const qint64 size = info.size();
        const QDateTime modified = info.lastModified();
        if (auto found = index_.find(path); found != index_.end()) {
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
        ++reads_;
        if (const QString fault = read(e); !fault.isEmpty()) {
            const QString version = QString::number(size) + QLatin1Char('@') + modified.toString(Qt::ISODateWithMs);
            if (told_.value(path) != version) {
                told_.insert(path, version);
                tell(path, fault);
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

    // Files read from disk so far.
    int reads() const { return reads_; }
    size_t size() const { return entries_.size(); }

private:
    size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    QHash<QString, typename std::list<Entry>::iterator> index_;
    QHash<QString, QString> told_;  // path -> the version whose fault was told
    int reads_ = 0;
};

}  // namespace corvane
