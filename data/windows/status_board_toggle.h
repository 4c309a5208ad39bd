#pragma once
// The main window's toggle button "Статусы объектов" (`btStatObjects`): up
// closes the status board; down shows it as a stay-on-top window. A board
// that has no place of its own yet (still at the screen's top left corner,
// as on a first start) goes to `home`, a point inside the main window's
// client area below the ribbon, so it never covers the application menu; a
// place the user chose is kept.
class QPoint;
class QWidget;

namespace corvane {

void btStatObjectsClick(QWidget& board, bool down, const QPoint& home);

}  // namespace corvane
