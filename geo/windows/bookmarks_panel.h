#pragma once
// The contents of the dock panel `paBookMarks` ("Закладки"): the tree
// tvBookMarks with its check boxes over the Bookmarks' model, the buttons
// that check all, none or invert, expand and collapse, go to the chosen
// bookmark, the quick search, the chosen bookmark's photo (Image2) with the
// magnifier, the display switches of the bookmark layer, the coordinate
// pages (rbGrd) and the caption's pin. The logic lives in Bookmarks and
// coord_entry; what reaches beyond the panel (the map, the database, the
// photo window) is announced by signals the wiring follows.
#include "geo/bookmarks.h"
#include "geo/coord_entry.h"
#include "geo/windows/tree_view_state.h"

#include "shell/windows/pinnable_panel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace corvane {

class BookmarkTreeDelegate;
class CoordConverter;
class SignPictures;
struct Settings;

// The frame follows the pin (pinnedChanged: close button, width), the map
// redraws.
class BookmarksPanel : public PinnablePanel {
    Q_OBJECT
public:
    BookmarksPanel(Bookmarks& bookmarks, Settings& settings, QWidget* parent = nullptr);

    QTreeView* tvBookMarks = nullptr;
    QToolButton* btSelectAll = nullptr;    // Tag 0 "Выделить все закладки"
    QToolButton* btUnselectAll = nullptr;  // Tag 1 "Отменить все закладки"
    QToolButton* btInverse = nullptr;      // Tag 2 "Инвертировать выделение"
    QToolButton* TeButton1 = nullptr;      // "Развернуть все"
    QToolButton* TeButton2 = nullptr;      // "Свернуть все"
    QToolButton* btView = nullptr;         // "Перейти к выбранной закладке"
    QToolButton* btMagnify = nullptr;      // "Увеличить фото"
    QToolButton* paBookMarksCaptionBtn = nullptr;  // the caption's pin
    // Editing (the bookmark editor connects to them).
    QToolButton* btAddGroup = nullptr;     // Tag 1 "Добавить группу"
    QToolButton* btAddSubGroup = nullptr;  // Tag 2 "Добавить подгруппу"
    QToolButton* btAddBookMark = nullptr;  // "Добавить закладку"
    QToolButton* btEdit = nullptr;         // "Править закладку/группу"
    QToolButton* btDelete = nullptr;       // "Удалить закладку/группу"
    QToolButton* btCopy = nullptr;         // "Копировать узел"
    QToolButton* btCut = nullptr;          // "Вырезать узел"
    QToolButton* btPaste = nullptr;        // "Вставить узел"
    QToolButton* btExpImpBook = nullptr;   // "Экспорт/импорт закладок"
    QToolButton* btDirSett = nullptr;      // "Справочник населенных пунктов"
    QMenu* pmExpImpBook = nullptr;
    QAction* itBookExport = nullptr;    // "Экспорт всех закладок"
    QAction* itBookImport = nullptr;    // "Импорт закладок из файла"
    QAction* KMLGoogleEarth1 = nullptr; // "Импорт закладок из KML-файла (Google Earth)"
    QAction* KMZ1 = nullptr;            // "Экспорт выделенных закладок в формате KMZ"
    QLineEdit* edSearch = nullptr;
    QCheckBox* chBookMarksContext = nullptr;  // "Контекстный поиск"
    QLabel* Image2 = nullptr;
    QCheckBox* chPoint = nullptr;           // Tag 0 "Показывать все закладки"
    QCheckBox* chPoint2 = nullptr;          // Tag 1 "Показывать выделенные закладки"
    QCheckBox* chTitleBookMarks = nullptr;  // "Подписывать закладки"
    // The coordinate pages; a position typed there moves the map.
    CoordConverter* rbGrd = nullptr;

    void setSignPictures(const SignPictures* signs);

    // -- handlers --
    void btSelectAllClick(int tag);
    void TeButton1Click();
    void TeButton2Click();
    void edSearchChange();
    void btViewClick();
    void chPointClick(int tag);
    void chTitleBookMarksClick();
    // A click on a node: it becomes current; its photo is shown.
    void nodeClicked(int node);
    // The coordinate pages: page 1, 2 or 3 changed.
    void edLat11Change();
    void cbLon2Change();
    void cbLon3Change();

    // Holds the display boxes' click handling while the window state
    // writes them.
    void holdBookmarkBoxes(bool hold) { boxesHeld_ = hold; }

    // -- the pin (PinnablePanel) --
    void paBookMarksCaptionBtnClick() { togglePinned(); }
    // lock_paBookMarks: an unpinned panel is pinned and false returned (the
    // editing click ends there); true when it was pinned already.
    bool lock_paBookMarks() { return pinForEditing(); }

    // The photo of the current bookmark in the panel (load_photo into
    // Image2); an empty or unreadable photo empties it.
    void showPhoto(const QImage& photo);

    // The selected node, -1 when none.
    int selectedNode() const;
    // Selects a node (none for -1) and shows it.
    void selectNode(int node);
    // btExpImpBookClick: the menu under the button.
    void btExpImpBookClick();

    // The open groups and the selection kept over a rebuild of the tree:
    // saved as paths before, put back after.
    using ViewState = TreeViewState;
    ViewState saveView() const;
    // Opens the saved groups again and selects the saved node, or the
    // node of `selectId` / the group of `selectPath` when given.
    void restoreView(const ViewState& state, qint32 selectId = -1, const QString& selectPath = QString());

    // The search hit scrolled into the middle (tvBookMarksChange while
    // the search selects).
    bool searchSelecting() const { return bookmarkSearchSelecting_; }

signals:
    // Check boxes changed: the map is redrawn and the states saved.
    void checksChanged();
    // The display switches changed: the map is redrawn.
    void redrawRequested();
    // btViewClick: the map jumps to a bookmark.
    void viewRequested(double lon, double lat, int level);
    // A coordinate page's position: the longitude when read, the latitude
    // with it when the whole position read (then the map is redrawn).
    void coordinatesEntered(const corvane::CoordEntryResult& result);
    // The current bookmark changed (-1: none); the wiring shows its photo.
    void currentChanged(qint32 id);
    void magnifyClicked();

private:
    void buildEditButtons(QHBoxLayout* row);

    Bookmarks& bookmarks_;
    Settings& settings_;
    BookmarkTreeDelegate* delegate_ = nullptr;
    bool boxesHeld_ = false;
    bool boxesBusy_ = false;
    bool bookmarkSearchSelecting_ = false;
};

}  // namespace corvane
