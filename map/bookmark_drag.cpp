/*
 * Turns a dragged bookmark into bytes and back through QDataStream. Both directions rely on the
 * same field order and stream version, and a leading magic number lets the reader turn away
 * foreign data.
 */
#include "map/bookmark_drag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace corvane {

namespace {
constexpr quint32 kMagic = 0x424B4D31;  // "BKM1"
}

QByteArray encodeBookmarkDrag(const BookmarkDrag& b)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << b.id << b.name << b.lon << b.lat << b.hasChildren;
    return bytes;
}

std::optional<BookmarkDrag> decodeBookmarkDrag(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    BookmarkDrag b;
    in >> magic >> b.id >> b.name >> b.lon >> b.lat >> b.hasChildren;
    // Data that ends early sets the stream status, so a truncated bookmark gives nullopt rather
    // than half-filled fields.
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return std::nullopt;
    return b;
}

std::optional<BookmarkDrag> decodeBookmarkDrag(const QMimeData* mime)
{
    const QString type = QString::fromLatin1(kBookmarkMimeType);
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return decodeBookmarkDrag(mime->data(type));
}

}  // namespace corvane
