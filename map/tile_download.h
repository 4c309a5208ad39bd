#pragma once
// Fetching tiles into the cache: one queued tile, the queue download of all
// missing tiles of the view (btDownloadClick) and the download of the tile
// under the last click for every layer that is on (itDownloadClick).
//
// Tiles come from the extra tile tree when it has them, else from the
// internet. When a server sends a web page instead of a tile (an error or a
// request to prove that a person is browsing), the browser window is shown
// with the tile's address and the tile is fetched once more.
//
// The windows this touches are reached through hooks, so the frame can
// connect them and tests can answer them.
#include <QString>

#include <functional>

#include "map/inet_fetcher.h"
#include "map/tile_cache.h"
#include "map/url_builders.h"
#include "shell/settings.h"

namespace corvane {

// The right that allows fetching tiles by hand.
inline constexpr int kRightManualDownload = 1;

struct TileDownloadHooks {
    // A line for the status log.
    std::function<void(const QString& line)> status;
    // The overwrite question (confirmation, Yes/No); true for Yes. Unset
    // means No: a stored tile is not fetched again without asking.
    std::function<bool(const QString& title, const QString& text)> askYesNo;
    // The browser window with the address in its field, shown modally.
    std::function<void(const QString& url)> showBrowser;
    // Redraws the map view.
    std::function<void()> redraw;
    // Checks the logged-in user's right and shows the refusal when it is
    // denied; false then. Unset means allowed.
    std::function<bool(int right)> checkRight;
    // The progress panel of the status bar.
    std::function<void(int maximum)> progressStart;
    std::function<void(int position)> progressStep;
    std::function<void()> progressEnd;
    // Keeps the window alive between tiles; unset runs the application's
    // pending events.
    std::function<void()> processEvents;
    // Ends the automatic download run, called when a queue download starts
    // (after the queue has been taken over).
    std::function<void()> stopAutomaticRun;
};

// How the fetch of one tile ended.
enum class TileFetch {
    Copied,   // from the extra tile tree
    Stored,   // from the internet
    Missing,  // still missing (or left as it was)
};

// Texts of the overwrite question (named texts 511, 512, 513).
QString overwriteQuestionTitle();
QString overwriteQuestionText(const QString& layerName);

class TileDownloader {
public:
    // root: the data root with trailing '/' (the cache lies under it).
    TileDownloader(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls,
                   const QString& root);

    TileDownloadHooks hooks;

    // True while a queue download runs; the map view keeps its queue then.
    bool downloading() const { return downloading_; }

    // The shared break flag ("Прервать" in the browser window, the stop
    // button of the area download). Points at an own flag until set.
    void setBreakFlag(bool* flag) { breakFlag_ = flag ? flag : &ownBreak_; }
    bool breakRequested() const { return *breakFlag_; }

    // Fetches one queued tile: from the extra tree, else from the internet
    // (with the browser window and one retry for a web page). The map is
    // redrawn when the tile arrived. With honourBreak the retry is skipped
    // once the break flag is set.
    TileFetch fetchQueuedTile(const blk& tile, bool honourBreak = true);

    // The queue download: every entry present at the start, in order,
    // skipping the rest once the break flag is set; then the queue is
    // emptied and the map redrawn. The entries are copied at the start, so
    // the queue may change meanwhile. A start while a run is going does
    // nothing.
    void btDownloadClick(TileQueue& queue);
    // Shutdown: the queue download in progress stops after the tile in
    // hand, without its closing redraw.
    void cancel();

    // Fetches one tile file of a layer; asks first when the file exists
    // (No keeps it and gives false). The stored file is replaced only by a
    // complete new one. True when the internet delivered the tile.
    bool get_file_from_inet(const QString& layerName, const QString& url, const QString& file);

    // The tile under (lon, lat) at `zoom` for every layer that is on, in
    // the fixed layer order; then the map is redrawn. Each layer's tile is
    // taken on its own grid (spherical or ellipsoidal).
    void itDownloadClick(double lon, double lat, int zoom);

    // The layers of the single-tile download, in their order.
    static const QStringList& singleTileOrder();

private:
    FetchResult fetchWithPageRetry(const QString& url, const QString& file, bool honourBreak);
    QString relativePath(const QString& cachePath) const;
    void status(const QString& line);
    void processEvents();

    const Settings& settings_;
    InetFetcher& inet_;
    TileUrlBuilder& urls_;
    QString root_;
    bool downloading_ = false;
    bool cancelled_ = false;
    // Failed tiles of the queue download in progress: the first is a status
    // line, the rest only count towards the line at its end.
    int queueFailed_ = 0;
    bool ownBreak_ = false;
    bool* breakFlag_ = &ownBreak_;
};

}  // namespace corvane
