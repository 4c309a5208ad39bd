#pragma once
// The manual tile downloads in the running program: the three "Загрузка
// карт" buttons and the popup menu's CustomItem4 start the download of the
// view's missing tiles, itDownload fetches the tile under the last click for
// every layer that is on. While the queue download runs, the status bar's
// "Прервать" panel is shown; pressing it skips the remaining tiles.
namespace corvane {

class App;
class MapWiring;

// Connects the download controls of the map to the tile downloader. The
// controls that start the queue download are disabled while it runs.
void wireTileDownloadControls(App& app, MapWiring& wiring);

}  // namespace corvane
