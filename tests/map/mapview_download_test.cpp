// The automatic download run against the fake HTTP server on 127.0.0.1:
// the view's missing tiles are requested nearest the centre first, without
// blocking the main thread, stored in the cache and shown as they arrive.
// Nothing here reaches the internet.
#include "tests/map/mapview_fixture.h"

#include <QSet>

#include <algorithm>

#include "tests/support/fake_http_server.h"

using namespace corvane;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;
using corvane::test::HttpRequest;
using corvane::test::MapViewFixture;
using corvane::test::encodeImage;
using corvane::test::solidTile;
using corvane::test::spin;
using corvane::test::waitFor;

namespace CORVANE_TU {

// The colour the server paints tile (x, y).
QColor tileColour(int x, int y) { return QColor(30 + 50 * x, 30 + 50 * y, 200); }

class MapViewDownload : public MapViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        QString base = server.url("/").toString();
        base.chop(1);
        settings.osmMapnikUrl = base + "/tiles";
        settings.autoLoadTiles = true;
        inet.setTransferTimeout(5000);
        // MAPNIK addresses: /tiles/<z-1>/<x>/<y>.png
        server.setHandler([this](const HttpRequest& r) -> std::optional<HttpReply> {
            const QList<QByteArray> parts = r.path().split('/');
            if (parts.size() != 5 || parts[1] != "tiles" || !parts[4].endsWith(".png"))
                return std::nullopt;
            const QByteArray path = r.path();
            if (pages.contains(path))
                return HttpReply::bytes("<html><body>prove you are a person</body></html>", "text/html");
            if (missing.contains(path))
                return HttpReply::bytes("not here", "text/plain", 404);
            if (errorPages.contains(path))
                return HttpReply::bytes("<html><head><title>404 Not Found</title></head></html>",
                                        "text/html", 404);
            const int x = parts[3].toInt();
            const int y = parts[4].left(parts[4].size() - 4).toInt();
            return HttpReply::bytes(encodeImage(solidTile(tileColour(x, y)), "PNG"), "image/png");
        });
    }

    QList<QByteArray> requestedPaths() const
    {
        QList<QByteArray> paths;
        for (const HttpRequest& r : server.requests())
            paths << r.path();
        return paths;
    }

    bool waitRunEnd()
    {
        return waitFor([this] { return !renderer->downloading(); });
    }

    FakeHttpServer server;
    QSet<QByteArray> pages;
    QSet<QByteArray> missing;
    QSet<QByteArray> errorPages;  // 404 with an HTML body
};

TEST_F(MapViewDownload, ViewTilesAreFetchedNearestFirstAndShownAsTheyArrive)
{
    renderer->refresh_screen();
    // The redraw returned at once: the run goes on in the background.
    EXPECT_TRUE(renderer->downloading());
    EXPECT_EQ(renderer->loader().jobCount(), 16);
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(waitRunEnd());

    // Expected order: cells by distance from the centre cell (2, 2), ties
    // in row order.
    QList<QPoint> cells;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            cells << QPoint(i, j);
    std::stable_sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) {
        auto d = [](QPoint p) { return (p.x() - 2) * (p.x() - 2) + (p.y() - 2) * (p.y() - 2); };
        return d(a) < d(b);
    });
    QList<QByteArray> expected;
    for (QPoint c : cells)
        expected << QStringLiteral("/tiles/2/%1/%2.png").arg(c.x()).arg(c.y()).toLatin1();
    EXPECT_EQ(requestedPaths(), expected);

    // The files are in the cache and the view shows them.
    ASSERT_TRUE(waitFor([this] { return pixelOfTile(0, 1, 200, 200) == tileColour(0, 1).rgb(); }));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            EXPECT_TRUE(QFileInfo::exists(tilePath("o3", x, y, 3)));
            const QPoint s = screenPixel(x, y, 200, 200);
            if (QRect(0, 0, 800, 600).contains(s)) {
                EXPECT_EQ(renderer->image().pixel(s), tileColour(x, y).rgb());
            }
        }
    // The redraw after the run found everything: nothing queued, no new run.
    spin(150);
    EXPECT_TRUE(renderer->tileQueue().isEmpty());
    EXPECT_EQ(server.requests().size(), 16);
}

TEST_F(MapViewDownload, ArrivalsCoalesceIntoFewRedraws)
{
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    spin(150);
    // One redraw to start, at most one per arrival, and fewer when tiles
    // come faster than the coalescing interval.
    EXPECT_GE(renderer->redrawCount(), 2);
    EXPECT_LE(renderer->redrawCount(), 1 + 16 + 1);
}

TEST_F(MapViewDownload, AutomaticLoadingOffQueuesButFetchesNothing)
{
    settings.autoLoadTiles = false;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->tileQueue().size(), 16);
    EXPECT_FALSE(renderer->downloading());
    spin(200);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MapViewDownload, ATileTheServerNeverGivesIsNotAskedForInALoop)
{
    missing.insert("/tiles/2/1/1.png");
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    spin(300);
    EXPECT_FALSE(renderer->downloading());
    EXPECT_EQ(server.requestCount("/tiles/2/1/1.png"), 1);
    EXPECT_EQ(server.requests().size(), 16);
    EXPECT_FALSE(QFileInfo::exists(tilePath("o3", 1, 1, 3)));
    // It stays queued for the manual download; a redraw of a moved view tries again.
    ASSERT_EQ(renderer->tileQueue().size(), 1);
    EXPECT_EQ(renderer->tileQueue()[0].path, tilePath("o3", 1, 1, 3));
    renderer->curLon = 1;  // a few pixels east
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    EXPECT_EQ(server.requestCount("/tiles/2/1/1.png"), 2);
}

TEST_F(MapViewDownload, AFailedTileIsALineOfTheViewsStatusLog)
{
    // The view's own status line, as the program connects it: the run
    // reports through it without being connected separately.
    QStringList lines;
    QObject::connect(renderer.get(), &MapRenderer::statusLine, [&](const QString& line) { lines << line; });
    missing.insert("/tiles/2/1/1.png");
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Блок карты не загружен: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("/tiles/2/1/1.png")));
}

TEST_F(MapViewDownload, ManyFailedTilesOfARunAreOneLineAndACount)
{
    // Without internet every tile of the view fails: the log gets the first
    // failure and the count, not a line per tile (and again per redraw).
    QStringList lines;
    QObject::connect(renderer.get(), &MapRenderer::statusLine, [&](const QString& line) { lines << line; });
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            missing.insert(QStringLiteral("/tiles/2/%1/%2.png").arg(x).arg(y).toLatin1());
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The first job is the centre cell (2, 2).
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Блок карты не загружен: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("/tiles/2/2/2.png")));
    EXPECT_EQ(lines[1], QStringLiteral("Не загружено блоков карты: 16 из 16"));

    // The next run counts afresh.
    lines.clear();
    missing.clear();
    missing.insert("/tiles/2/0/0.png");
    missing.insert("/tiles/2/3/3.png");
    renderer->curLon = 1;
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Не загружено блоков карты: 2 из 16"));
}

TEST_F(MapViewDownload, PagesAndErrorPagesAreFailedTilesOfTheRun)
{
    // A "Not Found" page for a tile the server does not have, and a page
    // where a tile was expected: both are failed tiles, each asked for once
    // and counted in the run's lines; the run does not stop for the user.
    QStringList lines;
    QObject::connect(renderer.get(), &MapRenderer::statusLine, [&](const QString& line) { lines << line; });
    pages.insert("/tiles/2/2/2.png");
    errorPages.insert("/tiles/2/1/2.png");
    errorPages.insert("/tiles/2/3/3.png");
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    for (const char* path : {"/tiles/2/2/2.png", "/tiles/2/1/2.png", "/tiles/2/3/3.png"})
        EXPECT_EQ(server.requestCount(path), 1) << path;
    EXPECT_FALSE(QFileInfo::exists(tilePath("o3", 2, 2, 3)));
    EXPECT_FALSE(QFileInfo::exists(tilePath("o3", 1, 2, 3)));
    EXPECT_TRUE(QFileInfo::exists(tilePath("o3", 2, 1, 3)));
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Не загружено блоков карты: 3 из 16"));
}

TEST_F(MapViewDownload, ExtraTreeTilesAreCopiedNotDownloaded)
{
    QTemporaryDir extra;
    settings.tilesFromFolder = true;
    settings.tileFolder = extra.path() + "/";
    ASSERT_TRUE(corvane::test::writeBytes(extra.path() + "/cache/o3/03/x2y2.png",
                                          encodeImage(solidTile(Qt::yellow), "PNG")));
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    EXPECT_EQ(server.requestCount("/tiles/2/2/2.png"), 0);
    EXPECT_EQ(server.requests().size(), 15);
    ASSERT_TRUE(waitFor([this] { return pixelOfTile(2, 2, 9, 9) == qRgb(255, 255, 0); }));
}

TEST_F(MapViewDownload, InternetOffOnlyRunsThroughTheJobs)
{
    settings.tilesFromInternet = false;
    QList<int> steps;
    int ends = 0;
    QObject::connect(&renderer->loader(), &AutoTileLoader::progressMoved, [&](int p) { steps << p; });
    QObject::connect(&renderer->loader(), &AutoTileLoader::progressEnded, [&] { ++ends; });
    renderer->refresh_screen();
    ASSERT_TRUE(waitRunEnd());
    spin(150);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(steps.size(), 16);
    EXPECT_EQ(steps.last(), 16);
    EXPECT_EQ(ends, 1);
}

TEST_F(MapViewDownload, RedrawsDuringARunKeepItsQueue)
{
    // Slow answers keep the run going while the view is redrawn.
    server.setHandler([](const HttpRequest&) -> std::optional<HttpReply> {
        HttpReply r = HttpReply::bytes(encodeImage(solidTile(Qt::green), "PNG"), "image/png");
        const QByteArray body = r.body();
        r.chunks = {body.left(10), body.mid(10)};
        r.chunkDelayMs = 30;
        return r;
    });
    renderer->refresh_screen();
    ASSERT_TRUE(renderer->downloading());
    const int jobs = renderer->loader().jobCount();
    renderer->refresh_screen();
    renderer->refresh_screen();
    EXPECT_EQ(renderer->loader().jobCount(), jobs);
    EXPECT_EQ(renderer->tileQueue().size(), 16);  // kept, not rebuilt
    ASSERT_TRUE(waitRunEnd());
    EXPECT_EQ(server.requests().size(), 16);
}

}  // namespace
