#pragma once
// A tree of settlements as the directory and the radius search show it:
// region groups and settlement nodes whose mark (a click toggles it, not
// stored) shows as their picture; the quick search, centring the map on
// a settlement, expand and collapse, and mark all, none or the opposite.
// The tree is a BookmarkTree, so its nodes are those of the bookmarks and
// branches cross between the two through the clipboard.
#include "geo/bookmark_tree.h"
#include "geo/bookmark_tree_model.h"
#include "geo/settlement_store.h"
#include "geo/windows/tree_view_state.h"
#include "shell/progress_sink.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace corvane {

class SettlementBrowser : public QWidget {
    Q_OBJECT
public:
    explicit SettlementBrowser(QWidget* parent = nullptr);

    BookmarkTree tree;
    BookmarkTreeModel model{tree};

    QTreeView* tvDirSett = nullptr;
    QLineEdit* edSearch = nullptr;
    QCheckBox* chDirSettContext = nullptr;  // "Контекстный поиск", checked
    QToolButton* btView = nullptr;          // "Перейти к выбранному пункту"
    QToolButton* btExpand = nullptr;        // "Развернуть все"
    QToolButton* btCollapse = nullptr;      // "Свернуть все"
    QToolButton* btSelectAll = nullptr;     // Tag 1 "Выделить все пункты"
    QToolButton* btUnselectAll = nullptr;   // Tag 2 "Отменить все пункты"
    QToolButton* btInverse = nullptr;       // Tag 3 "Инвертировать выделение"

    // refresh_tvDirSett: the tree built from rows (in region and name
    // order); `progress` hears every 500 rows how many are done of how many.
    void load(const std::vector<SettlementRow>& rows, ProgressSink* progress = nullptr);
    void clear();

    int selectedNode() const;
    void selectNode(int node);
    // tvDirSettClick: a settlement's mark toggled.
    void toggleMark(int node);
    void btSelectAllClick(int tag);
    void btExpandClick();
    void btCollapseClick();
    // btViewClick and the double click: a settlement centres the map.
    void btViewClick();
    // edSearchChange of the result window: the first match selected (the
    // directory adds its hit list on top).
    int searchFirst();

    // The open groups and the selection kept over a reload.
    using ViewState = TreeViewState;
    ViewState saveView() const;
    void restoreView(const ViewState& state, qint32 selectId = -1, const QString& selectPath = QString());

signals:
    void viewRequested(double lon, double lat);
};

}  // namespace corvane
