#pragma once
// The options dialog's links to the rest of the running program that its
// own creation cannot make: the capture of the window layout that its
// showing saves with the settings.
namespace corvane {

class App;
class MapWiring;

// Fills the dialog's hooks (nothing without the dialog).
void wireOptionsDialog(App& app, MapWiring& map);
// Takes them back before the map wiring goes.
void unwireOptionsDialog(App& app);

}  // namespace corvane
