#pragma once
// The main window's toggle button "Статусы объектов" (`btStatObjects`): up
// closes the status board; down shows it as a stay-on-top window, moved to
// the top left corner of the screen when the user clicked (a call from code,
// such as the start-up restoring the board, shows it where it was).
class QWidget;

namespace corvane {

void btStatObjectsClick(QWidget& board, bool down, bool fromClick);

}  // namespace corvane
