#pragma once
// The content of the editor's dock panel "Редактор" (paGrObjects): the
// pin button, the four tool buttons, going to an object, the groups
// dialog's button, the tick buttons and the object list lvGrObjects; and
// the two popup menus of the map picture the tools set (pmObject, pmGraph).
#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidget;

namespace corvane {

class EditorPanel : public QWidget {
    Q_OBJECT
public:
    // Builds the controls into `host` (the dock panel); the menus belong to
    // `menuParent`.
    EditorPanel(QWidget* host, QWidget* menuParent);

    QToolButton* paGrObjectsCaptionBtn = nullptr;  // pins the panel
    QToolButton* btSelectObj = nullptr;   // Tag 1
    QToolButton* btPointObj = nullptr;    // Tag 3
    QToolButton* btLineObj = nullptr;     // Tag 4
    QToolButton* btPloygonObj = nullptr;  // Tag 5
    QToolButton* btGoObj = nullptr;
    QToolButton* btGrOptions = nullptr;
    QToolButton* AdvGlowButton14 = nullptr;  // tick all
    QToolButton* AdvGlowButton15 = nullptr;  // untick all
    QToolButton* AdvGlowButton16 = nullptr;  // invert
    QToolButton* AdvGlowButton17 = nullptr;  // delete the ticked
    QToolButton* AdvGlowButton18 = nullptr;  // edit the selected
    QTreeWidget* lvGrObjects = nullptr;
    // One line under the tools while the switch "Векторные" is off: the
    // finished figures are drawn only with it on.
    QLabel* lbVectorOff = nullptr;

    QMenu* pmObject = nullptr;
    QAction* itEditItem = nullptr;
    QAction* itDeleteItem = nullptr;
    QMenu* pmGraph = nullptr;
    QAction* itLastDelete = nullptr;
    QAction* itEndFigure = nullptr;
    QAction* itCancelFigure = nullptr;

    // The tool button of a Tag (1, 3, 4, 5); null for others.
    QToolButton* toolButton(int tag) const;
    // The button of this Tag down, the others up (0: all up); no signals.
    void setToolDown(int tag);

    // refresh_lvGrObjects: one unticked row per caption, with the image of
    // its object type (1 point, 2 line, 3 polygon).
    void setRows(const QStringList& captions, const std::vector<int>& types);
    // The ticks of the rows, in order.
    std::vector<bool> ticks() const;
    // Ticks every row, unticks every row, inverts every row's tick.
    void tickAll(bool ticked);
    void invertTicks();
    // The list's selected row; -1 when none.
    int selectedRow() const;
    // Makes a row the current and selected one and scrolls it into view;
    // -1 leaves no row selected (the click handlers do not run).
    void selectRow(int row);
};

}  // namespace corvane
