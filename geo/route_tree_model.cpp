/*
 * Lays the route rows' picture, colours and bold font over BookmarkTreeModel, which still answers
 * the other roles. A node number indexes both the tree and the routes list, so entry n of each
 * must describe the same node. Both are held by reference and must outlive the model.
 */
#include "geo/route_tree_model.h"

#include "map/bookmark_drag.h"
#include "map/map_pictures.h"
#include "shell/drawing.h"

#include <QFont>
#include <QMimeData>

namespace corvane {

QColor routeTextColour(qint32 colourBgr)
{
    // Red is the low byte. Pure red, 0x0000FF, gives (0 + 255 + 255) / 3 = 170 and white text;
    // yellow, 0x00FFFF, gives 85 and black text.
    const int r = colourBgr & 0xFF;
    const int g = (colourBgr >> 8) & 0xFF;
    const int b = (colourBgr >> 16) & 0xFF;
    return ((255 - r) + (255 - g) + (255 - b)) / 3 > 128 ? QColor(Qt::white) : QColor(Qt::black);
}

RouteTreeModel::RouteTreeModel(BookmarkTree& tree, const std::vector<ArtLaidRoute>& routes, QObject* parent)
    : BookmarkTreeModel(tree, parent), structure_(tree), routes_(routes)
{
}

void RouteTreeModel::setSelectedNode(int node)
{
    const int old = selected_;
    selected_ = node;
    // Both rows are reported, so the bold font leaves the old one as it reaches the new one.
    for (int n : {old, node})
        if (const QModelIndex i = indexOf(n); i.isValid())
            emit dataChanged(i, i, {Qt::FontRole});
}

QVariant RouteTreeModel::data(const QModelIndex& index, int role) const
{
    const int n = nodeOf(index);
    // Guards both lists, since nothing here forces them to have equal length; a node outside
    // either gets the base model's look.
    if (n < 0 || n >= int(routes_.size()) || n >= structure_.size())
        return BookmarkTreeModel::data(index, role);
    const ArtLaidRoute& r = routes_[size_t(n)];
    const bool route = !no_route(r);
    switch (role) {
    case Qt::DecorationRole:
        return mapPicture(PictureList::ImageList2, route ? 220 : (n == selected_ ? 183 : 182));
    case Qt::BackgroundRole:
        if (route)
            return bgrToColor(quint32(r.color));
        // An empty value leaves a group row to the view's own colours.
        return {};
    case Qt::ForegroundRole:
        if (route)
            return routeTextColour(r.color);
        return {};
    case Qt::FontRole:
        if (route && n == selected_) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return BookmarkTreeModel::data(index, role);
    }
}

QStringList RouteTreeModel::mimeTypes() const
{
    QStringList types = BookmarkTreeModel::mimeTypes();
    types.removeAll(QString::fromLatin1(kBookmarkMimeType));
    return types;
}

QMimeData* RouteTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* mime = BookmarkTreeModel::mimeData(indexes);
    // The base may return null, for which there is nothing to strip.
    if (mime)
        mime->removeFormat(QString::fromLatin1(kBookmarkMimeType));
    return mime;
}

}  // namespace corvane
