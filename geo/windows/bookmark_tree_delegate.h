#pragma once
// The rows of the bookmark tree as tvBookMarksAdvancedCustomDrawItem draws
// them: group rows as the tree draws them; a photo bookmark with the photo
// picture at its left and the text at (left + 18, top + 2); a web camera
// with the camera picture and its name without "[cam]" at (left + 24, top);
// a road sign with its 16-pixel picture and "Дорожный знак; гр:NN/зн:NN"
// at (left + 18, top + 2); a plain bookmark with the bookmark picture.
#include <QStyledItemDelegate>

namespace corvane {

class BookmarkTree;
class SignPictures;

// The caption a row shows: the road-sign text, the camera's name, or the
// node's own text.
QString bookmarkRowText(const QString& name);

class BookmarkTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    BookmarkTreeDelegate(const BookmarkTree& tree, QObject* parent = nullptr);

    const SignPictures* signs = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const BookmarkTree& tree_;
};

}  // namespace corvane
