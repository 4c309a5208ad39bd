#pragma once
// The area download: every tile of a rectangle, at every level from the
// first to the last, for the checked layers of one provider, into the tile
// cache. Each level runs two passes over its tiles, row by row from the top
// and column by column from the left: the first draws what is cached, the
// second fetches what is needed (missing, or every tile when overwriting)
// and draws it. Each processed tile becomes a 32 x 32 cell of the preview.
//
// The run works at its own level: the view's zoom is never switched. It
// never waits: one layer of one tile is handled per turn of the event loop,
// and a fetch announces its end by a signal. The stop question and the
// browser window are asked through AreaDownloadAsk.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

#include "map/inet_fetcher.h"
#include "map/tile_cache_deletion.h"

namespace corvane {

class TileUrlBuilder;
struct TileSource;
struct Settings;

// What the run asks of the user.
class AreaDownloadAsk {
public:
    virtual ~AreaDownloadAsk() = default;
    // The stop question after the break flag was seen; true for Yes (stop).
    virtual bool askStop() = 0;
    // A tile server sent a web page: the browser window with the address,
    // shown modally.
    virtual void showBrowser(const QString& url) = 0;
};

// Texts of the questions and of the level label (named texts 423..427).
QString areaDownloadQuestionTitle();
QString areaDownloadQuestionText();
QString areaStopQuestionTitle();
QString areaStopQuestionText();
QString areaLevelText(int level, int last);

struct AreaDownloadParams {
    LonLat corner1;
    LonLat corner2;
    int firstLevel = 8;
    int lastLevel = 8;
    int tag = 0;                // the map kind (the shown page's Tag)
    QStringList codes;          // the checked layers' cache codes, in the kind's order
    bool overwrite = false;     // chOverwrite: fetch cached tiles again
};

class AreaDownload : public QObject {
    Q_OBJECT
public:
    // root: the data root with trailing '/'.
    AreaDownload(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls, QString root,
                 QObject* parent = nullptr);
    ~AreaDownload() override;

    AreaDownloadAsk* ask = nullptr;

    // The shared break flag (the stop button, "Прервать" in the browser
    // window); an own flag until set.
    void setBreakFlag(bool* flag) { breakFlag_ = flag ? flag : &ownBreak_; }

    // Starts the run; false (nothing started) when a corner is unset, the
    // kind is unknown or a run is going.
    bool start(const AreaDownloadParams& params);
    bool running() const { return running_; }
    // Ends the run at once, without the question (shutdown).
    void cancel();

    // The preview of the level in progress (32 x 32 per tile); null when
    // the level's area is too large for one picture.
    const QImage& preview() const { return preview_; }
    // The level being fetched, 0 when none.
    int level() const { return running_ ? level_ : 0; }

    // The largest preview made, in pixels (larger levels go without one).
    static constexpr qint64 kMaxPreviewPixels = qint64(8192) * 8192;

signals:
    // A level began: the label text, the preview's tile counts and the
    // progress maximum (columns x rows x layers).
    void levelStarted(int level, int last, int columns, int rows, int maximum);
    // A pass began (progress back to 0).
    void passStarted(int pass);
    // One layer of one tile handled.
    void progress(int position);
    // A tile's cell of the preview was drawn.
    void cellDrawn(int column, int row);
    // The break flag was seen and answered No: the run goes on.
    void resumed();
    // A level's passes are over (the preview goes).
    void levelFinished(int level);
    // The run ended (stopped: by the stop question's Yes or cancel).
    void finished(bool stopped);
    // A line for the status log.
    void statusLine(const QString& line);
    // A tile or data file was stored in the cache.
    void fileStored(const QString& path);

private:
    struct Item {
        const TileSource* source = nullptr;
        bool points = false;  // the photo points beside a photo tile
        QString path;
        bool drawable = true;
        bool lastOfLayer = true;
    };
    QString urlOf(const Item& item) const;
    void startLevel();
    void beginTile();
    void step();
    void fetch(const QString& url, const QString& path);
    void onFetched(FetchResult result, const QString& why);
    void afterItem();
    void finishTile();
    void nextTile();
    void finish(bool stopped);
    void later(void (AreaDownload::*next)());

    const Settings& settings_;
    InetFetcher& inet_;
    TileUrlBuilder& urls_;
    QString root_;
    AreaDownloadParams params_;
    const AreaKind* kind_ = nullptr;

    bool running_ = false;
    quint64 runId_ = 0;
    int level_ = 0;
    int pass_ = 1;
    TileRect rect_;
    int column_ = 0;
    int row_ = 0;
    int done_ = 0;
    std::vector<Item> items_;
    size_t item_ = 0;
    bool retried_ = false;
    QString url_;  // the address of the fetch in flight
    QImage picture_;
    QImage preview_;
    QPointer<InetFileFetch> fetch_;
    int failed_ = 0;
    int fetched_ = 0;
    bool ownBreak_ = false;
    bool* breakFlag_ = &ownBreak_;
};

}  // namespace corvane
