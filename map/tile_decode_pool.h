#pragma once
// The map view's tile decoding on a pool of worker threads. A redraw asks
// for the picture of every tile file it draws; what the decoded-tile cache
// holds (or a missing file) is answered at once, anything else is handed to
// the pool, nearest the centre of the view first, and answered Pending: the
// redraw goes on without it and never waits. Decoded files come back to
// the main thread through a queued call, those finished meanwhile together
// (one wake-up of the main thread for a batch, not one per file); when
// some are ones the last redraw asked for, `arrived` is emitted and the
// view redraws. A file the last
// redraw did not ask for (the view moved or zoomed meanwhile) is only kept
// in the cache, never drawn.
//
// The pictures that came back for the view are held here until a redraw
// has drawn them all, so a cache smaller than the view cannot make the
// view decode for ever. The workers touch nothing but the (thread-safe)
// decoded-tile cache and the tile files, as a serial redraw would: a PNG
// or GIF file that does not decode is deleted by the worker, a JPEG one is
// left.
//
// Main thread only, apart from the workers themselves.
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <vector>

#include "map/decoded_tile_cache.h"

namespace corvane {

class TileDecodePool : public QObject {
    Q_OBJECT
public:
    // threads: the largest number of files decoded at once (at least 1).
    TileDecodePool(DecodedTileCache& cache, int threads, QObject* parent = nullptr);
    // Drops the decodes not yet started and waits for the running ones.
    ~TileDecodePool() override;
    TileDecodePool(const TileDecodePool&) = delete;
    TileDecodePool& operator=(const TileDecodePool&) = delete;

    // A redraw begins; `centre` is its grid's middle cell (decodes nearer to
    // it start first). What the previous redraw waited for and did not get
    // yet is no longer waited for (it still lands in the cache).
    void beginRedraw(QPoint centre);
    // The picture of a tile file for the redraw under way, from memory; or
    // Pending when the file is being decoded for it (`cell`: the file's
    // cell in the view's grid).
    DecodedTileCache::Tile picture(const QString& path, QPoint cell);
    // Files the last redraw asked for that have not come back.
    int waiting() const { return int(wanted_.size()); }
    // The redraw has ended. When it waited for nothing, the pictures held
    // for it are let go.
    void endRedraw();

    // Files being decoded or queued for decoding.
    int inFlight() const { return int(inFlight_.size()); }
    // Drops the queued decodes, waits for the running ones and forgets
    // what any redraw waited for (shutdown).
    void cancel();

signals:
    // Files the last redraw waited for have been decoded; `last` when that
    // redraw waits for nothing more.
    void arrived(bool last);

private:
    struct Decoded {
        QString path;
        DecodedTileCache::Tile tile;
    };
    // Worker side: a decoded file joins the batch; the first of a batch
    // posts its delivery.
    void finished(const QString& path, const DecodedTileCache::Tile& tile);
    // Main thread: takes the batch.
    void deliver();
    // Hands a file to the pool.
    void start(const QString& path, int priority);

    DecodedTileCache& cache_;
    QThreadPool pool_;
    QPoint centre_;
    QHash<QString, int> wanted_;  // what the last redraw waits for, with its priority
    QSet<QString> inFlight_;  // handed to the pool, not come back yet
    QHash<QString, DecodedTileCache::Tile> held_;  // come back for the view

    QMutex batchMutex_;
    std::vector<Decoded> batch_;  // decoded, not delivered yet
    QSet<QString> dropped_;       // in flight, not to be decoded when their turn comes
    bool deliveryPosted_ = false;
};

}  // namespace corvane
