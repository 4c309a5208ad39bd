/*
 * Draws the bookmark tree's rows, taking over only where a row needs a picture of its own. paint()
 * maps the index to a tree node and hands groups and plain bookmarks to the base delegate. For the
 * rest the style draws an emptied item first, then picture and text are painted on top. The tree
 * is held by reference and must outlive the delegate.
 */
#include "geo/windows/bookmark_tree_delegate.h"

#include "geo/bookmark_layer.h"
#include "geo/bookmark_tree.h"
#include "geo/bookmark_tree_model.h"
#include "map/map_pictures.h"
#include "shell/language.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace corvane {

// The two digit pairs are copied as text from positions 2-3 and 6-7, counted from 0, so a pair
// "05" is shown as "05" and not as 5. The numbers roadSign() fills in are not used here. A name
// that passes isRoadSign() but fails roadSign() falls through to the later cases.
QString bookmarkRowText(const QString& name)
{
    int group = 0;
    int sign = 0;
    if (isRoadSign(name) && roadSign(name, &group, &sign))
        return restr(356) + name.mid(2, 2) + restr(357) + name.mid(6, 2);
    if (isWebCamera(name))
        return cameraName(name);
    return name;
}

BookmarkTreeDelegate::BookmarkTreeDelegate(const BookmarkTree& tree, QObject* parent)
    : QStyledItemDelegate(parent), tree_(tree)
{
}

void BookmarkTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const int n = index.data(BookmarkTreeModel::NodeRole).toInt();
    // The range check has to come before isBookmark() and node(), which are given n as an index.
    if (!index.isValid() || n < 0 || n >= tree_.size() || !tree_.isBookmark(n)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ArtIdPoint& d = tree_.node(n).data;
    // The order of the branches below decides for a bookmark that fits several kinds: a photo wins
    // over a camera, a camera over a road sign.
    const bool special = d.hasPhoto || isWebCamera(d.name) || isRoadSign(d.name);
    if (!special) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The check box and the selection as the style draws them; the picture
    // and the text our own.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // initStyleOption() has just filled these from the model; left in place, the style would draw
    // them under the text painted below.
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QRect r(textRect.left(), option.rect.top(), option.rect.right() - textRect.left(), option.rect.height());
    painter->save();
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                         : option.palette.text().color());
    // drawText() with a point takes the baseline, hence the ascent added later. With a row 20 high
    // and a font 14 high with ascent 11, textTop is 3 below the row's top and the baseline 14
    // below it.
    const int textTop = r.top() + (r.height() - option.fontMetrics.height()) / 2;
    if (d.hasPhoto) {
        painter->drawImage(r.left(), r.top() + (r.height() - 16) / 2, mapPicture(PictureList::ImageList2, 76));
        painter->drawText(QPoint(r.left() + 18, textTop + option.fontMetrics.ascent()), d.name);
    } else if (isWebCamera(d.name)) {
        painter->drawImage(r.left(), r.top() + (r.height() - 16) / 2, mapPicture(PictureList::PngSGN, 0));
        painter->drawText(QPoint(r.left() + 24, textTop + option.fontMetrics.ascent()), cameraName(d.name));
    } else {
        int group = 0;
        int sign = 0;
        // Without sign pictures the row still gets its text, at the same indent.
        if (roadSign(d.name, &group, &sign) && signs) {
            const QImage picture = signs->sign(group, sign, 16);
            painter->drawImage(r.left(), r.top() + (r.height() - picture.height()) / 2, picture);
        }
        painter->drawText(QPoint(r.left() + 18, textTop + option.fontMetrics.ascent()), bookmarkRowText(d.name));
    }
    painter->restore();
}

}  // namespace corvane
