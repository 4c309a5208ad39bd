#pragma once
// The links window's content: for one map point, the address of the tile
// under it at every tile source, 34 lines on eight pages. Each source's tile
// is taken on its own grid (spherical or ellipsoidal); the server rotation
// advances in the fixed order of the lines.
#include <QString>

#include <vector>

namespace corvane {

class TileUrlBuilder;
struct Settings;

struct TileLinkRow {
    const char* page;    // the page caption
    const char* label;   // the line's label
    const char* edit;    // the edit's name
    const char* button;  // the copy button's name
};

// The 34 lines in their pages' order (the window's layout).
const std::vector<TileLinkRow>& tileLinkRows();

struct TileLink {
    QString edit;
    QString url;
};

// itCopyLink's links for (lon, lat) at `zoom`, in the order they are built
// (which decides the server numbers): the other sources, Yahoo, Yandex after
// one advance of the rotation, Kosmosnimki, then Google (each Google link
// that got a server number advances the rotation), Wikipedia, photo tiles and
// the photo points query.
std::vector<TileLink> buildTileLinks(TileUrlBuilder& urls, const Settings& settings, double lon,
                                     double lat, int zoom);

}  // namespace corvane
