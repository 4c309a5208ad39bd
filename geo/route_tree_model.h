#pragma once
// The routes tree as the view shows it: the bookmark tree's model over the
// routes' structure, with the route rows' own look (tvRoutesAdvancedCustom-
// DrawItem): picture 220, the route's colour as the background, white text
// on a dark colour and black on a light one, bold while selected. A drag
// carries the node only (never the bookmark format other lists accept).
#include "geo/bookmark_tree_model.h"
#include "geo/laid_route.h"

#include <QColor>

#include <vector>

namespace corvane {

// The text colour of a route row on its colour: white when the mean of
// (255 - R), (255 - G), (255 - B) exceeds 128, black otherwise.
QColor routeTextColour(qint32 colourBgr);

class RouteTreeModel : public BookmarkTreeModel {
    Q_OBJECT
public:
    RouteTreeModel(BookmarkTree& tree, const std::vector<ArtLaidRoute>& routes, QObject* parent = nullptr);

    // The selected node, drawn bold (-1: none).
    void setSelectedNode(int node);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    const BookmarkTree& structure_;
    const std::vector<ArtLaidRoute>& routes_;
    int selected_ = -1;
};

}  // namespace corvane
