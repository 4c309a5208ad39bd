#pragma once
// The contents of the dock panel `paLaidRoutes` ("Маршруты"): the tree
// tvRoutes with its check boxes over the laid routes' model, the buttons
// that check all, none or invert, expand and collapse, go to a route's
// start, the quick search, the route being laid (chLength, btNavigation2,
// edLLength, btDelLine, btDelRoute), the options, the editing buttons, the
// export/import menu and the caption's pin. The view's own operations are
// here; the editing ones are RoutesEditor's; what reaches beyond the panel
// (the map, the settings) is announced by signals the wiring follows.
#include "geo/laid_routes.h"
#include "geo/windows/tree_view_state.h"

#include "shell/windows/pinnable_panel.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;

namespace corvane {

class RoutesPanel : public PinnablePanel {
    Q_OBJECT
public:
    explicit RoutesPanel(LaidRoutes& routes, QWidget* parent = nullptr);

    QTreeView* tvRoutes = nullptr;
    QToolButton* btSelectAll2 = nullptr;    // Tag 0 "Выделить все маршруты"
    QToolButton* btUnselectAll2 = nullptr;  // Tag 1 "Отменить все маршруты"
    QToolButton* btInverse2 = nullptr;      // Tag 2 "Инвертировать выделение"
    QToolButton* TeButton14 = nullptr;      // "Развернуть все"
    QToolButton* TeButton15 = nullptr;      // "Свернуть все"
    QToolButton* btView2 = nullptr;         // "Перейти к начальной точке маршрута"
    QToolButton* paLaidRoutesCaptionBtn = nullptr;
    QCheckBox* chLength = nullptr;          // "Создаваемый маршрут"
    QToolButton* btNavigation2 = nullptr;   // "Прокладка маршрута/измерение расстояния"
    QLineEdit* edLLength = nullptr;
    QToolButton* btDelLine = nullptr;       // "Удалить последний отрезок"
    QToolButton* btDelRoute = nullptr;      // "Стереть весь маршрут"
    QToolButton* btOptions2 = nullptr;      // "Настройки"
    QToolButton* btAddGroup2 = nullptr;     // Tag 1 "Добавить группу"
    QToolButton* btAddSubGroup2 = nullptr;  // Tag 2 "Добавить подгруппу"
    QToolButton* btAddRoute = nullptr;      // "Добавить маршрут"
    QToolButton* btEdit2 = nullptr;         // "Править маршрут/группу"
    QToolButton* btDelete2 = nullptr;       // "Удалить маршрут/группу"
    QToolButton* btCopy2 = nullptr;         // "Копировать узел"
    QToolButton* btCut2 = nullptr;          // "Вырезать узел"
    QToolButton* btPaste2 = nullptr;        // "Вставить узел"
    QToolButton* AdvGlowButton21 = nullptr; // "Сохранить новый маршрут из SAT-данных"
    QToolButton* btExpImpRoutes = nullptr;  // "Экспорт/импорт маршрутов"
    QMenu* pmExpImpRoutes = nullptr;
    QAction* TeItem12 = nullptr;  // "Экспорт всех маршрутов"
    QAction* TeItem13 = nullptr;  // "Импорт маршрутов из файла"
    QLineEdit* edSearch2 = nullptr;
    QCheckBox* chLaidRoutesContext = nullptr;  // "Контекстный поиск", on by default

    // -- the view's handlers --
    void btSelectAll2Click(int tag);
    void TeButton14Click();
    void TeButton15Click();
    void edSearch2Change();
    void btView2Click();
    void chLengthClick();
    // A click on a node (tvRoutesClick without the check box, which the
    // model reports): a route's length into edLLength, by the rule of the
    // route being laid (lengthText).
    // The loaded track's length (trackLengthKm) is left as the track drawing
    // gave it, so a route saved from the track keeps the track's length.
    void nodeClicked(int node);
    // The length text of the route being laid shown again.
    void showDraftLength();
    // A length text into edLLength, its start in view.
    void showLength(const QString& text);

    // -- the pin (PinnablePanel) --
    void paLaidRoutesCaptionBtnClick() { togglePinned(); }
    // lock_paLaidRoutes: an unpinned panel is pinned and false returned.
    bool lock_paLaidRoutes() { return pinForEditing(); }

    int selectedNode() const;
    void selectNode(int node);

    using ViewState = TreeViewState;
    ViewState saveView() const;
    void restoreView(const ViewState& state, qint32 selectId = -1, const QString& selectPath = QString());

    bool searchSelecting() const { return routeSearchSelecting_; }

signals:
    // Check states changed: the map is redrawn.
    void checksChanged();
    void redrawRequested();
    // btView2Click: the map centred on a route's start.
    void viewRequested(double lon, double lat);

private:
    LaidRoutes& routes_;
    bool routeSearchSelecting_ = false;
};

}  // namespace corvane
