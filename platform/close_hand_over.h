#pragma once
// A window the program shows for itself (a splash, a wait box) is not the
// user's to close: a close request from the window manager (Alt+F4, a close
// button) to it is the program's close. It is handed to the window it
// belongs to, whose close asks the program's question; the window itself
// stays. The program's own closes go through as usual.
class QEvent;
class QWidget;

namespace corvane {

// True when `event` was a window manager's close, which is then refused
// and passed on to `owner` after the event (its question may open a loop
// of its own). False for every other event, or without an owner.
bool handCloseToOwner(QEvent* event, QWidget* owner);

}  // namespace corvane
