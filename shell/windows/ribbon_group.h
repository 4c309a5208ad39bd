#pragma once
// How a ribbon group of buttons is shown: large (caption under the icon),
// small (up to three rows, the caption beside a small icon) or folded into
// one button whose drop-down holds the group's buttons. The buttons stay the
// same objects in every form (their texts, checked states and connections
// are kept). A group holding other controls (pickers, lists) is shown as it
// is or folded, its controls then in the drop-down in their own layout.
#include <QList>

class QWidget;

class QGroupBox;
class QToolButton;

namespace corvane {

enum class RibbonGroupMode { Large, Small, Folded };

RibbonGroupMode ribbonGroupMode(const QGroupBox* group);
// False (and nothing changed) where the group cannot take that form (small,
// for a group holding other controls than buttons).
bool setRibbonGroupMode(QGroupBox* group, RibbonGroupMode mode);
// The group's buttons in their order, wherever they are shown now (in the
// group or in its drop-down).
QList<QToolButton*> ribbonGroupButtons(const QGroupBox* group);
// Every control of the group's content, wherever it is shown now.
QList<QWidget*> ribbonGroupContent(const QGroupBox* group);
// The button a folded group shows (null while it is not folded).
QToolButton* ribbonGroupDropButton(const QGroupBox* group);

}  // namespace corvane
