#pragma once
// The options dialog and the map: the check box chBlocks ("Отобразить имена
// блоков", no setting behind it) writes the tiles' quadtree keys over the
// map while it is ticked; after Apply, chScroll shows or hides the map's
// scroll bars and puts the check mark on itScroll, chDopInfo on itDopInfo.
namespace corvane {

class App;
class MapWiring;

// The map follows chBlocks of fmOptions from now on (its state at this
// moment included) and the map is the dialog's OptionsMap part (its Apply
// reaches the map controls). Without the dialog nothing happens.
void wireMapOptions(App& app, MapWiring& wiring);

}  // namespace corvane
