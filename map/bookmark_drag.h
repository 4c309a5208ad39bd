#pragma once
// The private drag format of a bookmark dragged out of the bookmark tree:
// its id, name, position and whether its node has children. The schedules'
// point list accepts it; both sides use these two functions.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class QMimeData;

namespace corvane {

inline constexpr char kBookmarkMimeType[] = "application/x-corvane-bookmark";

struct BookmarkDrag {
    qint32 id = -1;
    QString name;
    double lon = 0;
    double lat = 0;
    bool hasChildren = false;
    bool operator==(const BookmarkDrag&) const = default;
};

QByteArray encodeBookmarkDrag(const BookmarkDrag& b);
// None for data of another type or bytes that do not read.
std::optional<BookmarkDrag> decodeBookmarkDrag(const QMimeData* mime);
std::optional<BookmarkDrag> decodeBookmarkDrag(const QByteArray& bytes);

}  // namespace corvane
