/*
 * Turns a parsed tree into view items in slices driven by zero-length timers. start() resets the
 * state and schedules the first slice; nextSlice() makes items, reschedules itself while nodes
 * remain, then hands the top items over and emits filled(). A set tree_ marks a fill in progress,
 * and stop() is the one place that ends it.
 */
#include "geo/windows/kml_tree_fill.h"

#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

QIcon kindIcon(QStyle* style, KmlTree::Kind kind)
{
    switch (kind) {
    case KmlTree::Kind::Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case KmlTree::Kind::Placemark:
        return style->standardIcon(QStyle::SP_FileIcon);
    case KmlTree::Kind::Description:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case KmlTree::Kind::DescriptionText:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case KmlTree::Kind::Point:
        return style->standardIcon(QStyle::SP_ArrowRight);
    case KmlTree::Kind::CoordValue:
        return style->standardIcon(QStyle::SP_ArrowForward);
    }
    return {};
}

}  // namespace

KmlTreeFill::KmlTreeFill(QTreeWidget* view, QObject* parent) : QObject(parent), view_(view) {}

KmlTreeFill::~KmlTreeFill()
{
    stop();
}

void KmlTreeFill::start(const KmlTree& tree)
{
    clear();
    tree_ = &tree;
    // Made once and kept: the style makes each icon anew from its pictures.
    if (!iconsMade_) {
        // The kind's numeric value is the index into icons_, so a new kind needs both an entry
        // here and room in the array.
        for (KmlTree::Kind kind : {KmlTree::Kind::Folder, KmlTree::Kind::Placemark, KmlTree::Kind::Description,
                                   KmlTree::Kind::DescriptionText, KmlTree::Kind::Point, KmlTree::Kind::CoordValue})
            icons_[size_t(kind)] = kindIcon(view_->style(), kind);
        iconsMade_ = true;
    }
    order_ = tree.order();
    next_ = 0;
    items_.assign(size_t(tree.size()), nullptr);
    schedule();
}

void KmlTreeFill::stop()
{
    // The top items not yet in the view own everything made below them.
    qDeleteAll(top_);
    top_.clear();
    items_.clear();
    order_.clear();
    next_ = 0;
    tree_ = nullptr;
}

void KmlTreeFill::clear()
{
    stop();
    view_->clear();
}

void KmlTreeFill::schedule()
{
    // At most one timer is pending. One left over from a stopped fill finds tree_ null and does
    // nothing, or serves as the first slice of a fill started since.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        nextSlice();
    });
}

void KmlTreeFill::nextSlice()
{
    if (!tree_)
        return;
    // With 12000 nodes the slices end at 5000, 10000 and 12000.
    const size_t end = std::min(order_.size(), next_ + size_t(kSliceNodes));
    for (; next_ < end; ++next_) {
        const int n = order_[next_];
        const KmlTree::Node& node = tree_->node(n);
        // A child is made under its parent's item, so order_ has to list a parent before its
        // children.
        auto* item = node.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(items_[size_t(node.parent)]);
        item->setText(0, node.caption);
        item->setIcon(0, icons_[size_t(node.kind)]);
        items_[size_t(n)] = item;
        if (node.parent < 0)
            top_ << item;
    }
    if (next_ < order_.size()) {
        schedule();
        return;
    }
    // The items leave top_ before stop(), which would otherwise delete them. stop() comes before
    // the signal, so running() is already false in its handlers.
    const QList<QTreeWidgetItem*> top = std::exchange(top_, {});
    stop();
    view_->addTopLevelItems(top);
    view_->expandAll();
    emit filled();
}

}  // namespace corvane
