/*
 * Builds a panel of tool buttons, tick buttons and a list of objects inside a host widget, and
 * makes two popup menus owned by another widget. A row's position in the list is its identity:
 * setRows() creates rows in the order of the captions, ticks() reports them in that order, and
 * selectRow() and selectedRow() use the same index. The tick buttons are connected here because
 * they need only the list. No other button or menu action is connected in the constructor, and
 * they are reachable as public members. Tool buttons are addressed by their Tag number through
 * toolButton().
 */
#include "geo/windows/editor_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {
namespace {

// The images of imTools: a point, a line, a polygon.
QIcon toolImage(int kind)
{
    // Kinds 0 to 2 have their own shapes and any other number gives a filled square. The select
    // button uses that with kind 3, and setRows() uses it for a row without a known type.
    QPixmap pm(16, 16);
    // A new pixmap starts with undefined contents, so it must be cleared before the shape is
    // drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 90, 160), 2));
    switch (kind) {
    case 0:
        p.setBrush(QColor(30, 90, 160));
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case 1:
        p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(6, 5), QPointF(10, 11), QPointF(14, 3)}));
        break;
    case 2:
        p.setBrush(QColor(120, 180, 230));
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(5, 3), QPointF(14, 5), QPointF(12, 14)}));
        break;
    default:
        p.setBrush(QColor(30, 90, 160));
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    }
    return QIcon(pm);
}

// The parent owns the button. The name becomes the objectName, by which the button can be looked
// up, so it has to be Latin-1.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

EditorPanel::EditorPanel(QWidget* host, QWidget* menuParent) : QWidget(host)
{
    setObjectName(QStringLiteral("editorPanel"));
    QStyle* st = style();
    // The layout is installed on the host itself, so the host must come without a layout: Qt does
    // not replace one that is already there.
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* tools = new QHBoxLayout;
    btSelectObj = makeButton(this, "btSelectObj", QStringLiteral("Выделить объект"), toolImage(3), true);
    // The Tag numbers set here must agree with the switch in toolButton() and the list in
    // setToolDown(). The number 2 is not used.
    btSelectObj->setProperty("Tag", 1);
    btPointObj = makeButton(this, "btPointObj", QStringLiteral("Точка"), toolImage(0), true);
    btPointObj->setProperty("Tag", 3);
    btLineObj = makeButton(this, "btLineObj", QStringLiteral("Полилиния"), toolImage(1), true);
    btLineObj->setProperty("Tag", 4);
    btPloygonObj = makeButton(this, "btPloygonObj", QStringLiteral("Полигон"), toolImage(2), true);
    btPloygonObj->setProperty("Tag", 5);
    btGoObj = makeButton(this, "btGoObj", QStringLiteral("Перейти к начальной точке объекта и выделить объект"),
                         st->standardIcon(QStyle::SP_ArrowRight), false);
    btGrOptions = makeButton(this, "btGrOptions", QStringLiteral("Параметры карт (групп примитивов)"),
                             st->standardIcon(QStyle::SP_FileDialogDetailedView), false);
    paGrObjectsCaptionBtn = makeButton(this, "paGrObjectsCaptionBtn", QStringLiteral("Закрепить панель"),
                                       st->standardIcon(QStyle::SP_TitleBarNormalButton), true);
    for (QToolButton* b : {btSelectObj, btPointObj, btLineObj, btPloygonObj, btGoObj, btGrOptions})
        tools->addWidget(b);
    // The stretch keeps the tools at the left and pushes the pin button to the far end of the row.
    tools->addStretch();
    tools->addWidget(paGrObjectsCaptionBtn);
    layout->addLayout(tools);

    lbVectorOff = new QLabel(QStringLiteral("Выключено «Векторные» (Карты → Прочие): готовые фигуры не видны"), this);
    lbVectorOff->setObjectName(QStringLiteral("lbVectorOff"));
    lbVectorOff->setToolTip(QStringLiteral("Готовые фигуры рисуются на карте только при включенном переключателе "
                                           "«Векторные» (страница «Карты», группа «Прочие»). Фигура, которую вы "
                                           "рисуете, видна всегда."));
    lbVectorOff->setWordWrap(false);
    // A hidden widget takes no room in the layout, so the list stands directly under the tools
    // until this label is shown.
    lbVectorOff->hide();
    layout->addWidget(lbVectorOff);

    auto* ticks = new QHBoxLayout;
    AdvGlowButton14 = makeButton(this, "AdvGlowButton14", QStringLiteral("Выделить все объекты"),
                                 st->standardIcon(QStyle::SP_DialogYesButton), false);
    AdvGlowButton15 = makeButton(this, "AdvGlowButton15", QStringLiteral("Отменить выделение всех объектов"),
                                 st->standardIcon(QStyle::SP_DialogNoButton), false);
    AdvGlowButton16 = makeButton(this, "AdvGlowButton16", QStringLiteral("Инвертировать выделение всех объектов"),
                                 st->standardIcon(QStyle::SP_BrowserReload), false);
    AdvGlowButton17 = makeButton(this, "AdvGlowButton17", QStringLiteral("Удалить выделенные объекты"),
                                 st->standardIcon(QStyle::SP_TrashIcon), false);
    AdvGlowButton18 = makeButton(this, "AdvGlowButton18", QStringLiteral("Править выбранный объект"),
                                 st->standardIcon(QStyle::SP_FileDialogContentsView), false);
    for (QToolButton* b : {AdvGlowButton14, AdvGlowButton15, AdvGlowButton16, AdvGlowButton17, AdvGlowButton18})
        ticks->addWidget(b);
    ticks->addStretch();
    layout->addLayout(ticks);

    lvGrObjects = new QTreeWidget(this);
    lvGrObjects->setObjectName(QStringLiteral("lvGrObjects"));
    lvGrObjects->setRootIsDecorated(false);
    lvGrObjects->setColumnCount(1);
    lvGrObjects->setHeaderLabels({QStringLiteral("Список объектов")});
    lvGrObjects->setColumnWidth(0, 180);
    lvGrObjects->setAlternatingRowColors(true);
    // Odd rows $FFF4E8, even rows white.
    QPalette pal = lvGrObjects->palette();
    // The value in the comment above has its bytes in the order blue, green, red, while QColor
    // takes red first, hence E8, F4, FF. Base colours the first row, so odd and even count from 0.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xE8, 0xF4, 0xFF));
    lvGrObjects->setPalette(pal);
    // The stretch factor 1 gives the list the height left over by the button rows.
    layout->addWidget(lvGrObjects, 1);

    // Both menus live as long as menuParent and not as long as this panel, so the menu and action
    // pointers are valid only while menuParent exists.
    pmObject = new QMenu(menuParent);
    pmObject->setObjectName(QStringLiteral("pmObject"));
    itEditItem = pmObject->addAction(QStringLiteral("Править объект"));
    itEditItem->setObjectName(QStringLiteral("itEditItem"));
    itDeleteItem = pmObject->addAction(QStringLiteral("Удалить объект"));
    itDeleteItem->setObjectName(QStringLiteral("itDeleteItem"));
    pmObject->addSeparator();
    pmObject->addAction(QStringLiteral("Отменить"));  // closes the menu

    pmGraph = new QMenu(menuParent);
    pmGraph->setObjectName(QStringLiteral("pmGraph"));
    itLastDelete = pmGraph->addAction(QStringLiteral("Удалить последнюю вершину"));
    itLastDelete->setObjectName(QStringLiteral("itLastDelete"));
    itEndFigure = pmGraph->addAction(QStringLiteral("Закончить"));
    itEndFigure->setObjectName(QStringLiteral("itEndFigure"));
    pmGraph->addAction(QStringLiteral("Продолжить"));  // closes the menu
    pmGraph->addSeparator();
    // It has the same caption as the last entry of pmObject, but this action is kept in a field so
    // that it can be connected, while that one only closes its menu.
    itCancelFigure = pmGraph->addAction(QStringLiteral("Отменить"));
    itCancelFigure->setObjectName(QStringLiteral("itCancelFigure"));

    // The panel is the context object of these connections, so they end with it and the lambdas
    // cannot run on a destroyed panel.
    connect(AdvGlowButton14, &QToolButton::clicked, this, [this] { tickAll(true); });
    connect(AdvGlowButton15, &QToolButton::clicked, this, [this] { tickAll(false); });
    connect(AdvGlowButton16, &QToolButton::clicked, this, [this] { invertTicks(); });
}

// A Tag outside the four, such as 0 or 2, gives null, so a caller passing an arbitrary number has
// to check the result.
QToolButton* EditorPanel::toolButton(int tag) const
{
    switch (tag) {
    case 1: return btSelectObj;
    case 3: return btPointObj;
    case 4: return btLineObj;
    case 5: return btPloygonObj;
    default: return nullptr;
    }
}

void EditorPanel::setToolDown(int tag)
{
    // The loop goes through the tags toolButton() knows, so b is not null here. With tag 4 the
    // line button goes down and the other three go up; a tag that matches none lifts them all.
    for (int t : {1, 3, 4, 5}) {
        QToolButton* b = toolButton(t);
        // setChecked() would emit toggled for a button that changes, and the blocker holds that
        // back until the end of this pass.
        const QSignalBlocker block(b);
        b->setChecked(t == tag);
    }
}

// The old rows are destroyed together with their ticks and the current row, so a caller that wants
// to keep those must read ticks() and selectedRow() first.
void EditorPanel::setRows(const QStringList& captions, const std::vector<int>& types)
{
    // Repainting is held off while the rows are replaced, so the list is drawn once at the end
    // instead of during the filling.
    lvGrObjects->setUpdatesEnabled(false);
    lvGrObjects->clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvGrObjects, {captions[i]});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check box appears only once a check state has been set; the flag alone does not show
        // one.
        item->setCheckState(0, Qt::Unchecked);
        // Types count from 1 and image kinds from 0, so type 3 gives kind 2, the polygon. If types
        // is shorter than captions, the remaining rows get -1 and so the square.
        item->setIcon(0, toolImage(i < int(types.size()) ? types[size_t(i)] - 1 : -1));
    }
    lvGrObjects->setUpdatesEnabled(true);
}

// The result has one entry per row, so its size is the row count and an empty list gives an empty
// vector.
std::vector<bool> EditorPanel::ticks() const
{
    std::vector<bool> out;
    for (int i = 0; i < lvGrObjects->topLevelItemCount(); ++i)
        out.push_back(lvGrObjects->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
}

// Signals are not blocked here, so a listener to the list's itemChanged hears of the rows that
// change.
void EditorPanel::tickAll(bool ticked)
{
    for (int i = 0; i < lvGrObjects->topLevelItemCount(); ++i)
        lvGrObjects->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void EditorPanel::invertTicks()
{
    for (int i = 0; i < lvGrObjects->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvGrObjects->topLevelItem(i);
        // Ticks on rows 0 and 2 of three become a single tick on row 1.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void EditorPanel::selectRow(int row)
{
    // A row past the end also gives null and is then treated like -1.
    QTreeWidgetItem* item = row >= 0 ? lvGrObjects->topLevelItem(row) : nullptr;
    lvGrObjects->clearSelection();
    // clearSelection() leaves the current item as it was, and selectedRow() reads the current
    // item, so that has to be set as well, to null when there is no row.
    lvGrObjects->setCurrentItem(item);
    if (item) {
        item->setSelected(true);
        lvGrObjects->scrollToItem(item);
    }
}

// Goes by the current item and not by the selection or the ticks; an emptied list has no current
// item and gives -1.
int EditorPanel::selectedRow() const
{
    QTreeWidgetItem* item = lvGrObjects->currentItem();
    return item ? lvGrObjects->indexOfTopLevelItem(item) : -1;
}

}  // namespace corvane
