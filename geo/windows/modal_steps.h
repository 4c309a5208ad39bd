#pragma once
// The modal steps of the geo windows, each through a function a test can
// replace with an answer: running a dialog and choosing a colour.
#include <functional>

class QColor;
class QDialog;
class QWidget;

namespace corvane {

// Shows a dialog modally and gives its result.
using DialogRunner = std::function<int(QDialog*)>;
// Runs `dialog` through `runner`, or modally (exec) when none is set.
int runDialog(const DialogRunner& runner, QDialog* dialog);

// Asks for a colour starting from `colour`; true with the chosen colour
// written back, false when the user cancelled.
using ColourChooser = std::function<bool(QColor& colour)>;
// The colour dialog over `parent`.
bool chooseColourInDialog(QWidget* parent, QColor& colour);

}  // namespace corvane
