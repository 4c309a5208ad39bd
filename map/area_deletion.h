#pragma once
// Deleting the cached tiles of an area (the page "Удаление"): the two
// corners, the level and the shown provider give the rectangle; after the
// question the checked layers' files over it are deleted, the window
// showing the files visited and its events running after each. Once the
// program begins to close, the run stops before the next file (every file
// is deleted whole or not at all) and says so in the status log; the map is
// then not redrawn. The view's zoom is never switched; the map is redrawn
// after a whole run or the "no".
#include <QString>
#include <QStringList>

#include "map/mouse_interaction.h"

namespace corvane {

class AreaDeletionWindow;
class MapRenderer;

struct AreaDeletionRequest {
    LonLat corner1;
    LonLat corner2;
    int zoom = 1;
    int tag = 0;  // the provider page shown
    QStringList checkedCodes;  // its checked layers' cache codes
};

class AreaDeletion {
public:
    // root: the data root with trailing '/'.
    AreaDeletion(MapRenderer& map, QString root);

    // Nothing happens while a deletion runs, without both corners, or for a
    // provider or level that gives no rectangle.
    void run(const AreaDeletionRequest& request, AreaDeletionWindow& window);
    bool running() const { return running_; }

private:
    MapRenderer& map_;
    QString root_;
    bool running_ = false;
};

}  // namespace corvane
