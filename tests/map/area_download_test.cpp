// The area download against the fake HTTP server: levels first to last, two
// passes, the tiles row by row, cached tiles drawn and not fetched, the
// not-found and page answers, the server rotation and the stop question.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include "map/area_download.h"
#include "map/inet_fetcher.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

using namespace corvane;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;
using corvane::test::HttpRequest;

namespace CORVANE_TU {

// Runs whole downloads against a local HTTP server and compares the exact order of requests, the
// files in a temporary cache and the signals sent on the way. The handler set in SetUp logs each
// path and picks the answer: a not-found text, another HTML page or a green tile. The signal
// handlers turn levels, passes and drawn cells into short strings for comparison. A run goes on
// after start() returns, so runToEnd() handles events until finished arrives. The stop flag is
// shared between the fixture and the run.
QByteArray png(QColor colour)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // PNG loses nothing, which the exact comparison of a drawn pixel with red depends on.
    img.save(&buf, "PNG");
    return bytes;
}

// The centre of tile (x, y) at level z on the spherical grid.
LonLat tileCentre(int x, int y, int z)
{
    LonLat p;
    // The middle of the tile, 128 pixels from its edges, so rounding cannot move the point to a
    // neighbour: tile 40 gives 40 * 256 + 128 = 10368. In plain int the product would overflow
    // from tile 8388608 on.
    calc_LonLat(qint64(x) * 256 + 128, qint64(y) * 256 + 128, z, 1, p.lon, p.lat);
    return p;
}

// The counters are not reset between runs, so a test with two runs sees their sum.
struct Asker : AreaDownloadAsk {
    bool answerStop = false;
    int stopAsked = 0;
    QStringList browsed;
    bool askStop() override
    {
        ++stopAsked;
        return answerStop;
    }
    void showBrowser(const QString& url) override { browsed << url; }
};

class AreaDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        root = dir.path() + "/";
        s.googleMirrors = false;
        s.useAnonymizer = false;
        s.reliefUrl = base() + "/rl/";
        s.osmMapnikUrl = base() + "/o3";
        inet.setTransferTimeout(3000);
        run.ask = &asker;
        // The run gets the address of the flag. The test raises it and the run lowers it when the
        // answer to the stop question is no.
        run.setBreakFlag(&breakFlag);
        server.setHandler([this](const HttpRequest& r) -> std::optional<HttpReply> {
            const QByteArray path = r.path();
            log << path;
            // Taken while the request is being served, so it is the server number in use for this
            // very path.
            mirrors << urls.mirrorIndex();
            // Called before the reply is made, so whatever it changes happens while the tile is
            // still being fetched.
            if (onRequest)
                onRequest(path);
            if (notFound.contains(path))
                return HttpReply::bytes("<html><body>Tile NoT fOuNd</body></html>", "text/html");
            if (pages.contains(path))
                return HttpReply::bytes("<html><body>prove you are a person</body></html>",
                                        "text/html");
            return HttpReply::bytes(png(Qt::green), "image/png");
        });
        QObject::connect(&run, &AreaDownload::levelStarted, [this](int level, int last, int c, int r, int) {
            levels << QStringLiteral("%1/%2 %3x%4").arg(level).arg(last).arg(c).arg(r);
        });
        QObject::connect(&run, &AreaDownload::passStarted, [this](int pass) { pass_ = pass; });
        QObject::connect(&run, &AreaDownload::cellDrawn, [this](int c, int r) {
            cells << QStringLiteral("%1:%2,%3").arg(pass_).arg(c).arg(r);
            // Read during the first pass, before the second can draw over the cell.
            if (pass_ == 1 && c == 0 && r == 0)
                firstCellPass1 = run.preview().pixelColor(16, 16);
        });
        QObject::connect(&run, &AreaDownload::finished, [this](bool stopped) {
            ended = true;
            // The parameter hides the member of the same name, hence the explicit this.
            this->stopped = stopped;
        });
    }

    QString base() const
    {
        QString u = server.url("/").toString();
        // Drops the final slash, so that paths beginning with one can be appended.
        u.chop(1);
        return u;
    }
    static QByteArray rlPath(int x, int y, int z)
    {
        // The address counts levels from one lower: tile (40, 20) at level 7 is
        // /rl/6/row20/6_40-20.jpg.
        const QByteArray l = QByteArray::number(z - 1);
        return "/rl/" + l + "/row" + QByteArray::number(y) + "/" + l + "_" + QByteArray::number(x)
               + "-" + QByteArray::number(y) + ".jpg";
    }
    static QByteArray o3Path(int x, int y, int z)
    {
        // Also one level lower: tile (40, 20) at level 7 is /o3/6/40/20.png.
        return "/o3/" + QByteArray::number(z - 1) + "/" + QByteArray::number(x) + "/"
               + QByteArray::number(y) + ".png";
    }
    QString cached(const char* code, int x, int y, int z) const
    {
        // The code has to be a known one, since the result of the lookup is dereferenced
        // unchecked.
        return tileCachePath(root, *tileSourceByCode(QLatin1String(code)), x, y, z);
    }

    // Levels 5 to 7 over tiles (40..41, 20..21) of level 7: one tile at 5 and 6.
    AreaDownloadParams params(QStringList codes = {"rl", "o3"})
    {
        AreaDownloadParams p;
        p.corner1 = tileCentre(41, 21, 7);  // any order of the corners
        p.corner2 = tileCentre(40, 20, 7);
        // Each level up halves the tile numbers: 40 and 41 at level 7 become 20 at level 6 and 10
        // at level 5, and rows 20 and 21 become 10 and then 5.
        p.firstLevel = 5;
        p.lastLevel = 7;
        p.tag = 7;
        p.codes = codes;
        return p;
    }

    // False means either that start() refused the parameters or that the run did not finish in
    // time.
    bool runToEnd(const AreaDownloadParams& p)
    {
        // Reset here because some tests run twice, and the old value would end the wait at once.
        ended = false;
        if (!run.start(p))
            return false;
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (!ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ended;
    }

    FakeHttpServer server;
    QTemporaryDir dir;
    QString root;
    Settings s;
    InetFetcher inet{s};
    // The function always returns 0, which makes the server numbers the same at every run and lets
    // a test list them.
    TileUrlBuilder urls{s, [](int) { return 0; }};
    // Uses the settings, fetcher, address builder and directory declared above it, so it has to
    // stay below them.
    AreaDownload run{s, inet, urls, dir.path() + "/"};
    Asker asker;
    bool breakFlag = false;
    QList<QByteArray> log;
    QList<int> mirrors;
    QSet<QByteArray> notFound;
    QSet<QByteArray> pages;
    std::function<void(const QByteArray&)> onRequest;
    QStringList levels;
    QStringList cells;
    int pass_ = 0;
    QColor firstCellPass1;
    bool ended = false;
    bool stopped = false;
};

TEST_F(AreaDownloadTest, EveryLevelFetchesEachNeededTileOfEachLayerOnceRowByRow)
{
    ASSERT_TRUE(runToEnd(params()));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(levels, QStringList({"5/7 1x1", "6/7 1x1", "7/7 2x2"}));
    const QList<QByteArray> expected = {
        rlPath(10, 5, 5), o3Path(10, 5, 5),  // an area inside one tile still gets it
        rlPath(20, 10, 6), o3Path(20, 10, 6),
        rlPath(40, 20, 7), o3Path(40, 20, 7), rlPath(41, 20, 7), o3Path(41, 20, 7),
        rlPath(40, 21, 7), o3Path(40, 21, 7), rlPath(41, 21, 7), o3Path(41, 21, 7),
    };
    // Within a tile the layers follow the order of the codes, and within a row the columns go
    // first: 2 + 2 + 8 = 12 requests.
    EXPECT_EQ(log, expected);
    for (int x = 40; x <= 41; ++x)
        for (int y = 20; y <= 21; ++y) {
            EXPECT_TRUE(QFileInfo::exists(cached("rl", x, y, 7)));
            EXPECT_TRUE(QFileInfo::exists(cached("o3", x, y, 7)));
        }
    // Both passes visit every tile; the second after the first.
    EXPECT_EQ(cells.mid(cells.size() - 8),
              QStringList({"1:0,0", "1:1,0", "1:0,1", "1:1,1", "2:0,0", "2:1,0", "2:0,1", "2:1,1"}));
    // The server number starts at 0 on each level and advances after each success.
    EXPECT_EQ(mirrors, QList<int>({0, 1, 0, 1, 0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(AreaDownloadTest, CachedTilesAreDrawnInTheFirstPassAndNotFetchedUnlessOverwriting)
{
    for (const char* code : {"rl", "o3"}) {
        const QString path = cached(code, 40, 20, 7);
        // Opening a file for writing does not create the directories above it.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(Qt::red));
    }
    AreaDownloadParams p = params({"o3", "rl"});
    p.firstLevel = 7;
    ASSERT_TRUE(runToEnd(p));
    // The server sends green tiles only, so red proves that the cell was drawn from the cache.
    EXPECT_EQ(firstCellPass1, QColor(Qt::red));
    EXPECT_FALSE(log.contains(o3Path(40, 20, 7)));
    EXPECT_FALSE(log.contains(rlPath(40, 20, 7)));
    // Four tiles in two layers make 8, less the 2 already cached.
    EXPECT_EQ(log.size(), 6);

    log.clear();
    p.overwrite = true;
    ASSERT_TRUE(runToEnd(p));
    // After the first run all eight tiles are cached, and overwriting still fetches each of them.
    EXPECT_EQ(log.size(), 8);
    EXPECT_EQ(log.count(o3Path(40, 20, 7)), 1);
}

TEST_F(AreaDownloadTest, NotFoundLeavesNoFileAndAPageOpensTheBrowserOnceAndIsAskedTwice)
{
    notFound << o3Path(40, 20, 7);
    pages << o3Path(41, 21, 7);
    AreaDownloadParams p = params({"o3"});
    p.firstLevel = 7;
    ASSERT_TRUE(runToEnd(p));
    EXPECT_EQ(log.count(o3Path(40, 20, 7)), 1) << "no second try for a missing tile";
    EXPECT_FALSE(QFileInfo::exists(cached("o3", 40, 20, 7)));
    EXPECT_EQ(log.count(o3Path(41, 21, 7)), 2);
    EXPECT_FALSE(QFileInfo::exists(cached("o3", 41, 21, 7)));
    // Two requests got the page, but the browser was opened for one of them.
    EXPECT_EQ(asker.browsed, QStringList({base() + QString::fromLatin1(o3Path(41, 21, 7))}));
    EXPECT_TRUE(QFileInfo::exists(cached("o3", 41, 20, 7)));
}

TEST_F(AreaDownloadTest, StopThenNoGoesOnWithTheNextTileAndStopThenYesEnds)
{
    AreaDownloadParams p = params({"o3"});
    p.firstLevel = 7;
    // The stop button pressed while tile (65, 40) is being fetched.
    onRequest = [this](const QByteArray& path) {
        // The flag goes up while the second tile is being served. That tile is still completed,
        // and the question comes before the third.
        if (path == o3Path(41, 20, 7))
            breakFlag = true;
    };
    asker.answerStop = false;
    ASSERT_TRUE(runToEnd(p));
    EXPECT_EQ(asker.stopAsked, 1);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(breakFlag) << "No clears the flag";
    EXPECT_EQ(log, QList<QByteArray>({o3Path(40, 20, 7), o3Path(41, 20, 7), o3Path(40, 21, 7),
                                      o3Path(41, 21, 7)}));

    // The first run cached all four tiles. Left in place, they would be drawn without a request
    // and the second run would never reach the handler that raises the flag.
    for (const QString& f : QDir(root + "cache/o3/07").entryList(QDir::Files))
        QFile::remove(root + "cache/o3/07/" + f);
    log.clear();
    asker.answerStop = true;
    ASSERT_TRUE(runToEnd(p));
    // One question from each of the two runs.
    EXPECT_EQ(asker.stopAsked, 2);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(log, QList<QByteArray>({o3Path(40, 20, 7), o3Path(41, 20, 7)}));
    EXPECT_FALSE(run.running());
}

TEST_F(AreaDownloadTest, UnsetCornersOrAnUnknownKindStartNothing)
{
    AreaDownloadParams p = params();
    // A default LonLat counts as a corner that was never set.
    p.corner2 = LonLat{};
    EXPECT_FALSE(run.start(p));
    p = params();
    p.tag = 9;
    EXPECT_FALSE(run.start(p));
    EXPECT_FALSE(run.running());
    // A refusal must come before anything reaches the network.
    EXPECT_TRUE(log.isEmpty());
}

}  // namespace
