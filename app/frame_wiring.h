#pragma once
// The main window frame's entries in menus that other parts build: the
// about box item "О программе..." (`CustomItem6`) of the main pop-up menu
// `pmMain`. Called once the map has built that menu; a second call adds
// nothing.
class QMenu;

namespace corvane {

class TForm1;

void wireFrame(TForm1& form, QMenu& pmMain);

}  // namespace corvane
