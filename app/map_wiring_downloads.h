#pragma once
// The manual tile downloads in the running program: the three "Загрузка
// карт" buttons and the popup menu's CustomItem4 start the download of the
// view's missing tiles, itDownload fetches the tile under the last click for
// every layer that is on.
namespace corvane {

class MapWiring;

// Connects the download controls of the map to the tile downloader. The
// controls that start the queue download are disabled while it runs.
void wireTileDownloadControls(MapWiring& wiring);

}  // namespace corvane
