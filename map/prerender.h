#pragma once
// The background pre-render: the picture three visible grids wide in each
// direction, rendered from the tile cache one tile at a time on a worker
// thread at lower priority, so that dragging, scrolling and the animated
// zoom have the surroundings of the view at hand. Nothing is downloaded;
// missing tiles get the lower-zoom fallback or the placeholder.
//
// The worker copies its inputs at the start and touches no widget and no
// shared state but the (thread-safe) decoded-tile cache. When all cells are
// done it tells the main thread through a queued signal, and the main thread
// takes the picture over (one copy of it alive, never two); it then draws the other subsystems' layers over it and makes it
// the new off-screen picture. A run asked to stop ends between two tiles
// and hands nothing over.
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

#include "map/decoded_tile_cache.h"
#include "map/tile_painter.h"
#include "map/view_geometry.h"

namespace corvane {

struct PrerenderInput {
    ViewGeometry geometry;  // the visible view the run surrounds
    TileLayers layers;      // prerender overlay order
    QString root;           // data root with trailing '/'
    quint64 generation = 0; // tells a stale hand-over from the current one
    quint32 starSeed = 0;   // seed of the star sprinkle
};

// The worker thread of one run.
class refresh_temp : public QThread {
    Q_OBJECT
public:
    refresh_temp(DecodedTileCache& cache, PrerenderInput input, QObject* parent = nullptr);
    ~refresh_temp() override;

    const PrerenderInput& input() const { return input_; }
    // Set when the run has ended, finished or stopped.
    bool finishedFlag() const { return finished_.load(); }

    // Called on the worker thread before each cell (index in row order);
    // benchmarks and tests use it to pace or hold a run.
    std::function<void(int cell)> beforeCell;

    // The finished picture (3 columns x 3 rows of the view's grid) once
    // `rendered` was emitted, handed over whole: the caller owns the only
    // copy, so drawing on it copies nothing. Null after the first call.
    QImage takePicture();

signals:
    // The picture is ready (emitted from the worker thread).
    void rendered(quint64 generation);

protected:
    void run() override;

private:
    DecodedTileCache& cache_;
    PrerenderInput input_;
    std::atomic<bool> finished_{false};
    QMutex pictureLock_;
    QImage picture_;
};

// Renders the whole 3 x 3 area synchronously (the worker's loop without a
// thread); null when interrupted through `stop` or out of memory.
QImage renderPrerender(DecodedTileCache& cache, const PrerenderInput& input,
                       const std::function<bool(int cell)>& stop = {});

}  // namespace corvane
