// The automatic download run judges every answer like the manual fetch:
// only a complete 2xx picture (or XML document for data tiles) reaches the
// cache, and a bad answer never replaces a tile that is already stored.
// Against the fake HTTP server on 127.0.0.1; nothing reaches the internet.
#include "tests/map/mapview_fixture.h"

#include <QElapsedTimer>

#include "map/auto_download.h"
#include "tests/support/fake_http_server.h"

using namespace corvane;
using corvane::test::encodeImage;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;
using corvane::test::readBytes;
using corvane::test::solidTile;
using corvane::test::waitFor;
using corvane::test::writeBytes;

namespace CORVANE_TU {

class AutoDownloadAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        settings.useAnonymizer = false;
        settings.tilesFromInternet = true;
        settings.tilesFromFolder = false;
        inet.setTransferTimeout(300);
        QObject::connect(&loader, &AutoTileLoader::tileStored,
                         [this](const QString& path) { stored << path; });
    }

    QString url(const QByteArray& path) const { return server.url(path).toString(); }

    bool run(const TileQueue& jobs)
    {
        if (!loader.start(jobs))
            return false;
        return waitFor([this] { return !loader.downloading(); });
    }

    FakeHttpServer server;
    QTemporaryDir dir;
    QString root;
    Settings settings;
    InetFetcher inet{settings};
    AutoTileLoader loader{settings, inet, dir.path() + "/"};
    QStringList stored;
};

TEST_F(AutoDownloadAnswers, OnlyCompletePicturesReachTheCacheAndGoodTilesStay)
{
    const QByteArray png = encodeImage(solidTile(Qt::green), "PNG");
    const QByteArray good = encodeImage(solidTile(Qt::blue), "PNG");
    HttpReply cutOff = HttpReply::bytes(png, "image/png");
    cutOff.chunks = {png.left(200), png.mid(200)};
    cutOff.dropAfterChunks = 1;
    HttpReply stalled = HttpReply::bytes(png, "image/png");
    stalled.chunks = {png.left(200), png.mid(200)};
    stalled.chunkDelayMs = 8000;

    struct Case {
        const char* what;
        HttpReply reply;
    };
    const Case bad[] = {
        {"404 with a text", HttpReply::bytes("no such tile", "text/plain", 404)},
        {"503 with a picture", HttpReply::bytes(png, "image/png", 503)},
        {"text that is no picture", HttpReply::bytes("tile not available", "text/plain")},
        {"PNG without its end", HttpReply::bytes(png.left(png.size() - 20), "image/png")},
        {"body cut off by the server", cutOff},
        {"body stalled past the timeout", stalled},
    };

    // One run over every bad answer twice (tile missing, tile cached) and
    // one good answer at the end.
    TileQueue jobs;
    QStringList cachedPaths;
    int n = 0;
    for (const Case& c : bad) {
        for (bool cachedBefore : {false, true}) {
            const QByteArray path = "/t/" + QByteArray::number(++n) + ".png";
            server.serve(path, c.reply);
            const QString file = root + "cache/o3/05/x" + QString::number(n) + "y1.png";
            if (cachedBefore) {
                ASSERT_TRUE(writeBytes(file, good));
                cachedPaths << file;
            }
            jobs.append(blk{url(path), file, 0, 0});
        }
    }
    server.serve("/t/good.png", HttpReply::bytes(png, "image/png"));
    const QString goodFile = root + "cache/o3/05/good.png";
    jobs.append(blk{url("/t/good.png"), goodFile, 0, 0});

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run(jobs));
    EXPECT_LT(clock.elapsed(), 8000);  // the stalls end at the timeout

    for (int i = 0; i < jobs.size() - 1; ++i) {
        const blk& job = jobs[i];
        SCOPED_TRACE(std::string(bad[i / 2].what) + (i % 2 ? ", tile cached" : ", no tile"));
        if (cachedPaths.contains(job.path))
            EXPECT_EQ(readBytes(job.path), good);
        else
            EXPECT_FALSE(QFileInfo::exists(job.path));
    }
    EXPECT_EQ(readBytes(goodFile), png);
    EXPECT_EQ(stored, QStringList({goodFile}));
    // Nothing but the tiles: no temporary files left beside them.
    EXPECT_EQ(QDir(root + "cache/o3/05").entryList(QDir::Files).size(), cachedPaths.size() + 1);
}

TEST_F(AutoDownloadAnswers, DataTilesTakeXmlAndAPageIsAFailedTile)
{
    server.serve("/w3.xml", HttpReply::bytes("<?xml version=\"1.0\"?><objects><o id=\"1\"/></objects>",
                                             "text/xml"));
    server.serve("/broken.xml", HttpReply::bytes("<objects><o id=\"1\">", "text/xml"));
    server.serve("/page.png", HttpReply::bytes("<html><body>prove you are a person</body></html>",
                                               "text/html"));
    server.serve("/notfound.png", HttpReply::bytes("<html><body>404 Not Found</body></html>",
                                                   "text/html", 404));
    QStringList lines;
    QObject::connect(&loader, &AutoTileLoader::statusLine, [&](const QString& line) { lines << line; });

    const QString xmlFile = root + "cache/w3/05/x1y1.xml";
    const QString brokenFile = root + "cache/w3/05/x2y1.xml";
    const QString pageFile = root + "cache/o3/05/x3y1.png";
    const QString notFoundFile = root + "cache/o3/05/x4y1.png";
    ASSERT_TRUE(run({blk{url("/w3.xml"), xmlFile, 0, 0}, blk{url("/broken.xml"), brokenFile, 0, 0},
                     blk{url("/page.png"), pageFile, 0, 0},
                     blk{url("/notfound.png"), notFoundFile, 0, 0}}));

    EXPECT_TRUE(QFileInfo::exists(xmlFile));
    EXPECT_FALSE(QFileInfo::exists(brokenFile));
    EXPECT_FALSE(QFileInfo::exists(pageFile));
    EXPECT_FALSE(QFileInfo::exists(notFoundFile));
    // Asked for once each: the run does not stop to show a page.
    EXPECT_EQ(server.requestCount("/page.png"), 1);
    EXPECT_EQ(server.requestCount("/notfound.png"), 1);
    EXPECT_EQ(stored, QStringList({xmlFile}));
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Не загружено блоков карты: 3 из 4"));
}

}  // namespace
