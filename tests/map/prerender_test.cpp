// The background pre-render of the surroundings of the view: the worker
// renders the 3 x 3 area from the tile cache, the main thread draws the
// layers over it and makes it the off-screen picture; a redraw during a run
// stops it and the previous picture stays.
#include "tests/map/mapview_fixture.h"
#include "tests/map/test_layer.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

#include "map/map_drawing.h"
#include "map/prerender.h"

using namespace corvane;
using corvane::test::FnLayer;
using corvane::test::MapViewFixture;
using corvane::test::solidTile;
using corvane::test::spin;
using corvane::test::waitFor;

namespace CORVANE_TU {

QColor tileColour(int x, int y) { return QColor(20 + 30 * x, 20 + 30 * y, 99); }

// Holds each worker thread at one cell until the test lets it go. When the
// test ends, the gate opens for good, so a run still held (or one started
// later) cannot keep the renderer's shutdown waiting forever; the hook
// shares the gate's state, which outlives the test's gate object.
class Gate {
public:
    explicit Gate(int cell) : state_(std::make_shared<State>()) { state_->cell = cell; }
    ~Gate() { state_->open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    std::function<void(int)> hook()
    {
        return [state = state_](int cell) {
            if (cell != state->cell)
                return;
            if (const std::shared_ptr<QSemaphore> s = state->semaphore(QThread::currentThread()))
                s->acquire();
        };
    }
    void release(QThread* thread)
    {
        if (const std::shared_ptr<QSemaphore> s = state_->semaphore(thread))
            s->release();
    }

private:
    struct State {
        int cell = 0;
        QMutex mutex;
        bool opened = false;
        QHash<QThread*, std::shared_ptr<QSemaphore>> semaphores;

        // Null once the gate is open.
        std::shared_ptr<QSemaphore> semaphore(QThread* thread)
        {
            QMutexLocker lock(&mutex);
            if (opened)
                return nullptr;
            auto& s = semaphores[thread];
            if (!s)
                s = std::make_shared<QSemaphore>(0);
            return s;
        }
        void open()
        {
            QMutexLocker lock(&mutex);
            opened = true;
            for (const std::shared_ptr<QSemaphore>& s : std::as_const(semaphores))
                s->release(1 << 20);
        }
    };
    std::shared_ptr<State> state_;
};

class Prerender : public MapViewFixture {
protected:
    void SetUp() override
    {
        // Zoom 4: the world is 8 x 8 tiles, all cached.
        renderer->curZoom = 4;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                writeTile("o3", x, y, 4, solidTile(tileColour(x, y)));
        settings.mapRasterCache = true;
        connect();
    }
    void connect()
    {
        QObject::connect(renderer.get(), &MapRenderer::prerenderFinished, [this] { ++finished; });
    }
    int finished = 0;
};

TEST_F(Prerender, OuterCellsShowTheCachedTiles)
{
    QList<bool> busy;
    QObject::connect(renderer.get(), &MapRenderer::prerenderBusyChanged, [&](bool b) { busy << b; });
    renderer->refresh_screen();
    // The visible grid is 4 x 4 from tile (2, 2); the 3 x 3 area starts at (-2, -2).
    const ViewGeometry& g = renderer->geometry();
    ASSERT_EQ(g.firstColumn, 2);
    ASSERT_EQ(g.columns, 4);
    const QImage before = renderer->bigBitmap();
    EXPECT_EQ(before.pixel(256 * 2 + 9, 256 * 2 + 9), colourFromBgr(kPlaceholderLightBgr).rgb());
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    EXPECT_EQ(busy, QList<bool>({true, false}));

    const QImage& big = renderer->bigBitmap();
    ASSERT_EQ(big.size(), QSize(3072, 3072));
    // Big cell (2, 2) is world tile (0, 0); (9, 9) is tile (7, 7); (11, 0)
    // lies outside the world and keeps the black with stars.
    EXPECT_EQ(big.pixel(256 * 2 + 9, 256 * 2 + 9), tileColour(0, 0).rgb());
    EXPECT_EQ(big.pixel(256 * 9 + 200, 256 * 9 + 100), tileColour(7, 7).rgb());
    const QRgb outside = big.pixel(256 * 11 + 100, 100);
    EXPECT_TRUE(outside == qRgb(0, 0, 0) || outside == qRgb(255, 255, 255));
    // The visible part lines up with the picture.
    const QPoint at = g.visibleInBig();
    EXPECT_EQ(big.pixel(at + QPoint(400, 300)), renderer->image().pixel(400, 300));
    // The worker has finished and nothing else is handed over.
    ASSERT_TRUE(waitFor([this] { return !renderer->refreshTempThread() || renderer->refreshTempThread()->finishedFlag(); }));
    spin(100);
    EXPECT_EQ(finished, 1);
}

TEST_F(Prerender, LayersAreDrawnOnTheMainThreadWithTheBigPictureOrigin)
{
    QThread* layerThread = nullptr;
    qint64 originX = 0;
    QRect area;
    QPoint visiblePart(-1, -1);
    FnLayer lines(LayerSlot::Lines, [&](const LayerCanvas& c) {
        if (!c.prerender)
            return;
        layerThread = QThread::currentThread();
        originX = c.originX;
        // World pixel (100, 100) of zoom 4.
        c.painter.fillRect(QRect(int(100 - c.originX), int(100 - c.originY), 2, 2), Qt::magenta);
    });
    renderer->layers.add(lines);
    settings.showVectorMaps = true;
    FnLayer grObjects(LayerSlot::GrObjects, [&](const LayerCanvas& c) {
        if (c.prerender) {
            area = c.area;
            visiblePart = c.visiblePart;
        }
    });
    renderer->layers.add(grObjects);
    renderer->refresh_screen();
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    EXPECT_EQ(layerThread, QThread::currentThread());
    const ViewGeometry& g = renderer->geometry();
    EXPECT_EQ(originX, g.bigOriginX());
    EXPECT_EQ(originX, 624 - 1024 - 112);
    EXPECT_EQ(area, QRect(QPoint(0, 0), QSize(3072, 3072)));
    EXPECT_EQ(visiblePart, g.visibleInBig());
    const QImage& big = renderer->bigBitmap();
    EXPECT_EQ(big.pixel(int(100 - g.bigOriginX()), int(100 - g.bigOriginY())), QColor(Qt::magenta).rgb());
}

TEST_F(Prerender, ARedrawDuringTheRunStopsItAndThePreviousPictureStays)
{
    Gate gate(3);
    renderer->prerenderCellHook = gate.hook();
    renderer->refresh_screen();
    QThread* first = renderer->refreshTempThread();
    ASSERT_NE(first, nullptr);

    // The view moves: the first run is asked to stop, a second starts.
    renderer->curLon = 5;
    renderer->refresh_screen();
    QThread* second = renderer->refreshTempThread();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    const QImage previous = renderer->bigBitmap();

    gate.release(first);
    spin(200);
    // The stopped run handed nothing over: the off-screen picture is the
    // one the last redraw made.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(renderer->bigBitmap().cacheKey(), previous.cacheKey());
    EXPECT_EQ(renderer->bigBitmap().pixel(20, 20), colourFromBgr(kPlaceholderLightBgr).rgb());

    gate.release(second);
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    const ViewGeometry& g = renderer->geometry();
    const int bx = 2 - g.bigFirstColumn();  // big cell of world tile (2, 2)
    const int by = 2 - g.bigFirstRow();
    EXPECT_EQ(renderer->bigBitmap().pixel(256 * bx + 100, 256 * by + 100), tileColour(2, 2).rgb());
    spin(100);
    EXPECT_EQ(finished, 1);
}

TEST_F(Prerender, ARunReplacedWhileItRendersIsLeftToEndBeforeTheNextStarts)
{
    // Each run makes a picture of the whole surroundings: the next run is
    // made at once but starts only once the stopped one has left off, so
    // that two such pictures are never alive together. A run replaced
    // before it started never starts.
    Gate gate(3);
    // The first run is held at its cell 3 before the view moves.
    auto held = std::make_shared<std::atomic<bool>>(false);
    renderer->prerenderCellHook = [hook = gate.hook(), held](int cell) {
        if (cell == 3)
            held->store(true);
        hook(cell);
    };
    renderer->refresh_screen();
    QPointer<QThread> first = renderer->refreshTempThread();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([held] { return held->load(); }));

    renderer->curLon = 5;
    renderer->refresh_screen();
    QPointer<QThread> second = renderer->refreshTempThread();
    ASSERT_NE(second, nullptr);
    renderer->curLon = 10;
    renderer->refresh_screen();
    QThread* third = renderer->refreshTempThread();
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third, first.data());
    EXPECT_TRUE(second.isNull());
    spin(100);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isRunning());
    EXPECT_FALSE(third->isRunning());
    EXPECT_FALSE(third->isFinished());

    gate.release(first.data());
    gate.release(third);
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    const ViewGeometry& g = renderer->geometry();
    const int bx = 2 - g.bigFirstColumn();  // big cell of world tile (2, 2)
    const int by = 2 - g.bigFirstRow();
    EXPECT_EQ(renderer->bigBitmap().pixel(256 * bx + 100, 256 * by + 100), tileColour(2, 2).rgb());
    spin(100);
    EXPECT_EQ(finished, 1);
}

TEST_F(Prerender, ARedrawOfAPrerenderedViewKeepsItsSurroundingsUntilTheNextRunHandsOver)
{
    QColor colour = Qt::magenta;
    FnLayer mark(LayerSlot::Bookmarks, [&colour](const LayerCanvas& c) {
        if (!c.prerender)
            c.painter.fillRect(QRect(400, 300, 2, 2), colour);
    });
    renderer->layers.add(mark);
    renderer->refresh_screen();
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    const ViewGeometry& g = renderer->geometry();
    const QPoint at = g.visibleInBig();
    const int bx = 2 - g.bigFirstColumn();  // big cell of world tile (2, 2), outside the view
    const int by = 2 - g.bigFirstRow();
    ASSERT_FALSE(QRect(at, renderer->viewSize()).contains(256 * bx + 100, 256 * by + 100));

    // The same view again, its next run held: the surroundings stay, the
    // middle is the new picture.
    Gate gate(3);
    renderer->prerenderCellHook = gate.hook();
    colour = Qt::cyan;
    renderer->refresh_screen();
    QThread* run = renderer->refreshTempThread();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(renderer->bigBitmap().pixel(256 * bx + 100, 256 * by + 100), tileColour(2, 2).rgb());
    EXPECT_EQ(renderer->bigBitmap().pixel(at + QPoint(400, 300)), QColor(Qt::cyan).rgb());
    gate.release(run);
    ASSERT_TRUE(waitFor([this] { return finished == 2; }));
    EXPECT_EQ(renderer->bigBitmap().pixel(256 * bx + 100, 256 * by + 100), tileColour(2, 2).rgb());
}

TEST_F(Prerender, ARedrawOfTheSameViewLetsTheRunningRenderGoOn)
{
    Gate gate(3);
    renderer->prerenderCellHook = gate.hook();
    renderer->refresh_screen();
    QThread* first = renderer->refreshTempThread();
    ASSERT_NE(first, nullptr);
    renderer->refresh_screen();  // e.g. a layer changed: same view, same tiles
    EXPECT_EQ(renderer->refreshTempThread(), first);
    // A tile written meanwhile makes the run stale: the next redraw starts anew.
    renderer->tileChanged(tilePath("o3", 2, 2, 4));
    renderer->refresh_screen();
    QThread* second = renderer->refreshTempThread();
    EXPECT_NE(second, first);
    gate.release(first);
    gate.release(second);
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    spin(100);
    EXPECT_EQ(finished, 1);
}

TEST_F(Prerender, OffMeansNoRunAndTheLightBlueSurroundings)
{
    settings.mapRasterCache = false;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->refreshTempThread(), nullptr);
    spin(100);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(renderer->bigBitmap().pixel(20, 20), colourFromBgr(kPlaceholderLightBgr).rgb());
}

TEST_F(Prerender, MissingTilesGetTheFallbackNotADownload)
{
    // Zoom 5 has no tiles: the zoom-4 ones are stretched over it.
    renderer->curZoom = 5;
    settings.autoLoadTiles = false;
    renderer->refresh_screen();
    ASSERT_TRUE(waitFor([this] { return finished == 1; }));
    const ViewGeometry& g = renderer->geometry();
    // Big cell (0, 0) is world tile (bigFirstColumn, bigFirstRow) at zoom 5.
    const int x = g.bigFirstColumn() + 1, y = g.bigFirstRow() + 1;
    ASSERT_TRUE(tileInWorld(x, y, 5));
    EXPECT_EQ(renderer->bigBitmap().pixel(256 + 50, 256 + 50), tileColour(x / 2, y / 2).rgb());
}

TEST_F(Prerender, ShutdownStopsARunningWorker)
{
    Gate gate(0);
    renderer->prerenderCellHook = gate.hook();
    renderer->refresh_screen();
    QThread* t = renderer->refreshTempThread();
    ASSERT_NE(t, nullptr);
    // Stop first, then let the held cell finish: the worker sees the
    // request before its next cell and hands nothing over.
    t->requestInterruption();
    gate.release(t);
    renderer->stopPrerender();
    EXPECT_EQ(renderer->refreshTempThread(), nullptr);
    spin(100);
    EXPECT_EQ(finished, 0);
}

TEST(PrerenderWorker, SynchronousRenderMatchesTheCellsAndHonoursStop)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const TileSource& o3 = *tileSourceByCode(u"o3");
    corvane::test::writeBytes(tileCachePath(root, o3, 0, 0, 1),
                              corvane::test::encodeImage(solidTile(Qt::red), "PNG"));
    Settings s;
    s.baseMapType = 19;
    PrerenderInput in;
    in.geometry = computeViewGeometry(QSize(256, 256), 0, 0, 1, 19);
    in.layers = TileLayers::fromSettings(s, 1, OverlayOrder::Prerender, false);
    in.root = root;
    DecodedTileCache cache;
    const QImage big = renderPrerender(cache, in);
    ASSERT_EQ(big.size(), in.geometry.bigBitmapSize());
    // The world tile sits in the middle cell of a 3 x 3 area of one-tile grids.
    const QPoint tile = QPoint(256 * (0 - in.geometry.bigFirstColumn()), 256 * (0 - in.geometry.bigFirstRow()));
    EXPECT_EQ(big.pixel(tile + QPoint(128, 128)), qRgb(255, 0, 0));
    int stoppedAt = -1;
    EXPECT_TRUE(renderPrerender(cache, in, [&](int cell) {
                    stoppedAt = cell;
                    return cell == 2;
                }).isNull());
    EXPECT_EQ(stoppedAt, 2);
}

}  // namespace
