/*
 * Shows the settlements in a tree view and carries out the actions on them. The constructor
 * connects the buttons, the clicks and the selection to the handlers, which address nodes by
 * number in the tree, while the view reaches the same nodes through the model. A change of
 * structure goes between beginRebuild and endRebuild; a change of marks is written straight into
 * the nodes and followed by checksChanged. The map is not touched here: a request to centre it
 * leaves as viewRequested.
 */
#include "geo/windows/settlement_browser.h"

#include "shell/windows/pinnable_panel.h"
#include "shell/windows/tool_buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

SettlementBrowser::SettlementBrowser(QWidget* parent) : QWidget(parent)
{
    model.setMarks(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    btView = iconToolButton(this, "btView", QStringLiteral("Перейти к выбранному пункту"), QStyle::SP_ArrowForward);
    btExpand = iconToolButton(this, "btExpand", QStringLiteral("Развернуть все"), QStyle::SP_ArrowDown);
    btCollapse = iconToolButton(this, "btCollapse", QStringLiteral("Свернуть все"), QStyle::SP_ArrowUp);
    btSelectAll = iconToolButton(this, "btSelectAll", QStringLiteral("Выделить все пункты"), QStyle::SP_DialogApplyButton);
    btUnselectAll = iconToolButton(this, "btUnselectAll", QStringLiteral("Отменить все пункты"), QStyle::SP_DialogCancelButton);
    btInverse = iconToolButton(this, "btInverse", QStringLiteral("Инвертировать выделение"), QStyle::SP_BrowserReload);
    for (QToolButton* b : {btView, btExpand, btCollapse, btSelectAll, btUnselectAll, btInverse})
        tools->addWidget(b);
    tools->addStretch(1);
    column->addLayout(tools);
    const QuickSearchRow search = addQuickSearch(this, column, "lbQuickSearch", "edSearch", "chDirSettContext", true);
    edSearch = search.edit;
    chDirSettContext = search.context;
    tvDirSett = new QTreeView(this);
    tvDirSett->setObjectName(QStringLiteral("tvDirSett"));
    tvDirSett->setHeaderHidden(true);
    tvDirSett->setModel(&model);
    tvDirSett->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDirSett->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use its height for the others, which holds only while the
    // rows are equally high.
    tvDirSett->setUniformRowHeights(true);
    column->addWidget(tvDirSett, 1);

    connect(btView, &QToolButton::clicked, this, [this] { btViewClick(); });
    connect(btExpand, &QToolButton::clicked, this, [this] { btExpandClick(); });
    connect(btCollapse, &QToolButton::clicked, this, [this] { btCollapseClick(); });
    connect(btSelectAll, &QToolButton::clicked, this, [this] { btSelectAllClick(1); });
    connect(btUnselectAll, &QToolButton::clicked, this, [this] { btSelectAllClick(2); });
    connect(btInverse, &QToolButton::clicked, this, [this] { btSelectAllClick(3); });
    connect(tvDirSett, &QTreeView::clicked, this, [this](const QModelIndex& i) { toggleMark(model.nodeOf(i)); });
    connect(tvDirSett, &QTreeView::doubleClicked, this, [this] { btViewClick(); });
    // The selection model exists only once setModel has run, and another setModel would replace it
    // and lose this connection. It also centres rows reached with the keyboard.
    connect(tvDirSett->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { tvDirSett->scrollTo(i, QAbstractItemView::PositionAtCenter); });
}

// Replaces the whole tree, with painting off while the rows go in. For 1200 rows the progress
// calls are 500, 1000 and then 1200 of 1200; an empty list gives a single 0 of 0.
void SettlementBrowser::load(const std::vector<SettlementRow>& rows, ProgressSink* progress)
{
    const int total = int(rows.size());
    tvDirSett->setUpdatesEnabled(false);
    // Must come before tree.clear, so that the model is already in its rebuild when the nodes it
    // shows disappear.
    model.beginRebuild();
    tree.clear();
    int done = 0;
    for (const SettlementRow& r : rows) {
        tree.addRow(settlementTreeRow(r));
        // The count goes up in the first operand, so it advances without a progress sink too.
        if (++done % 500 == 0 && progress)
            progress->progress(done, total);
    }
    model.endRebuild();
    tvDirSett->setUpdatesEnabled(true);
    if (progress)
        progress->progress(total, total);
}

// Empties the tree within the same rebuild bracket as load uses.
void SettlementBrowser::clear()
{
    model.beginRebuild();
    tree.clear();
    model.endRebuild();
}

// The view's current index turned into a node number. Callers check it against the tree's range
// before they use it.
int SettlementBrowser::selectedNode() const
{
    return model.nodeOf(tvDirSett->currentIndex());
}

void SettlementBrowser::selectNode(int node)
{
    const QModelIndex index = model.indexOf(node);
    if (!index.isValid())
        return;
    // An index that is not valid has returned above, leaving the old selection in place. The
    // scroll below is still needed, since currentChanged is not emitted when the node is already
    // the current one.
    tvDirSett->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    tvDirSett->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Called for a click on any row, so group nodes and numbers outside the tree are ignored here.
void SettlementBrowser::toggleMark(int node)
{
    if (node < 0 || node >= tree.size() || !tree.isBookmark(node))
        return;
    tree.node(node).data.checked = !tree.node(node).data.checked;
    model.checksChanged();
}

// Tag 1 sets, 2 clears and any other value inverts: with 3, marks on, off, on become off, on, off.
// Groups are skipped, and the model is told once, after the loop.
void SettlementBrowser::btSelectAllClick(int tag)
{
    for (int n : tree.order())
        if (tree.isBookmark(n)) {
            bool& mark = tree.node(n).data.checked;
            mark = tag == 1 ? true : tag == 2 ? false : !mark;
        }
    model.checksChanged();
}

void SettlementBrowser::btExpandClick()
{
    tvDirSett->setUpdatesEnabled(false);
    tvDirSett->expandAll();
    tvDirSett->setUpdatesEnabled(true);
}

void SettlementBrowser::btCollapseClick()
{
    tvDirSett->setUpdatesEnabled(false);
    tvDirSett->collapseAll();
    tvDirSett->setUpdatesEnabled(true);
}

// Serves both the button and the double click; with a group or nothing selected no signal goes
// out.
void SettlementBrowser::btViewClick()
{
    const int n = selectedNode();
    if (n < 0 || n >= tree.size() || !tree.isBookmark(n))
        return;
    emit viewRequested(tree.node(n).data.lon, tree.node(n).data.lat);
}

// Without a match the selection stays where it was and the negative result is passed to the
// caller.
int SettlementBrowser::searchFirst()
{
    const int n = tree.search(edSearch->text(), chDirSettContext->isChecked());
    if (n >= 0)
        selectNode(n);
    return n;
}

SettlementBrowser::ViewState SettlementBrowser::saveView() const
{
    const int sel = selectedNode();
    // Only a settlement gives its id; a selected group or no selection is saved as -1, which is
    // also restoreView's default for selectId.
    const qint32 id = sel >= 0 && sel < tree.size() && tree.isBookmark(sel) ? tree.node(sel).data.id : -1;
    return saveTreeView(tree, model, *tvDirSett, sel, id, [this](int n) { return tree.isBookmark(n); });
}

// The shared helper works on the view and returns the node to select; a negative one leaves the
// selection alone.
void SettlementBrowser::restoreView(const ViewState& state, qint32 selectId, const QString& selectPath)
{
    const int node = restoreTreeView(state, tree, model, *tvDirSett, selectId, selectPath);
    if (node >= 0)
        selectNode(node);
}

}  // namespace corvane
