#pragma once
// A control's value as the window state stores it, by the control's kind:
// the check of a button, group box or menu action, the text of an edit or
// combo, a spin value, a combo index, a colour swatch, a time of day, an
// image number and a menu item's check image. The window state finds the
// control; these read and write it.
#include <QVariant>

#include "shell/window_state.h"

class QObject;

namespace corvane {

// Writes the value without running the control's handlers (the restore
// names the handlers that run). A control of another type than the kind
// expects, or a combo index out of range, is left as it is.
void writeControlValue(QObject& control, ControlKind kind, const QVariant& value);

// The control's value; invalid when the control's type does not hold one of
// that kind (a time is never read back).
QVariant readControlValue(const QObject& control, ControlKind kind);

}  // namespace corvane
