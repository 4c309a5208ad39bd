#pragma once
// A dialog taller (or wider) than the screen: its content goes into a scroll
// area, and the row of buttons at its end stays outside, always reachable.
class QWidget;

namespace corvane {

// Moves the items of `dialog`'s top box layout into a scroll area that
// takes their place; a last item that holds only buttons stays below the
// scroll area. False (and nothing changed) when the dialog has no box
// layout or has one already.
bool putContentInScrollArea(QWidget& dialog);

// The scroll area put there, or null.
QWidget* contentScrollArea(const QWidget& dialog);

}  // namespace corvane
