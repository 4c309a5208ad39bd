#pragma once
// save_state_bookmarks as the program runs it: the data controls locked and
// the processing box shown with "Сохранение данных..." and then
// "Запись:n/N" after each batch (messages pumped), the cache's check states
// written, and both undone on every path. A failing batch ends the writing
// with one status-log line. The laid routes' half follows through the geo
// seams while the box is still shown.
#include <QSqlDatabase>

namespace corvane {

class App;
class Bookmarks;
class ZoomControl;

// True when every batch was written. `zoom` keeps the map's picture under
// the box (may be null).
bool saveBookmarkStates(App& app, const Bookmarks& bookmarks, QSqlDatabase db, ZoomControl* zoom);

}  // namespace corvane
