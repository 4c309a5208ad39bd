#pragma once
// What the options dialog shows of the map without a setting behind it:
// the check box chBlocks ("Отобразить имена блоков") writes the tiles'
// quadtree keys over the map while it is ticked.
namespace corvane {

class App;
class MapWiring;

// The map follows chBlocks of fmOptions from now on (its state at this
// moment included). Without the dialog nothing happens.
void wireMapOptions(App& app, MapWiring& wiring);

}  // namespace corvane
