/*
 * Builds the panel of laid routes, with its rows of buttons, a quick search and the tree, and
 * handles the actions that touch checks, selection, expansion and the shown length. The tree view
 * shows routes_.model; code here works with int node numbers, which the model's indexOf() and
 * nodeOf() turn into view indexes and back. A change of the current row, by mouse, keys or
 * selectNode(), comes through currentChanged to nodeClicked(), which tells the model and may show
 * the length. The panel does not draw the map itself: it changes routes_ first and then emits a
 * signal. The editing buttons are created here without a click handler.
 */
#include "geo/windows/routes_panel.h"

#include "map/measuring.h"

#include "shell/windows/tool_buttons.h"

#include "shell/numtext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The width of a length box that shows "12345.678" whole: the text, the
// box's 2 px of air either side, its margins and its frame.
int lengthBoxWidth(const QLineEdit& box)
{
    // The sample text is measured in the box's own font, so the width follows the font in use. If
    // the sample is 60 px wide and the margins are 0, inner is 60 + 4 + 2 = 66 before the style
    // adds its frame.
    const QMargins text = box.textMargins();
    const QMargins contents = box.contentsMargins();
    const int inner = box.fontMetrics().horizontalAdvance(QStringLiteral("12345.678")) + 2 * 2 + text.left()
                      + text.right() + contents.left() + contents.right() + 2;
    // initFrom() does not fill lineWidth, which starts at 0. It is set from the style because the
    // style widens a line edit by this value; left at 0, the frame would eat into the room for the
    // text.
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box);
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, box.sizeHint().height()), &box)
        .width();
}

}  // namespace

// The order matters in places: setModel() gives the tree a new selection model, so the connection
// to currentChanged must come after it, and each widget must exist before it is connected. Widgets
// are children of the panel and go with it.
RoutesPanel::RoutesPanel(LaidRoutes& routes, QWidget* parent) : PinnablePanel(parent), routes_(routes)
{
    setObjectName(QStringLiteral("routesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    btSelectAll2 = iconToolButton(this, "btSelectAll2", QStringLiteral("Выделить все маршруты"), QStyle::SP_DialogApplyButton);
    // Tags 0, 1 and 2 are the same numbers that btSelectAll2Click() takes, but the connections
    // below pass them as literals and do not read the property. Change both together.
    btSelectAll2->setProperty("Tag", 0);
    btUnselectAll2 = iconToolButton(this, "btUnselectAll2", QStringLiteral("Отменить все маршруты"),
                            QStyle::SP_DialogCancelButton);
    btUnselectAll2->setProperty("Tag", 1);
    btInverse2 = iconToolButton(this, "btInverse2", QStringLiteral("Инвертировать выделение"), QStyle::SP_BrowserReload);
    btInverse2->setProperty("Tag", 2);
    TeButton14 = iconToolButton(this, "TeButton14", QStringLiteral("Развернуть все"), QStyle::SP_ArrowDown);
    TeButton15 = iconToolButton(this, "TeButton15", QStringLiteral("Свернуть все"), QStyle::SP_ArrowUp);
    btView2 = iconToolButton(this, "btView2", QStringLiteral("Перейти к начальной точке маршрута"), QStyle::SP_ArrowForward);
    btOptions2 = iconToolButton(this, "btOptions2", QStringLiteral("Настройки"), QStyle::SP_FileDialogInfoView);
    paLaidRoutesCaptionBtn = iconToolButton(this, "paLaidRoutesCaptionBtn", QStringLiteral("Закрепить панель"),
                                    QStyle::SP_TitleBarNormalButton);
    setPinButton(paLaidRoutesCaptionBtn);
    for (QToolButton* b : {btSelectAll2, btUnselectAll2, btInverse2, TeButton14, TeButton15, btView2, btOptions2})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(paLaidRoutesCaptionBtn);
    column->addLayout(tools);

    // The route being laid.
    auto* laying = new QHBoxLayout;
    laying->setSpacing(2);
    btNavigation2 = iconToolButton(this, "btNavigation2", QStringLiteral("Прокладка маршрута/измерение расстояния"),
                           QStyle::SP_ArrowRight);
    // Checkable, so the button stays down between clicks and its state can be read as an on/off
    // mode.
    btNavigation2->setCheckable(true);
    chLength = new QCheckBox(QStringLiteral("Создаваемый маршрут"), this);
    chLength->setObjectName(QStringLiteral("chLength"));
    edLLength = new QLineEdit(this);
    edLLength->setObjectName(QStringLiteral("edLLength"));
    edLLength->setReadOnly(true);
    // Room for the longest length a route has ("12345.678"), whatever the
    // panel's width: the box is never squeezed below it.
    edLLength->setMinimumWidth(lengthBoxWidth(*edLLength));
    // Maximum equal to minimum makes the width fixed; the stretch at the end of the row takes the
    // spare room.
    edLLength->setMaximumWidth(edLLength->minimumWidth());
    btDelLine = iconToolButton(this, "btDelLine", QStringLiteral("Удалить последний отрезок"), QStyle::SP_ArrowBack);
    btDelRoute = iconToolButton(this, "btDelRoute", QStringLiteral("Стереть весь маршрут"), QStyle::SP_DialogResetButton);
    laying->addWidget(btNavigation2);
    laying->addWidget(chLength);
    laying->addWidget(edLLength);
    laying->addWidget(btDelLine);
    laying->addWidget(btDelRoute);
    laying->addStretch(1);
    column->addLayout(laying);

    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(0);
    btAddGroup2 = iconToolButton(this, "btAddGroup2", QStringLiteral("Добавить группу"), QStyle::SP_FileDialogNewFolder);
    // Tags 1 and 2 tell the group button from the subgroup button.
    btAddGroup2->setProperty("Tag", 1);
    btAddSubGroup2 = iconToolButton(this, "btAddSubGroup2", QStringLiteral("Добавить подгруппу"), QStyle::SP_DirIcon);
    btAddSubGroup2->setProperty("Tag", 2);
    btAddRoute = iconToolButton(this, "btAddRoute", QStringLiteral("Добавить маршрут"), QStyle::SP_FileIcon);
    btEdit2 = iconToolButton(this, "btEdit2", QStringLiteral("Править маршрут/группу"), QStyle::SP_FileDialogDetailedView);
    btDelete2 = iconToolButton(this, "btDelete2", QStringLiteral("Удалить маршрут/группу"), QStyle::SP_TrashIcon);
    btCopy2 = iconToolButton(this, "btCopy2", QStringLiteral("Копировать узел"), QStyle::SP_FileLinkIcon);
    btCut2 = iconToolButton(this, "btCut2", QStringLiteral("Вырезать узел"), QStyle::SP_DialogDiscardButton);
    btPaste2 = iconToolButton(this, "btPaste2", QStringLiteral("Вставить узел"), QStyle::SP_DialogSaveButton);
    AdvGlowButton21 = iconToolButton(this, "AdvGlowButton21", QStringLiteral("Сохранить новый маршрут из SAT-данных"),
                             QStyle::SP_ComputerIcon);
    btExpImpRoutes = iconToolButton(this, "btExpImpRoutes", QStringLiteral("Экспорт/импорт маршрутов"),
                            QStyle::SP_DriveNetIcon);
    for (QToolButton* b : {btAddGroup2, btAddSubGroup2, btAddRoute, btEdit2, btDelete2, btCopy2, btCut2, btPaste2,
                           AdvGlowButton21, btExpImpRoutes})
        editRow->addWidget(b);
    editRow->addStretch(1);
    column->addLayout(editRow);
    pmExpImpRoutes = new QMenu(this);
    pmExpImpRoutes->setObjectName(QStringLiteral("pmExpImpRoutes"));
    TeItem12 = pmExpImpRoutes->addAction(QStringLiteral("Экспорт всех маршрутов"));
    TeItem12->setObjectName(QStringLiteral("TeItem12"));
    TeItem13 = pmExpImpRoutes->addAction(QStringLiteral("Импорт маршрутов из файла"));
    TeItem13->setObjectName(QStringLiteral("TeItem13"));

    const QuickSearchRow search = addQuickSearch(this, column, "lbSearch2", "edSearch2", "chLaidRoutesContext", true);
    edSearch2 = search.edit;
    chLaidRoutesContext = search.context;

    tvRoutes = new QTreeView(this);
    tvRoutes->setObjectName(QStringLiteral("tvRoutes"));
    tvRoutes->setHeaderHidden(true);
    // The view does not own the model, which is a member of routes_, so routes_ must outlive the
    // panel.
    tvRoutes->setModel(&routes_.model);
    tvRoutes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRoutes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRoutes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view measures one row and uses its height for the rest, which keeps a long tree quick;
    // rows must therefore stay equally high.
    tvRoutes->setUniformRowHeights(true);
    tvRoutes->setDragEnabled(true);
    tvRoutes->setAcceptDrops(true);
    tvRoutes->setDropIndicatorShown(true);
    // In overwrite mode a drop lands on a row and not between two rows, so it names a target node
    // and not a position among siblings.
    tvRoutes->setDragDropOverwriteMode(true);
    tvRoutes->setDragDropMode(QAbstractItemView::DragDrop);
    tvRoutes->setDefaultDropAction(Qt::MoveAction);
    column->addWidget(tvRoutes, 1);

    connect(btSelectAll2, &QToolButton::clicked, this, [this] { btSelectAll2Click(0); });
    connect(btUnselectAll2, &QToolButton::clicked, this, [this] { btSelectAll2Click(1); });
    connect(btInverse2, &QToolButton::clicked, this, [this] { btSelectAll2Click(2); });
    connect(TeButton14, &QToolButton::clicked, this, [this] { TeButton14Click(); });
    connect(TeButton15, &QToolButton::clicked, this, [this] { TeButton15Click(); });
    connect(btView2, &QToolButton::clicked, this, [this] { btView2Click(); });
    connect(edSearch2, &QLineEdit::textChanged, this, [this] { edSearch2Change(); });
    connect(chLength, &QCheckBox::toggled, this, [this] { chLengthClick(); });
    // popup() returns at once, without waiting for a choice. The point is relative to the button,
    // 6 px right and 50 px down from its top left corner.
    connect(btExpImpRoutes, &QToolButton::clicked, this,
            [this] { pmExpImpRoutes->popup(btExpImpRoutes->mapToGlobal(QPoint(6, 50))); });
    // The check is stored before the signal goes out, so whoever handles checksChanged finds the
    // new state. The node also becomes the current one.
    connect(&routes_.model, &BookmarkTreeModel::checkClicked, this, [this](int node, bool checked) {
        routes_.checkClicked(node, checked);
        selectNode(node);
        emit checksChanged();
    });
    connect(tvRoutes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { nodeClicked(routes_.model.nodeOf(current)); });
    // Only a mouse click asks for a redraw here; moving the current row by keys or through
    // selectNode() runs nodeClicked() without one.
    connect(tvRoutes, &QTreeView::clicked, this, [this] { emit redrawRequested(); });
}

// Reads the current index, not the selection, so it follows the row that currentChanged last
// reported.
int RoutesPanel::selectedNode() const
{
    return routes_.model.nodeOf(tvRoutes->currentIndex());
}

// A node with no valid index leaves the current row as it is. Otherwise currentChanged fires
// inside this call, but only if the row differs: selecting the current row again does not rerun
// nodeClicked().
void RoutesPanel::selectNode(int node)
{
    const QModelIndex index = routes_.model.indexOf(node);
    if (!index.isValid())
        return;
    tvRoutes->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The model learns of groups as well as routes, but only a route longer than 0 writes to the
// length box. Going from a route of length 12.5 to a group leaves the text of 12.5 standing.
void RoutesPanel::nodeClicked(int node)
{
    routes_.model.setSelectedNode(node);
    if (!routes_.isRoute(node))
        return;
    const double length = routes_.route(node).length;
    if (length > 0)
        showLength(lengthText(length));
}

// The box is shared with the length of the selected route, so it shows whichever was written last.
void RoutesPanel::showDraftLength()
{
    showLength(routes_.draft.edLLength);
}

void RoutesPanel::showLength(const QString& text)
{
    edLLength->setText(text);
    // A text longer than the box shows its start, not its end.
    edLLength->setCursorPosition(0);
}

// Tag 0 checks all, 1 clears all, and any other value inverts. The viewport is repainted
// explicitly to show the new marks.
void RoutesPanel::btSelectAll2Click(int tag)
{
    routes_.checkAll(tag == 0   ? BookmarkTree::CheckAll::All
                     : tag == 1 ? BookmarkTree::CheckAll::None
                                : BookmarkTree::CheckAll::Invert);
    tvRoutes->viewport()->update();
    emit checksChanged();
}

// Updates are off while the nodes open, so the view paints once at the end and not along the way.
void RoutesPanel::TeButton14Click()
{
    tvRoutes->setUpdatesEnabled(false);
    tvRoutes->expandAll();
    tvRoutes->setUpdatesEnabled(true);
}

void RoutesPanel::TeButton15Click()
{
    tvRoutes->setUpdatesEnabled(false);
    tvRoutes->collapseAll();
    tvRoutes->setUpdatesEnabled(true);
}

// Runs on each change of the text. An empty text or a search without a match (a negative node)
// keeps the present selection.
void RoutesPanel::edSearch2Change()
{
    const QString text = edSearch2->text();
    if (text.isEmpty())
        return;
    const int node = routes_.tree.search(text, chLaidRoutesContext->isChecked());
    if (node < 0)
        return;
    // currentChanged is delivered during selectNode(), so the flag is up while its handlers run.
    // It must be lowered on the way out, or later selections would pass for search ones.
    routeSearchSelecting_ = true;
    selectNode(node);
    // scrollTo() also opens the closed groups above the node, so a match inside a collapsed group
    // becomes visible.
    tvRoutes->scrollTo(routes_.model.indexOf(node), QAbstractItemView::PositionAtCenter);
    routeSearchSelecting_ = false;
    tvRoutes->viewport()->update();
}

// A node for which startOf() gives no point does nothing. The signal carries longitude first, then
// latitude.
void RoutesPanel::btView2Click()
{
    if (const std::optional<LonLatPoint> p = routes_.startOf(selectedNode()))
        emit viewRequested(p->lon, p->lat);
}

// The draft takes the new state before the redraw is asked for, so the drawing can use it. As
// toggled is connected, a change made by code comes here too.
void RoutesPanel::chLengthClick()
{
    routes_.draft.chLength = chLength->isChecked();
    emit redrawRequested();
}

// Take the state before the tree is rebuilt and hand it to restoreView() afterwards. A route is
// remembered by its id; when the selected node is not a route, the id passed is -1.
RoutesPanel::ViewState RoutesPanel::saveView() const
{
    const int sel = selectedNode();
    const qint32 id = routes_.isRoute(sel) ? routes_.route(sel).id : -1;
    return saveTreeView(routes_.tree, routes_.model, *tvRoutes, sel, id, [this](int n) { return routes_.isRoute(n); });
}

// Call once the tree has been rebuilt. A negative result means there is no node to select, and
// then neither the selection nor the scroll position is changed here.
void RoutesPanel::restoreView(const ViewState& state, qint32 selectId, const QString& selectPath)
{
    const int node = restoreTreeView(state, routes_.tree, routes_.model, *tvRoutes, selectId, selectPath);
    if (node >= 0) {
        selectNode(node);
        tvRoutes->scrollTo(routes_.model.indexOf(node));
    }
}

}  // namespace corvane
