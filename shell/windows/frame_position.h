#pragma once
// One rule for where a window is: the top left corner of its frame (title
// bar included), as pos() reads it. Saving reads it, restoring puts the
// frame there, so a window never starts with its title bar above the screen
// and never creeps by the title bar's height between a capture and a
// restore.
#include <QPoint>

#include <functional>

class QWidget;

namespace corvane {

// Puts the frame of the top-level `window` at `topLeft`. A window that is
// not on screen yet may not know its frame: it is placed by its inner
// position now and put right once the frame is known after showing.
void placeFrame(QWidget& window, QPoint topLeft);

// Runs `then` once the window manager has framed the shown `window`: a
// window manager adds the frame a moment after the showing, and may do so
// without moving the inner area. Looked for every 50 ms, for at most 3 s;
// dropped when the window is hidden or gone. A wait of the same `kind` on
// the window is replaced.
void whenFrameKnown(QWidget& window, const char* kind, std::function<void()> then);

}  // namespace corvane
