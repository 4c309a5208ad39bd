/*
 * Paints cached tiles over a starry picture three view grids wide and high, either directly or on
 * a worker thread. The thread stores the result under pictureLock_ before it emits rendered, so a
 * receiver can fetch it with takePicture(). The finished flag is set last, whichever way the run
 * ends.
 */
#include "map/prerender.h"

#include <QPainter>
#include <QRandomGenerator>

#include <utility>

#include "map/map_drawing.h"
#include "map/star_background.h"

namespace corvane {

QImage renderPrerender(DecodedTileCache& cache, const PrerenderInput& input,
                       const std::function<bool(int cell)>& stop)
{
    const ViewGeometry& g = input.geometry;
    if (g.isEmpty())
        return QImage();
    const QSize size = g.bigBitmapSize();
    QImage big;
    if (!SetBigBitmapSize(big, size.width(), size.height()))
        return QImage();
    big.fill(Qt::black);
    QRandomGenerator random(input.starSeed);
    fill_stars(big, size.width(), size.height(), random);

    const TilePainter painter(cache, input.root, input.layers);
    QPainter p(&big);
    const int columns = 3 * g.columns;
    const int rows = 3 * g.rows;
    const int firstX = g.bigFirstColumn();
    const int firstY = g.bigFirstRow();
    int cell = 0;
    for (int row = 0; row < rows; ++row) {
        // The index also advances over cells outside the world, so it is always row * columns +
        // column.
        for (int column = 0; column < columns; ++column, ++cell) {
            if (stop && stop(cell))
                return QImage();
            const int x = firstX + column;
            const int y = firstY + row;
            if (!tileInWorld(x, y, input.layers.zoom))
                continue;  // keeps the stars
            painter.paintCell(p, QPoint(256 * column, 256 * row), x, y, column, row, nullptr);
        }
    }
    p.end();
    return big;
}

refresh_temp::refresh_temp(DecodedTileCache& cache, PrerenderInput input, QObject* parent)
    : QThread(parent), cache_(cache), input_(std::move(input))
{
}

refresh_temp::~refresh_temp()
{
    // The thread uses this object's members, so it must have ended before they are destroyed; the
    // wait lasts until the current cell is done.
    requestInterruption();
    wait();
}

QImage refresh_temp::takePicture()
{
    QMutexLocker lock(&pictureLock_);
    return std::exchange(picture_, QImage());
}

void refresh_temp::run()
{
    try {
        // Stopped before it began: no picture is made at all.
        if (isInterruptionRequested()) {
            finished_.store(true);
            return;
        }
        QImage picture = renderPrerender(cache_, input_, [this](int cell) {
            if (beforeCell)
                beforeCell(cell);
            // Asked after beforeCell, so a stop requested while that callback holds the run takes
            // effect before the cell is painted.
            return isInterruptionRequested();
        });
        // Catches a stop that arrived during the last cell, after the final callback.
        if (!picture.isNull() && !isInterruptionRequested()) {
            {
                // The inner scope releases the lock before the signal, so a directly connected
                // slot can call takePicture() without deadlock.
                QMutexLocker lock(&pictureLock_);
                picture_ = std::move(picture);
            }
            emit rendered(input_.generation);
        }
    } catch (...) {
        // Any failure ends the run silently; the old picture stays.
    }
    finished_.store(true);
}

}  // namespace corvane
