/*
 * Turns ranges of track legs into polylines, marks, arrows and labels, then draws the polylines
 * into a raster, both on several threads. collectLegs fills one LegChunk from read-only input, so
 * the pieces cut by collectLegPiece can be read at the same time. rasteriseChunks gives each chunk
 * a raster of its own and lays these over one another in chunk order. The stop flag is looked at
 * between pieces only, so a piece once begun is finished.
 */
#include "monitor/track_legs.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvane {

// `from` must be at least 1, since copy from - 1 is read as the start of the first leg.
void collectLegs(const LegInput& in, int from, int to, LegChunk& out)
{
    out.points.reserve(size_t(std::max(0, to - from)) + 1);
    out.legs.reserve(size_t(std::max(0, to - from)) + 1);
    bool open = false;
    quint8 runStyle = 0;
    // `last` is the last point drawn, `lastEnd` the true end of the last leg taken; they differ
    // while a point is pending.
    QPoint last, lastEnd, pending;
    int pendingLeg = 0;
    bool hasPending = false;
    // Appends to the newest run, so a run must have been started before.
    const auto drawTo = [&](QPoint q, int leg) {
        out.points.push_back(q);
        out.legs.push_back(leg);
        ++out.runs.back().count;
        ++out.segments;
        last = q;
    };
    const auto flush = [&] {
        if (hasPending) {
            hasPending = false;
            drawTo(pending, pendingLeg);
        }
    };

    const int vl = in.view.left(), vr = in.view.right(), vt = in.view.top(), vb = in.view.bottom();
    const PixelPt* const P = in.px;
    const quint8* const L = in.styles;
    const quint8* const F = in.flags;
    QPoint a(screenCoord(P[from - 1].x, in.ox), screenCoord(P[from - 1].y, in.oy));
    for (int i = from; i < to; ++i) {
        const QPoint b(screenCoord(P[i].x, in.ox), screenCoord(P[i].y, in.oy));
        const int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
        const int dx = bx - ax, dy = by - ay;
        // screenCoord keeps both ends within 2^28 of zero, so these differences cannot overflow an
        // int.
        const bool inBound = dx > -100000 && dx < 100000 && dy > -100000 && dy < 100000;
        // Dropped only when both ends lie beyond the same side; a leg passing outside a corner may
        // stay, which costs time but loses nothing.
        const bool culled = (ax < vl && bx < vl) || (ax > vr && bx > vr) || (ay < vt && by < vt) || (ay > vb && by > vb);
        if (inBound && !culled) {
            ++out.visibleLegs;
            if (dx != 0 || dy != 0) {
                const quint8 style = L[i];
                if (!open || style != runStyle || a != lastEnd) {
                    // Must come before the new run is added: drawTo extends runs.back(), and the
                    // pending point belongs to the old run.
                    flush();
                    open = true;
                    runStyle = style;
                    last = a;
                    out.runs.push_back({style, int(out.points.size()), 1});
                    out.points.push_back(a);
                    out.legs.push_back(i - 1);
                }
                lastEnd = b;
                // Measured from the last point drawn, not the last copy, so slow movement adds up:
                // after a drawn x of 10, 11 waits, then 12 is two pixels off and is drawn, and 11
                // is dropped.
                const int mx = bx - last.x(), my = by - last.y();
                if (mx >= -1 && mx <= 1 && my >= -1 && my <= 1) {
                    // Within one pixel of the last point drawn: wait for the next.
                    hasPending = mx != 0 || my != 0;
                    pending = b;
                    pendingLeg = i;
                } else {
                    hasPending = false;
                    drawTo(b, i);
                }
            }
            if (in.arrowsWanted && !out.arrowsOverflow && (F[i - 1] & kLegFlagPosition) && (F[i] & kLegFlagPosition)) {
                // The limit counts this chunk alone. At a limit of 5000 the 5001st arrow empties
                // the list, and the flag keeps it empty.
                if (int(out.arrows.size()) >= in.markLimit) {
                    out.arrowsOverflow = true;
                    out.arrows.clear();
                } else {
                    out.arrows.push_back(i);
                }
            }
        } else {
            // The run ends here, so its waiting point is drawn or the line would stop short.
            flush();
            open = false;
        }
        // Tested for the end copy alone, whether or not its leg is drawn, so neighbouring pieces
        // never list the same copy twice.
        if (!out.cellsOverflow && ((F[i] & kLegFlagNamed) ? in.namedMarks : in.plainMarks) && bx >= vl && bx <= vr
            && by >= vt && by <= vb) {
            if (int(out.cells.size()) >= in.markLimit) {
                out.cellsOverflow = true;
                out.cells.clear();
            } else {
                out.cells.push_back(i);
            }
        }
        // Asked on the collecting thread, so with several pieces it must bear calls from several
        // threads at once.
        if (in.labelWanted && in.labelWanted(i))
            out.labels.push_back(i);
        a = b;
    }
    flush();
}

// The calling thread works too, so one thread fewer is started. fn must not let an exception out:
// on a started thread that would end the program.
void parallelFor(int count, int threads, const std::function<void(int)>& fn)
{
    if (threads <= 1 || count <= 1) {
        for (int k = 0; k < count; ++k)
            fn(k);
        return;
    }
    // Relaxed order is enough to hand out each number once; the joins make the results visible to
    // the caller.
    std::atomic<int> next = 0;
    const auto work = [&fn, &next, count] {
        for (int k = next.fetch_add(1, std::memory_order_relaxed); k < count;
             k = next.fetch_add(1, std::memory_order_relaxed))
            fn(k);
    };
    std::vector<std::thread> pool;
    const int used = std::min(threads, count);
    pool.reserve(size_t(used - 1));
    for (int t = 1; t < used; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& th : pool)
        th.join();
}

void beginRaster(TrackRaster& into, QSize size, QPoint shift, const std::vector<RasterPen>& pens, bool indexed)
{
    into.begin(size, shift, indexed);
    for (size_t k = 0; k < pens.size(); ++k)
        into.setPen(int(k), pens[k]);
}

void drawChunk(const LegChunk& c, TrackRaster& into)
{
    // run.start serves both arrays because points and legs grow together.
    for (const LegChunk::Run& run : c.runs)
        into.drawPolyline(run.style, c.points.data() + run.start, run.count, c.legs.data() + run.start);
}

void rasteriseChunks(const std::vector<LegChunk>& chunks, QSize size, QPoint shift,
                     const std::vector<RasterPen>& pens, int threads, bool indexed, TrackRaster& into,
                     const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto start = [&](TrackRaster& r) { beginRaster(r, size, shift, pens, indexed); };
    if (threads <= 1 || chunks.size() <= 1) {
        start(into);
        for (const LegChunk& c : chunks) {
            if (stopped())
                return;
            drawChunk(c, into);
        }
        return;
    }
    const auto draw = [&](const LegChunk& c, TrackRaster& r) {
        start(r);
        drawChunk(c, r);
    };
    // One raster per chunk, so the threads never draw into the same picture.
    std::vector<TrackRaster> parts(chunks.size());
    parallelFor(int(chunks.size()), threads, [&](int k) {
        if (!stopped())
            draw(chunks[size_t(k)], parts[size_t(k)]);
    });
    // Checked before joining, since skipped pieces were never started.
    if (stopped())
        return;
    into = std::move(parts[0]);
    for (size_t k = 1; k < parts.size(); ++k)
        into.uniteArea(parts[k]);
    // Later pieces over earlier ones, in bands of rows.
    const int bands = threads;
    // Bands share no row, so they need no lock: 100 rows in 3 bands give 0-33, 33-66 and 66-100,
    // each end excluded.
    const int rows = size.height();
    parallelFor(bands, threads, [&](int band) {
        const int from = rows * band / bands, to = rows * (band + 1) / bands;
        for (size_t k = 1; k < parts.size(); ++k)
            into.overlay(parts[k], from, to);
    });
}

int trackWorkerThreads()
{
    // hardware_concurrency counts the machine's cores even when the
    // process may use only some; more threads than cores only take turns.
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    // The machine's count may be 0 when unknown; the clamp then gives 1.
    if (cores <= 0)
        cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
}

std::vector<LegChunk> collectLegsInPieces(const LegInput& in, int from, int n, int pieces, int threads,
                                          const std::atomic<bool>* stop)
{
    std::vector<LegChunk> chunks(static_cast<size_t>(pieces));
    parallelFor(pieces, threads, [&](int k) {
        if (!(stop && stop->load(std::memory_order_relaxed)))
            collectLegPiece(in, from, n, pieces, k, chunks[size_t(k)]);
    });
    return chunks;
}

void collectLegPiece(const LegInput& in, int from, int n, int pieces, int k, LegChunk& out)
{
    const int legs = n - from;
    // With from 1, n 11 and 8 pieces, piece 3 takes legs 4 and 5. The 64-bit product cannot
    // overflow. With fewer legs than pieces some ranges are empty and their chunks stay so.
    const int a = from + int(qint64(legs) * k / qint64(pieces));
    const int b = from + int(qint64(legs) * (k + 1) / qint64(pieces));
    if (a < b)
        collectLegs(in, a, b, out);
}

}  // namespace corvane
