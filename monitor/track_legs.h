#pragma once
// The legs of a redraw: a range of legs turned into what will be drawn
// (runs of one style as polylines, culled to the view, a point within one
// pixel of the last point drawn merged into the next), the cells that may
// get a node mark, the legs that may get an arrow and the labels. Ranges
// are independent, so a long track is split over several threads; the
// pieces are drawn in their order.
#include "monitor/track_raster.h"

#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace corvane {

// A world pixel of the current zoom.
struct PixelPt {
    qint32 x = 0;
    qint32 y = 0;
};

// Flags of a working copy.
inline constexpr quint8 kLegFlagNamed = 1;
inline constexpr quint8 kLegFlagPosition = 2;

struct LegInput {
    const PixelPt* px = nullptr;    // world pixels of the copies
    const quint8* styles = nullptr; // styles[i]: the leg copies[i-1] -> copies[i]
    const quint8* flags = nullptr;  // kLegFlag... of the copies
    qint64 ox = 0;                  // the canvas's world origin
    qint64 oy = 0;
    QRect view;                     // the canvas with its margin
    bool plainMarks = false;        // plain positions can get a node mark
    bool namedMarks = false;        // named positions can
    bool arrowsWanted = false;
    int markLimit = 5000;           // more cells or arrows: none at all
    std::function<bool(int copy)> labelWanted;  // none: no labels
};

struct LegChunk {
    struct Run {
        quint8 style;
        int start;  // in points
        int count;
    };
    std::vector<Run> runs;
    std::vector<QPoint> points;  // screen points
    std::vector<int> legs;       // legs[k]: the copy points[k] stands for
    int segments = 0;
    int visibleLegs = 0;
    std::vector<int> cells;  // copies whose node mark may show
    bool cellsOverflow = false;
    std::vector<int> arrows;  // legs with an arrow
    bool arrowsOverflow = false;
    std::vector<int> labels;  // copies with a label
};

// A screen coordinate of a world pixel, kept within a range painters take
// (legs longer than 100000 pixels are not drawn anyway).
inline int screenCoord(qint64 world, qint64 origin)
{
    constexpr qint64 kLimit = 1 << 28;
    return int(std::clamp(world - origin, -kLimit, kLimit));
}

// The legs from..to-1 (leg i joins copies[i-1] and copies[i]), and the
// cell of each copies[i].
void collectLegs(const LegInput& in, int from, int to, LegChunk& out);

// Rasterises the chunks into one picture of `size` whose top-left corner
// is screen point `shift`, over `threads` threads; later chunks lie over
// earlier ones. `indexed`: the picture keeps the leg numbers. Once `stop`
// is set the remaining chunks are left out (the picture is then only to be
// dropped).
void rasteriseChunks(const std::vector<LegChunk>& chunks, QSize size, QPoint shift,
                     const std::vector<RasterPen>& pens, int threads, bool indexed, TrackRaster& into,
                     const std::atomic<bool>* stop = nullptr);

// Starts `into` as rasteriseChunks does: every pixel empty, the pens set.
void beginRaster(TrackRaster& into, QSize size, QPoint shift, const std::vector<RasterPen>& pens, bool indexed);
// Draws a chunk's runs into a started picture, over what it holds.
void drawChunk(const LegChunk& c, TrackRaster& into);

// Runs fn(k) for k = 0..count-1 on up to `threads` threads and waits; each
// thread takes the next k when it is free, so a thread slowed by other
// work on its core does not hold the rest up.
void parallelFor(int count, int threads, const std::function<void(int)>& fn);

// Threads that share the reading work of a long track (the lengths, styles
// and projection, the collection of the legs): the cores this process may
// run on (its affinity mask, not the machine's count), at most 8.
int trackWorkerThreads();

// The pieces a long run of legs is collected in. Merging within a pixel
// starts anew in each piece, so the number is fixed: the picture is the
// same whatever the number of cores.
inline constexpr int kLegPieces = 8;

// collectLegs over the legs from..n-1 cut into `pieces` chunks of about
// equal length, read on up to `threads` threads (the chunks are the same
// for any number of threads). Once `stop` is set the pieces not yet begun
// stay empty.
std::vector<LegChunk> collectLegsInPieces(const LegInput& in, int from, int n, int pieces, int threads,
                                          const std::atomic<bool>* stop = nullptr);
// Chunk k of those, alone.
void collectLegPiece(const LegInput& in, int from, int n, int pieces, int k, LegChunk& out);

}  // namespace corvane
