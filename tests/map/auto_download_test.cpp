// The automatic download run judges every answer like the manual fetch:
// only a complete 2xx picture (or XML document for data tiles) reaches the
// cache, and a bad answer never replaces a tile that is already stored.
// Against the fake HTTP server on 127.0.0.1; nothing reaches the internet.
#include "tests/map/mapview_fixture.h"

#include <QElapsedTimer>

#include "map/auto_download.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

using namespace corvane;
using corvane::test::encodeImage;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;
using corvane::test::HttpRequest;
using corvane::test::SentBody;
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
    // Far longer than the transfer timeout: a run in which a stall was not
    // cut lasts at least this long.
    const int stallMs = testCapMs(60000);
    HttpReply stalled = HttpReply::bytes(png, "image/png");
    stalled.chunks = {png.left(200), png.mid(200)};
    stalled.chunkDelayMs = stallMs;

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
    EXPECT_LT(clock.elapsed(), stallMs / 2) << "a stall ran to its end, not to the timeout";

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


// A server that keeps a tile coming one byte at a time, answers far too much
// or never answers holds the run up only for a bounded time: the run's other
// tiles still arrive, and the transfer given up is closed.
class AutoDownloadSlowServers : public AutoDownloadAnswers {
protected:
    void SetUp() override
    {
        AutoDownloadAnswers::SetUp();
        QObject::connect(&loader, &AutoTileLoader::statusLine, [this](const QString& line) { lines << line; });
    }

    // Waits for the run's end; the cap only turns a hung run into a failure.
    bool runToEnd(const TileQueue& jobs)
    {
        if (!loader.start(jobs))
            return false;
        return waitFor([this] { return !loader.downloading(); }, testCapMs(90000));
    }

    // The one answer sent for `target`.
    SentBody body(FakeHttpServer& from, const QByteArray& target) const
    {
        for (const SentBody& b : from.sentBodies())
            if (b.target == target)
                return b;
        return {};
    }

    QString tile(int n) const { return root + "cache/o3/05/x" + QString::number(n) + "y1.png"; }

    QStringList lines;
};

TEST_F(AutoDownloadSlowServers, ATricklingTileIsGivenUpAndTheTilesAfterItAreStored)
{
    // One byte every 100 ms: the tile would take ten minutes, and it never
    // stops making progress (the transfer limit without progress is the
    // program's own here, not the short one of the other tests). It is the
    // nearest tile, so the run meets it first.
    inet.setTransferTimeout(InetFetcher::kDefaultTransferTimeoutMs);
    QList<QByteArray> bytes;
    for (int i = 0; i < 6000; ++i)
        bytes << QByteArray(1, char(i));
    server.serveSlow("/trickle.png", bytes, 100, "image/png");
    const QByteArray png = encodeImage(solidTile(Qt::green), "PNG");
    TileQueue jobs{blk{url("/trickle.png"), tile(0), 0, 0}};
    QStringList normal;
    for (int n = 1; n <= 3; ++n) {
        const QByteArray path = "/t/" + QByteArray::number(n) + ".png";
        server.serve(path, HttpReply::bytes(png, "image/png"));
        jobs.append(blk{url(path), tile(n), 0, 0});
        normal << tile(n);
    }

    ASSERT_TRUE(runToEnd(jobs));

    EXPECT_EQ(stored, normal);
    EXPECT_FALSE(QFileInfo::exists(tile(0)));
    // The tile given up is said once, with its address; its transfer was
    // closed, not left running.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Блок карты не загружен: ") + url("/trickle.png")))
        << lines[0].toStdString();
    ASSERT_TRUE(waitFor([&] { return body(server, "/trickle.png").ended; }, testCapMs(30000)));
    EXPECT_TRUE(body(server, "/trickle.png").cutByClient);
}

TEST_F(AutoDownloadSlowServers, AnAnswerLargerThanATileIsRefusedBeforeItIsReadWhole)
{
    constexpr qint64 kHuge = 50LL * 1024 * 1024;
    const QByteArray png = encodeImage(solidTile(Qt::green), "PNG");
    struct Case {
        const char* what;
        bool lengthSaid;
    };
    const Case cases[] = {
        {"Content-Length says 50 MiB", true},
        {"no Content-Length, 50 MiB until the connection closes", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stored.clear();
        lines.clear();
        const QByteArray hugePath = "/huge" + QByteArray::number(n) + ".png";
        HttpReply huge = HttpReply::bytes(png.left(64), "image/png");
        huge.generatedBytes = kHuge;
        huge.noContentLength = !c.lengthSaid;
        server.serve(hugePath, huge);
        server.serve("/after.png", HttpReply::bytes(png, "image/png"));
        const QString hugeTile = tile(++n);
        const QString afterTile = tile(++n);

        ASSERT_TRUE(runToEnd({blk{url(hugePath), hugeTile, 0, 0}, blk{url("/after.png"), afterTile, 0, 0}}));

        EXPECT_FALSE(QFileInfo::exists(hugeTile));
        EXPECT_EQ(stored, QStringList({afterTile}));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].contains(QStringLiteral("ответ сервера больше 4 МБ"))) << lines[0].toStdString();
        // The client closed the connection long before the server could send
        // it all (what the sockets of both ends hold in between aside).
        ASSERT_TRUE(waitFor([&] { return body(server, hugePath).ended; }, testCapMs(30000)));
        const SentBody sent = body(server, hugePath);
        EXPECT_TRUE(sent.cutByClient);
        EXPECT_LT(sent.sent, kHuge / 2);
    }
}

TEST_F(AutoDownloadSlowServers, AHostThatNeverAnswersEndsItsPartOfTheRunWithALine)
{
    // A second host accepts every connection and never answers; the first
    // answers at once.
    FakeHttpServer dead;
    ASSERT_TRUE(dead.isListening());
    dead.setHandler([](const HttpRequest&) {
        HttpReply r;
        r.neverAnswer = true;
        return std::optional<HttpReply>(r);
    });
    const QByteArray png = encodeImage(solidTile(Qt::green), "PNG");
    server.serve("/good.png", HttpReply::bytes(png, "image/png"));
    // Nearest first: the dead host's tiles among the good ones.
    TileQueue jobs;
    QStringList good;
    const char* order = "dgdddgdd";
    for (int i = 0; order[i]; ++i) {
        const QByteArray path = "/t" + QByteArray::number(i) + ".png";
        if (order[i] == 'g') {
            jobs.append(blk{url("/good.png") + "?" + QString::number(i), tile(i), 0, 0});
            good << tile(i);
        } else {
            jobs.append(blk{dead.url(path).toString(), tile(i), 0, 0});
        }
    }

    ASSERT_TRUE(runToEnd(jobs));

    EXPECT_EQ(stored, good);
    // Three in a row failed; the rest of that host's tiles were not asked for.
    EXPECT_EQ(dead.requests().size(), 3);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(dead.port());
    int hostLines = 0;
    for (const QString& line : lines)
        if (line.contains(host) && line.contains(QStringLiteral("прекращена")))
            ++hostLines;
    EXPECT_EQ(hostLines, 1) << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
