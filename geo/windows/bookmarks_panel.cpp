/*
 * Builds the bookmarks panel and turns its widgets' events into calls on Bookmarks, writes to
 * Settings and signals for the outside. Selection runs along one path: a click, a key, a search
 * hit or a ticked box changes the tree view's current index, whose currentChanged leads to
 * nodeClicked(), which updates Bookmarks and emits currentChanged. Code that wants a node selected
 * therefore goes through selectNode() and does not call Bookmarks itself. Bookmarks and Settings
 * are held by reference and must outlive the panel.
 */
#include "geo/windows/bookmarks_panel.h"

#include "shell/windows/tool_buttons.h"

#include "geo/windows/bookmark_tree_delegate.h"
#include "geo/windows/coord_converter.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

// The order matters in two places: the model is set before the selection model is connected, and
// the check boxes get their stored states before their handlers are connected.
BookmarksPanel::BookmarksPanel(Bookmarks& bookmarks, Settings& settings, QWidget* parent)
    : PinnablePanel(parent), bookmarks_(bookmarks), settings_(settings)
{
    setObjectName(QStringLiteral("bookmarksPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    btSelectAll = iconToolButton(this, "btSelectAll", QStringLiteral("Выделить все закладки"), QStyle::SP_DialogApplyButton);
    btUnselectAll = iconToolButton(this, "btUnselectAll", QStringLiteral("Отменить все закладки"),
                           QStyle::SP_DialogCancelButton);
    btInverse = iconToolButton(this, "btInverse", QStringLiteral("Инвертировать выделение"), QStyle::SP_BrowserReload);
    TeButton1 = iconToolButton(this, "TeButton1", QStringLiteral("Развернуть все"), QStyle::SP_ArrowDown);
    TeButton2 = iconToolButton(this, "TeButton2", QStringLiteral("Свернуть все"), QStyle::SP_ArrowUp);
    btView = iconToolButton(this, "btView", QStringLiteral("Перейти к выбранной закладке"), QStyle::SP_ArrowForward);
    paBookMarksCaptionBtn = iconToolButton(this, "paBookMarksCaptionBtn", QStringLiteral("Закрепить панель"),
                                   QStyle::SP_TitleBarNormalButton);
    // The base class gets the pin button here; the button itself is placed after the stretch,
    // which keeps it at the right edge away from the tools.
    setPinButton(paBookMarksCaptionBtn);
    for (QToolButton* b : {btSelectAll, btUnselectAll, btInverse, TeButton1, TeButton2, btView})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(paBookMarksCaptionBtn);
    column->addLayout(tools);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(0);
    buildEditButtons(editRow);
    column->addLayout(editRow);

    const QuickSearchRow search = addQuickSearch(this, column, "lbSearch", "edSearch", "chBookMarksContext", false);
    edSearch = search.edit;
    chBookMarksContext = search.context;

    tvBookMarks = new QTreeView(this);
    tvBookMarks->setObjectName(QStringLiteral("tvBookMarks"));
    tvBookMarks->setHeaderHidden(true);
    // setModel() gives the view a new selection model. The currentChanged connection at the end of
    // the constructor hangs on that object, so setting a model again later would need the
    // connection made anew.
    tvBookMarks->setModel(&bookmarks_.model);
    tvBookMarks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvBookMarks->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvBookMarks->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view measures one row and uses its height for the rest. This holds as long as the
    // delegate does not give special rows a height of their own; it changes their painting, not
    // their size hint.
    tvBookMarks->setUniformRowHeights(true);
    tvBookMarks->setDragEnabled(true);
    tvBookMarks->setAcceptDrops(true);
    tvBookMarks->setDropIndicatorShown(true);
    // Drops land on a node, never between two.
    tvBookMarks->setDragDropOverwriteMode(true);
    tvBookMarks->setDragDropMode(QAbstractItemView::DragDrop);
    // A drag without modifier keys moves the node instead of copying it.
    tvBookMarks->setDefaultDropAction(Qt::MoveAction);
    // The view does not take ownership of a delegate set on it; the parent given here is what
    // frees it.
    delegate_ = new BookmarkTreeDelegate(bookmarks_.tree, tvBookMarks);
    tvBookMarks->setItemDelegate(delegate_);
    column->addWidget(tvBookMarks, 1);

    auto* photoRow = new QHBoxLayout;
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(160, 120);
    Image2->setScaledContents(true);
    Image2->setFrameShape(QFrame::StyledPanel);
    btMagnify = iconToolButton(this, "btMagnify", QStringLiteral("Увеличить фото"), QStyle::SP_FileDialogContentsView);
    photoRow->addWidget(Image2);
    photoRow->addWidget(btMagnify, 0, Qt::AlignTop);
    photoRow->addStretch(1);
    column->addLayout(photoRow);

    chPoint = new QCheckBox(QStringLiteral("Показывать все закладки"), this);
    chPoint->setObjectName(QStringLiteral("chPoint"));
    chPoint2 = new QCheckBox(QStringLiteral("Показывать выделенные закладки"), this);
    chPoint2->setObjectName(QStringLiteral("chPoint2"));
    chTitleBookMarks = new QCheckBox(QStringLiteral("Подписывать закладки"), this);
    chTitleBookMarks->setObjectName(QStringLiteral("chTitleBookMarks"));
    // Set before the toggled connections below, so loading the stored states neither writes the
    // settings back nor asks for a redraw.
    chPoint->setChecked(settings_.showAllBookmarks);
    chPoint2->setChecked(settings_.showSelectedBookmarks);
    chTitleBookMarks->setChecked(settings_.bookmarkLabels);
    column->addWidget(chPoint);
    column->addWidget(chPoint2);
    column->addWidget(chTitleBookMarks);

    rbGrd = new CoordConverter(this);
    connect(rbGrd, &CoordConverter::entered, this, &BookmarksPanel::coordinatesEntered);
    column->addWidget(rbGrd);

    // The number passed here picks the action in btSelectAllClick(): 0 checks, 1 unchecks, 2
    // inverts.
    connect(btSelectAll, &QToolButton::clicked, this, [this] { btSelectAllClick(0); });
    connect(btUnselectAll, &QToolButton::clicked, this, [this] { btSelectAllClick(1); });
    connect(btInverse, &QToolButton::clicked, this, [this] { btSelectAllClick(2); });
    connect(TeButton1, &QToolButton::clicked, this, [this] { TeButton1Click(); });
    connect(TeButton2, &QToolButton::clicked, this, [this] { TeButton2Click(); });
    connect(btView, &QToolButton::clicked, this, [this] { btViewClick(); });
    connect(btMagnify, &QToolButton::clicked, this, [this] { emit magnifyClicked(); });
    connect(edSearch, &QLineEdit::textChanged, this, [this] { edSearchChange(); });
    connect(chPoint, &QCheckBox::toggled, this, [this] { chPointClick(0); });
    connect(chPoint2, &QCheckBox::toggled, this, [this] { chPointClick(1); });
    connect(chTitleBookMarks, &QCheckBox::toggled, this, [this] { chTitleBookMarksClick(); });
    // A click on a box also makes its node current. The new state is stored first, then the node
    // selected, and checksChanged comes last, so its listeners find both already in place.
    connect(&bookmarks_.model, &BookmarkTreeModel::checkClicked, this, [this](int node, bool checked) {
        bookmarks_.checkClicked(node, checked);
        selectNode(node);
        emit checksChanged();
    });
    // A click or a keyboard move makes the node current.
    connect(tvBookMarks->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { nodeClicked(bookmarks_.model.nodeOf(current)); });
}

// Only the export/import button is connected here; the other buttons are created and left for the
// bookmark editor to connect. The two group buttons carry their Tag as a dynamic property,
// readable with property("Tag").
void BookmarksPanel::buildEditButtons(QHBoxLayout* row)
{
    btAddGroup = iconToolButton(this, "btAddGroup", QStringLiteral("Добавить группу"), QStyle::SP_FileDialogNewFolder);
    btAddGroup->setProperty("Tag", 1);
    btAddSubGroup = iconToolButton(this, "btAddSubGroup", QStringLiteral("Добавить подгруппу"), QStyle::SP_DirIcon);
    btAddSubGroup->setProperty("Tag", 2);
    btAddBookMark = iconToolButton(this, "btAddBookMark", QStringLiteral("Добавить закладку"), QStyle::SP_FileIcon);
    btEdit = iconToolButton(this, "btEdit", QStringLiteral("Править закладку/группу"), QStyle::SP_FileDialogDetailedView);
    btDelete = iconToolButton(this, "btDelete", QStringLiteral("Удалить закладку/группу"), QStyle::SP_TrashIcon);
    btCopy = iconToolButton(this, "btCopy", QStringLiteral("Копировать узел"), QStyle::SP_FileLinkIcon);
    btCut = iconToolButton(this, "btCut", QStringLiteral("Вырезать узел"), QStyle::SP_DialogDiscardButton);
    btPaste = iconToolButton(this, "btPaste", QStringLiteral("Вставить узел"), QStyle::SP_DialogSaveButton);
    btExpImpBook = iconToolButton(this, "btExpImpBook", QStringLiteral("Экспорт/импорт закладок"),
                          QStyle::SP_DriveNetIcon);
    btDirSett = iconToolButton(this, "btDirSett", QStringLiteral("Справочник населенных пунктов"),
                       QStyle::SP_FileDialogListView);
    for (QToolButton* b : {btAddGroup, btAddSubGroup, btAddBookMark, btEdit, btDelete, btCopy, btCut, btPaste,
                           btExpImpBook, btDirSett})
        row->addWidget(b);
    row->addStretch(1);
    pmExpImpBook = new QMenu(this);
    pmExpImpBook->setObjectName(QStringLiteral("pmExpImpBook"));
    // The menu owns the action it creates, and the object name makes it findable by name.
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = pmExpImpBook->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    itBookExport = item("itBookExport", QStringLiteral("Экспорт всех закладок"));
    itBookImport = item("itBookImport", QStringLiteral("Импорт закладок из файла"));
    KMLGoogleEarth1 = item("KMLGoogleEarth1", QStringLiteral("Импорт закладок из KML-файла (Google Earth)"));
    KMZ1 = item("KMZ1", QStringLiteral("Экспорт выделенных закладок в формате KMZ"));
    connect(btExpImpBook, &QToolButton::clicked, this, [this] { btExpImpBookClick(); });
}

void BookmarksPanel::btExpImpBookClick()
{
    // The point is in the button's own coordinates, 6 to the right of its left edge and 50 below
    // its top. popup() returns at once, so the choice arrives later through the action's signal.
    pmExpImpBook->popup(btExpImpBook->mapToGlobal(QPoint(6, 50)));
}

int BookmarksPanel::selectedNode() const
{
    return bookmarks_.model.nodeOf(tvBookMarks->currentIndex());
}

// Takes the state before the tree is rebuilt, because node numbers need not mean the same nodes
// afterwards. A selected bookmark is passed on with its id as well; for a group or no selection
// the id is -1.
BookmarksPanel::ViewState BookmarksPanel::saveView() const
{
    const BookmarkTree& tree = bookmarks_.tree;
    const int sel = selectedNode();
    const qint32 id = sel >= 0 && sel < tree.size() && tree.isBookmark(sel) ? tree.node(sel).data.id : -1;
    return saveTreeView(tree, bookmarks_.model, *tvBookMarks, sel, id, [&tree](int n) { return tree.isBookmark(n); });
}

// To be called once the model shows the rebuilt tree. A node found is selected through
// selectNode(), so nodeClicked() runs if the current index changes; a negative result leaves
// selection and scrolling as restoreTreeView() left them.
void BookmarksPanel::restoreView(const ViewState& state, qint32 selectId, const QString& selectPath)
{
    const int node = restoreTreeView(state, bookmarks_.tree, bookmarks_.model, *tvBookMarks, selectId, selectPath);
    if (node >= 0) {
        selectNode(node);
        tvBookMarks->scrollTo(bookmarks_.model.indexOf(node));
    }
}

// The delegate keeps the bare pointer and reads it at each painting of a road sign, so the
// pictures must live as long as they are set here. Null is allowed and leaves the signs without a
// picture.
void BookmarksPanel::setSignPictures(const SignPictures* signs)
{
    delegate_->signs = signs;
}

// This and the next two run the conversion of page 1, 2 or 3 as if one of its fields had just been
// edited.
void BookmarksPanel::edLat11Change()
{
    rbGrd->cbLat1Change();
}

void BookmarksPanel::cbLon2Change()
{
    rbGrd->cbLat2Change();
}

void BookmarksPanel::cbLon3Change()
{
    rbGrd->cbLat3Change();
}

// A tag other than 0 or 1 inverts. The viewport is repainted here, and checksChanged goes out once
// for the whole tree, not once per node.
void BookmarksPanel::btSelectAllClick(int tag)
{
    const auto how = tag == 0 ? BookmarkTree::CheckAll::All
        : tag == 1            ? BookmarkTree::CheckAll::None
                              : BookmarkTree::CheckAll::Invert;
    bookmarks_.checkAll(how);
    tvBookMarks->viewport()->update();
    emit checksChanged();
}

void BookmarksPanel::TeButton1Click()
{
    // Painting is held while the branches open and then done once, which spares a large tree the
    // steps in between.
    tvBookMarks->setUpdatesEnabled(false);
    tvBookMarks->expandAll();
    tvBookMarks->setUpdatesEnabled(true);
}

void BookmarksPanel::TeButton2Click()
{
    tvBookMarks->setUpdatesEnabled(false);
    tvBookMarks->collapseAll();
    tvBookMarks->setUpdatesEnabled(true);
}

// Changing the current index, not just the selection, is what makes the view emit currentChanged
// and so brings nodeClicked() into play. When the node is already current, that signal does not
// come and nodeClicked() does not run.
void BookmarksPanel::selectNode(int node)
{
    const QModelIndex index = bookmarks_.model.indexOf(node);
    if (!index.isValid())
        return;
    tvBookMarks->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
}

void BookmarksPanel::nodeClicked(int node)
{
    // The id is remembered because select() may change it. A real node is announced even if the id
    // stays the same, while a negative node is announced only when it changed the id. Listeners
    // must therefore cope with the same id twice in a row.
    const qint32 before = bookmarks_.currentId;
    bookmarks_.select(node);
    if (bookmarks_.currentId != before || node >= 0)
        emit currentChanged(bookmarks_.currentId);
}

// Runs at each change of the search text. An empty text or a search without a hit keeps the
// present selection, so the last hit stays current while the user types on.
void BookmarksPanel::edSearchChange()
{
    const QString text = edSearch->text();
    if (text.isEmpty())
        return;
    const int node = bookmarks_.tree.search(text, chBookMarksContext->isChecked());
    if (node < 0)
        return;
    // Selecting emits currentChanged before selectNode() returns, so listeners that ask
    // searchSelecting() in their slot see true for a search hit and false for a click.
    bookmarkSearchSelecting_ = true;
    selectNode(node);
    tvBookMarks->scrollTo(bookmarks_.model.indexOf(node), QAbstractItemView::PositionAtCenter);
    bookmarkSearchSelecting_ = false;
    tvBookMarks->viewport()->update();
}

// Nothing is emitted when there is no current bookmark or when no_bookmark() holds for it, so
// viewRequested carries the position of a current bookmark.
void BookmarksPanel::btViewClick()
{
    const ArtIdPoint* d = bookmarks_.current();
    if (!d || no_bookmark(*d))
        return;
    emit viewRequested(d->lon, d->lat, d->level);
}

// Checking one box clears the other, yet both may be off. With chPoint2 on, checking chPoint calls
// this with tag 0; clearing chPoint2 calls it again with tag 1, and that inner call returns at
// boxesBusy_. The outer one then stores true and false and asks for a single redraw.
void BookmarksPanel::chPointClick(int tag)
{
    // While the boxes are held, a change is neither balanced against the other box nor stored in
    // the settings, and no redraw is asked for.
    if (boxesBusy_ || boxesHeld_)
        return;
    boxesBusy_ = true;
    if (tag == 0 && chPoint->isChecked())
        chPoint2->setChecked(false);
    if (tag == 1 && chPoint2->isChecked())
        chPoint->setChecked(false);
    boxesBusy_ = false;
    // Read back from the boxes after the balancing, so the settings get the final pair and not the
    // state at the click.
    settings_.showAllBookmarks = chPoint->isChecked();
    settings_.showSelectedBookmarks = chPoint2->isChecked();
    emit redrawRequested();
}

void BookmarksPanel::chTitleBookMarksClick()
{
    settings_.bookmarkLabels = chTitleBookMarks->isChecked();
    emit redrawRequested();
}

// The picture is scaled to the label's fixed 160 by 120 by setScaledContents(), whatever its own
// proportions. A null image clears the label, so the photo of the previous bookmark does not stay.
void BookmarksPanel::showPhoto(const QImage& photo)
{
    if (photo.isNull())
        Image2->clear();
    else
        Image2->setPixmap(QPixmap::fromImage(photo));
    btMagnify->update();
}

}  // namespace corvane
