// Tile downloads against the fake HTTP server on 127.0.0.1. Every template
// points at the fake server; nothing here reaches the internet.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "map/inet_fetcher.h"
#include "map/projection.h"
#include "map/tile_download.h"
#include "map/tile_names.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

using namespace corvane;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;

namespace CORVANE_TU {

// Encodes a 256x256 picture of one colour in memory, format being Qt's name for the encoder. Two
// colours give different bytes, which is how the tests tell an old tile from a new one.
QByteArray imageBytes(const char* format, QColor colour = Qt::green)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so comparing
// the result with real picture bytes fails in both cases.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QFile does not create folders, so the parent path is made first. True means that the file was
// opened and the whole array was accepted; a short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The download's questions answered by the test (unset: No, allowed).
struct Answers final : TileDownloadQuestions {
    std::function<bool(const QString& title, const QString& text)> yesNo;
    std::function<bool(Right right)> right;
    // An empty std::function throws when called, so it is tested first. Unset, the && stops there
    // and the answer is No.
    bool askYesNo(const QString& title, const QString& text) override { return yesNo && yesNo(title, text); }
    // The opposite default: unset, the || stops with true and the right is granted, so that tests
    // which are not about rights need no set-up.
    bool checkRight(Right r) override { return !right || right(r); }
};

// Fixture that joins a real downloader, fetcher and URL builder to the fake server and a temporary
// cache. The signals are collected in redraws, results and statusLines; the helpers start a run
// and pump the event loop on the test's own thread until it is over. Tests change s after the
// objects were built from it and expect the next fetch to follow the new values.
class TileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without a
        // server or a cache folder.
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        // Layer code, then the zoom in two digits: the tests store tiles at zoom 5 and zoom 12.
        for (const char* folder : {"o3/05", "w3/05", "y1/12", "y3/12", "tt/12"})
            ASSERT_TRUE(QDir().mkpath(root + "cache/" + folder));
        // The loopback address has dots: no server numbers may go into it.
        s.googleMirrors = false;
        s.yandexMirrors = false;
        s.useAnonymizer = false;
        // With this template the tile x=3, y=7 at zoom 5 is asked for as /tiles/4/3/7.png, see
        // mapnikPath().
        s.osmMapnikUrl = base() + "/tiles";
        s.baseMapType = 19;  // MAPNIK
        // Well below the fetcher's default of 30000 ms; the stall tests shorten it further.
        inet.setTransferTimeout(2000);
        dl.setQuestions(&answers);
        QObject::connect(&dl, &TileDownloader::redrawRequested, [this] { ++redraws; });
        QObject::connect(&dl, &TileDownloader::jobFinished,
                         [this](TileFetch result) { results << result; });
        QObject::connect(&dl, &TileDownloader::statusLine, [this](const QString& line) { statusLines << line; });
    }

    // Lets the event loop run until the download's run has ended.
    void waitIdle()
    {
        // The ASSERT at the end needs a void function and leaves just this one: after a hang the
        // calling test goes on, already marked as failed.
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        // The fetch runs on this thread's event loop, so without processEvents it would make no
        // progress. The deadline turns a run that never ends into a test failure instead of a
        // blocked suite.
        while (dl.busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(dl.busy());
    }
    // One queued tile, fetched as a run of its own: how it ended.
    TileFetch fetchTile(const blk& tile, bool honourBreak = true)
    {
        // Cleared before the start, so that a result which arrives during the call itself is still
        // counted.
        results.clear();
        dl.fetchQueuedTile(tile, honourBreak);
        waitIdle();
        // Exactly one jobFinished is expected for one tile. None, or more than one, is returned as
        // Missing, so a test that expects Stored or Copied fails then.
        return results.size() == 1 ? results[0] : TileFetch::Missing;
    }
    // One tile file of a layer: true when the internet delivered it.
    bool getFile(const QString& layerName, const QString& url, const QString& file)
    {
        results.clear();
        dl.get_file_from_inet(layerName, url, file);
        waitIdle();
        // A copy from the extra tree also gives false here, since it ends as Copied and not as
        // Stored. Tests with an extra tree therefore compare the file's bytes as well.
        return results.size() == 1 && results[0] == TileFetch::Stored;
    }
    void runQueue(const TileQueue& queue)
    {
        // The click returns while the run is still going on, so the queue passed in should live
        // until waitIdle() is through; a temporary argument does, as it lasts until runQueue()
        // returns.
        dl.btDownloadClick(queue);
        waitIdle();
    }
    void runSingleTile(double lon, double lat, int zoom)
    {
        dl.itDownloadClick(lon, lat, zoom);
        waitIdle();
    }
    // The bare fetch of one file, waited for; its reason in lastError.
    FetchResult getInetFile(const QString& url, const QString& file, BodyCheck check = BodyCheck::Any)
    {
        // GetInetFile hands over a raw pointer that the caller owns. The unique_ptr deletes the
        // fetch on return, also when the deadline has passed before it finished.
        std::unique_ptr<InetFileFetch> fetch(inet.GetInetFile(url, file, check));
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (!fetch->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Copied out now because the fetch object is gone once this function returns.
        lastError = fetch->error();
        // A fetch that is still unfinished at the deadline has no result to ask for and is
        // reported as Failed. A test that expects Failed needs a further check, such as a clock,
        // to tell the two apart.
        return fetch->isFinished() ? fetch->result() : FetchResult::Failed;
    }

    // The server's root URL without its closing slash, so that paths which begin with a slash can
    // be appended.
    QString base() const
    {
        QString u = server.url("/").toString();
        u.chop(1);
        return u;
    }

    // A MAPNIK tile at zoom 5: its queue record and the server path its URL asks for.
    blk mapnikTile(int x, int y)
    {
        // The dereference relies on the code o3 being in the source table. URL and path are made
        // from the same x, y and zoom, so the record asks for the tile that belongs at its path.
        const TileSource& o3 = *tileSourceByCode(u"o3");
        return blk{urls.tileUrl(o3, x, y, 5), tileCachePath(root, o3, x, y, 5), 0, 0};
    }
    // The zoom in the server path is one less than the program's: zoom 5 is /4/ here, as zoom 12
    // is z=11 in the Yandex addresses further down.
    static QByteArray mapnikPath(int x, int y)
    {
        return "/tiles/4/" + QByteArray::number(x) + "/" + QByteArray::number(y) + ".png";
    }

    FakeHttpServer server;
    // Deletes the whole cache when the fixture is destroyed, so nothing is carried from one test
    // to the next.
    QTemporaryDir dir;
    QString root;
    Settings s;
    InetFetcher inet{s};
    // The function passed in always returns 0, so whatever the builder takes from it is the same
    // in each run.
    TileUrlBuilder urls{s, [](int) { return 0; }};
    Answers answers;
    // Declared after s, inet, urls and dir because members are built in order of declaration and
    // this one takes them all. The path is put together here once more since root stays empty
    // until SetUp().
    TileDownloader dl{s, inet, urls, dir.path() + "/"};
    // The helpers do not reset this counter. A test that looks at a second run sets it to 0
    // itself.
    int redraws = 0;
    QList<TileFetch> results;
    QStringList statusLines;
    QString lastError;
};

// Follows one tile from its URL to its file. Equal bytes show that the body is stored as received
// and not decoded and saved again.
TEST_F(TileDownloadTest, PngIsStoredAtItsCachePathWithTheFixedUserAgent)
{
    const QByteArray png = imageBytes("PNG");
    server.serveBytes(mapnikPath(3, 7), png, "image/png");
    const blk tile = mapnikTile(3, 7);
    EXPECT_EQ(tile.path, root + "cache/o3/05/x3y7.png");

    EXPECT_EQ(fetchTile(tile), TileFetch::Stored);
    EXPECT_EQ(readFile(tile.path), png);
    EXPECT_EQ(redraws, 1);
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(server.requests().size(), 1);
    const auto req = server.requests().first();
    EXPECT_EQ(req.target, mapnikPath(3, 7));
    EXPECT_EQ(QString::fromLatin1(req.header("User-Agent")), inetUserAgent());
    EXPECT_TRUE(inetUserAgent().startsWith("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1;"));
    EXPECT_TRUE(inetUserAgent().endsWith(".NET CLR 3.5.30729)"));
    EXPECT_TRUE(req.header("Cache-Control").contains("no-cache"));
}

// Sends eight kinds of bad answer, each once with no tile in the cache and once with a good one,
// so sixteen tiles with x from 1 to 16. The result has to be Missing, the cache folder must be as
// it was before, and no redraw may be asked for.
TEST_F(TileDownloadTest, BadAnswersLeaveNoFileAndKeepAGoodTile)
{
    const QByteArray png = imageBytes("PNG");
    const QByteArray jpeg = imageBytes("JPEG");
    HttpReply truncated = HttpReply::bytes(png, "image/png");
    // The first 200 bytes arrive and then the connection is dropped, so the body is a real PNG
    // that merely stops too early.
    truncated.chunks = {png.left(200), png.mid(200)};
    truncated.dropAfterChunks = 1;
    // The stall lasts far longer than the transfer timeout: a fetch that
    // was not cut by the timeout lasts at least this long.
    const int stallMs = testCapMs(60000);
    HttpReply stalled = HttpReply::bytes(png, "image/png");
    stalled.chunks = {png.left(200), png.mid(200)};
    stalled.chunkDelayMs = stallMs;

    struct Case {
        const char* what;
        HttpReply reply;
    };
    const Case cases[] = {
        {"404 with a text", HttpReply::bytes("no such tile", "text/plain", 404)},
        {"500 with a picture", HttpReply::bytes(png, "image/png", 500)},
        {"HTML page", HttpReply::bytes("<html><body>are you human?</body></html>", "text/html")},
        {"text that is no picture", HttpReply::bytes("tile not available", "text/plain")},
        {"JPEG without its end", HttpReply::bytes(jpeg.left(jpeg.size() - 300), "image/jpeg")},
        {"PNG without its end", HttpReply::bytes(png.left(png.size() - 20), "image/png")},
        {"body cut off by the server", truncated},
        {"body stalled past the timeout", stalled},
    };
    // Short, since the stalled answer is run twice and has to wait for this timeout both times.
    inet.setTransferTimeout(300);
    // Blue, while the server's picture is green: if a bad answer were written over the cached
    // tile, the bytes would differ.
    const QByteArray good = imageBytes("PNG", Qt::blue);
    int x = 0;
    for (const Case& c : cases) {
        // The order matters to the file count below. The run without a tile comes first and must
        // find 0 files; the second run puts its own tile there and must find 1. The other way
        // round, the first run's tile would still lie in the folder.
        for (bool cachedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cachedBefore ? ", tile cached" : ", no tile"));
            // A new x for each run gives it a server path and a cache file of its own.
            ++x;
            server.serve(mapnikPath(x, 1), c.reply);
            const blk tile = mapnikTile(x, 1);
            if (cachedBefore)
                ASSERT_TRUE(writeFile(tile.path, good));
            redraws = 0;
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(fetchTile(tile), TileFetch::Missing);
            // Less than half of the stall, so the stalled fetch was cut by the timeout and did not
            // wait for the rest of the body.
            EXPECT_LT(clock.elapsed(), stallMs / 2);
            if (cachedBefore)
                EXPECT_EQ(readFile(tile.path), good);
            else
                EXPECT_FALSE(QFile::exists(tile.path));
            EXPECT_EQ(redraws, 0);
            // No stray temporary files beside the tile.
            EXPECT_EQ(QDir(QFileInfo(tile.path).path()).entryList(QDir::Files).size(),
                      cachedBefore ? 1 : 0);
        }
        // Empties the folder before the next kind of answer, as the count above covers the whole
        // folder and not just the current tile.
        for (const QString& f : QDir(root + "cache/o3/05").entryList(QDir::Files))
            QFile::remove(root + "cache/o3/05/" + f);
    }
    EXPECT_FALSE(statusLines.isEmpty());
}

// The same stall on the bare fetch, without the downloader. Since getInetFile() also returns
// Failed for a fetch that never finished, the elapsed time and the reason are checked too.
TEST_F(TileDownloadTest, StallIsCountedAsAFailedFetch)
{
    const QByteArray png = imageBytes("PNG");
    const int stallMs = testCapMs(60000);
    server.serveSlow(mapnikPath(1, 1), {png.left(100), png.mid(100)}, stallMs, "image/png");
    inet.setTransferTimeout(400);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(getInetFile(mapnikTile(1, 1).url, root + "cache/o3/05/x1y1.png", BodyCheck::Image),
              FetchResult::Failed);
    EXPECT_LT(clock.elapsed(), stallMs / 2) << "the stall ran to its end";
    EXPECT_FALSE(lastError.isEmpty());
    // A new fetcher starts with 30000 ms. The short timeouts belong to the fetcher they were set
    // on and not to the settings.
    EXPECT_EQ(InetFetcher(s).transferTimeout(), 30000);
}

// An HTML page with status 200 takes its own path: the downloader emits browserWanted with the
// tile's URL and then asks once more. The handler counts the requests, first with a retry that
// brings the tile and then with one that brings another page.
TEST_F(TileDownloadTest, PageGetsTheBrowserWindowAndOneRetry)
{
    const QByteArray png = imageBytes("PNG");
    int calls = 0;
    server.setHandler([&](const corvane::test::HttpRequest& r) -> std::optional<HttpReply> {
        // Requests for other paths are left to the server, so calls counts this tile's alone.
        if (r.path() != mapnikPath(2, 2))
            return std::nullopt;
        ++calls;
        if (calls == 1)
            return HttpReply::bytes("<HTML>captcha</HTML>", "text/html");
        return HttpReply::bytes(png, "image/png");
    });
    QStringList shown;
    QObject::connect(&dl, &TileDownloader::browserWanted, [&](const QString& url) { shown << url; });
    const blk tile = mapnikTile(2, 2);
    EXPECT_EQ(fetchTile(tile), TileFetch::Stored);
    // One signal for two requests: the window is asked for after the first answer, and the second
    // one was a picture.
    EXPECT_EQ(shown, QStringList{tile.url});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readFile(tile.path), png);

    // A page again on the retry: nothing stored, no third try.
    calls = 0;
    server.setHandler([&](const corvane::test::HttpRequest&) -> std::optional<HttpReply> {
        ++calls;
        return HttpReply::bytes("<html>still</html>", "text/html");
    });
    const blk other = mapnikTile(4, 4);
    EXPECT_EQ(fetchTile(other), TileFetch::Missing);
    // The first request and its single retry. Without that limit a server that keeps sending pages
    // would hold the run for good.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(QFile::exists(other.path));
}

// The status goes before the look of the body: a page that comes with 403, 404 or 500 is a plain
// failure, with one request, no browserWanted and a status line that names the code.
TEST_F(TileDownloadTest, ErrorStatusWithAPageIsAFailedTileWithoutTheBrowserWindow)
{
    // Most tile servers answer a tile they do not have with a page.
    struct Case {
        const char* what;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"404 page", 404, "<html><head><title>404 Not Found</title></head></html>"},
        {"403 page", 403, "<HTML>captcha</HTML>"},
        {"500 page", 500, "<!DOCTYPE html><html><body>error</body></html>"},
    };
    QStringList shown;
    QObject::connect(&dl, &TileDownloader::browserWanted, [&](const QString& url) { shown << url; });
    // Raised before use, so the cases take x 21, 22 and 23. The queue at the end asks for the same
    // three paths and gets the same answers.
    int x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++x;
        // The line checked below must come from this case and not from the one before it.
        statusLines.clear();
        server.serve(mapnikPath(x, 5), HttpReply::bytes(c.body, "text/html", c.status));
        const blk tile = mapnikTile(x, 5);
        EXPECT_EQ(fetchTile(tile), TileFetch::Missing);
        EXPECT_EQ(server.requestCount(mapnikPath(x, 5)), 1);
        EXPECT_FALSE(QFile::exists(tile.path));
        // A tile fetched alone leaves one line and no count. The ASSERT also guards the index
        // below.
        ASSERT_EQ(statusLines.size(), 1);
        EXPECT_TRUE(statusLines[0].contains(QStringLiteral("HTTP %1").arg(c.status)));
    }
    EXPECT_TRUE(shown.isEmpty());

    // In a queue download they count towards the line at its end.
    statusLines.clear();
    TileQueue queue{mapnikTile(21, 5), mapnikTile(22, 5), mapnikTile(23, 5)};
    runQueue(queue);
    EXPECT_TRUE(shown.isEmpty());
    // Three failures make two lines: the first failure in detail, then the count for the whole
    // run.
    ASSERT_EQ(statusLines.size(), 2);
    EXPECT_EQ(statusLines[1], QStringLiteral("Не загружено блоков карты: 3 из 3"));
}

// Walks through the order of the sources: the extra tree, then the internet, then nothing. The
// last step changes one setting between two fetches of the same downloader.
TEST_F(TileDownloadTest, ExtraTreeIsConsultedFirst)
{
    QTemporaryDir extra;
    s.tilesFromFolder = true;
    s.tileFolder = extra.path() + "/";
    const QByteArray shared = imageBytes("PNG", Qt::yellow);
    // The extra tree has the same layout under its root as the cache, here cache/o3/05/x5y6.png.
    ASSERT_TRUE(writeFile(extra.path() + "/cache/o3/05/x5y6.png", shared));
    // The server has this tile too, in another colour, so both the bytes and the request count
    // would show if the internet had been asked.
    server.serveBytes(mapnikPath(5, 6), imageBytes("PNG"), "image/png");

    const blk tile = mapnikTile(5, 6);
    EXPECT_EQ(fetchTile(tile), TileFetch::Copied);
    EXPECT_EQ(readFile(tile.path), shared);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(redraws, 1);

    // Not in the extra tree: the internet is asked.
    server.serveBytes(mapnikPath(6, 6), imageBytes("PNG"), "image/png");
    EXPECT_EQ(fetchTile(mapnikTile(6, 6)), TileFetch::Stored);
    EXPECT_EQ(server.requests().size(), 1);

    // Internet switched off: the tile stays missing.
    s.tilesFromInternet = false;
    EXPECT_EQ(fetchTile(mapnikTile(7, 6)), TileFetch::Missing);
    // Still the one request of the step before.
    EXPECT_EQ(server.requests().size(), 1);
}

// The whole target address, scheme included, is appended to the prefix unchanged, and the request
// goes to the prefix's host.
TEST_F(TileDownloadTest, AnonymizerPrefixesTheAddressWhenOn)
{
    s.useAnonymizer = true;
    s.anonymizerUrl = base() + "/anon/";
    const QByteArray png = imageBytes("PNG");
    server.setHandler([&](const corvane::test::HttpRequest& r) -> std::optional<HttpReply> {
        if (r.target.startsWith("/anon/"))
            return HttpReply::bytes(png, "image/png");
        return std::nullopt;
    });
    const QString file = root + "cache/o3/05/x9y9.png";
    // The target host is never contacted: only the prefix is.
    EXPECT_EQ(getInetFile("http://tiles.invalid/4/9/9.png", file, BodyCheck::Image),
              FetchResult::Stored);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/anon/http://tiles.invalid/4/9/9.png");
}

// A page and a document that breaks off are both refused, but with different results: Page for
// HTML, Failed for XML that is not well formed. Both refusals come before the good answer because
// all three use the same file, and its absence proves that neither wrote anything.
TEST_F(TileDownloadTest, XmlLayersTakeXmlAndRejectPages)
{
    const QString file = root + "cache/w3/05/x1y1.xml";
    server.serveBytes("/ok.xml", "<?xml version=\"1.0\"?><objects><o id=\"1\"/></objects>",
                      "text/xml");
    server.serveBytes("/page.xml", "<html><body>limit reached</body></html>", "text/html");
    server.serveBytes("/cut.xml", "<?xml version=\"1.0\"?><objects><o id=", "text/xml");
    EXPECT_EQ(getInetFile(base() + "/page.xml", file, BodyCheck::Xml), FetchResult::Page);
    EXPECT_EQ(getInetFile(base() + "/cut.xml", file, BodyCheck::Xml), FetchResult::Failed);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(getInetFile(base() + "/ok.xml", file, BodyCheck::Xml), FetchResult::Stored);
    EXPECT_TRUE(readFile(file).contains("<objects>"));
    // Any: the update check takes any 2xx body, and no error body.
    EXPECT_EQ(getInetFile(base() + "/ok.xml", root + "v.txt"), FetchResult::Stored);
    EXPECT_EQ(getInetFile(base() + "/missing.txt", root + "w.txt"), FetchResult::NotFound);
    EXPECT_FALSE(QFile::exists(root + "w.txt"));
}

// Calls the judging function directly with made-up replies, no server involved. The rows fix the
// order of the tests: the 404 status, then other error statuses, then, unless any body will do,
// the words "not found", and then the look of a page.
TEST(JudgeAnswer, NotFoundIsJudgedBeforeThePageTest)
{
    // A real PNG, although a tiny one, because the row that uses it must pass the picture check.
    const QByteArray png = [] {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::green);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return b;
    }();
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        BodyCheck check;
        FetchResult expected;
    };
    // The words count in any letter case but must stand on one line: "Tile NOT FOUND" gives
    // NotFound, "not" and "found" with a line break between them give Page. Under BodyCheck::Any a
    // 200 is stored even if its text says "tile not found".
    const Case cases[] = {
        {"a tile", 200, png, BodyCheck::Image, FetchResult::Stored},
        {"404 page", 404, "<html><title>404 Not Found</title></html>", BodyCheck::Image,
         FetchResult::NotFound},
        {"404 empty", 404, "", BodyCheck::Any, FetchResult::NotFound},
        {"page saying so, any case", 200, "<HTML>\n<body>Tile NOT FOUND</body></HTML>",
         BodyCheck::Image, FetchResult::NotFound},
        {"plain text saying so", 200, "not found", BodyCheck::Xml, FetchResult::NotFound},
        {"words on two lines", 200, "<html>not\nfound</html>", BodyCheck::Image, FetchResult::Page},
        {"page", 200, "<html><body>prove you are a person</body></html>", BodyCheck::Image,
         FetchResult::Page},
        {"403 page", 403, "<html>captcha</html>", BodyCheck::Image, FetchResult::Failed},
        {"stored any body", 200, "tile not found", BodyCheck::Any, FetchResult::Stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InetReply r;
        // Marks the body as fully received, so that status, body and check alone decide.
        r.transferred = true;
        r.status = c.status;
        r.body = c.body;
        // The error text goes with error statuses; a 200 keeps it empty.
        if (c.status != 200)
            r.error = QStringLiteral("HTTP %1").arg(c.status);
        EXPECT_EQ(judgeAnswer(r, c.check), c.expected);
    }
}

// Goes through the answers to the question about a tile that is already stored: No, Yes with a
// failing server, Yes with a new tile, and nobody to ask. The old file may change in the third
// step alone.
TEST_F(TileDownloadTest, SingleTileAsksBeforeReplacingAndKeepsTheOldTileOnFailure)
{
    const QByteArray oldTile = imageBytes("PNG", Qt::blue);
    const QByteArray newTile = imageBytes("PNG", Qt::red);
    const blk tile = mapnikTile(8, 8);
    ASSERT_TRUE(writeFile(tile.path, oldTile));

    QStringList asked;
    bool answer = false;
    // Captures answer by reference, so the test can switch from No to Yes without setting a new
    // callback.
    answers.yesNo = [&](const QString& title, const QString& text) {
        asked << title + "|" + text;
        return answer;
    };
    const QString name = tileSourceByCode(u"o3")->name();

    // No: nothing is fetched.
    server.serveStatus(mapnikPath(8, 8), 404, "gone");
    EXPECT_FALSE(getFile(name, tile.url, tile.path));
    // No request at all: the question is put before the server is contacted.
    EXPECT_EQ(server.requests().size(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Вы уверены?|Файл слоя \"" + name + "\" существует. Загрузить его заново?");

    // Yes, but the server fails: the old tile stays.
    answer = true;
    EXPECT_FALSE(getFile(name, tile.url, tile.path));
    EXPECT_EQ(readFile(tile.path), oldTile);

    // Yes, and a new tile arrives: it replaces the old one.
    server.serveBytes(mapnikPath(8, 8), newTile, "image/png");
    EXPECT_TRUE(getFile(name, tile.url, tile.path));
    EXPECT_EQ(readFile(tile.path), newTile);

    // Nobody to answer the question: a stored tile is kept.
    dl.setQuestions(nullptr);
    EXPECT_FALSE(getFile(name, tile.url, tile.path));
}

// Here the user agrees to replace the tile, the extra tree has no copy and the internet is off.
// Agreeing must not delete the cached file before a replacement is at hand.
TEST_F(TileDownloadTest, SingleTileWithExtraTreeButNoCopyKeepsTheCachedTile)
{
    QTemporaryDir extra;
    s.tilesFromFolder = true;
    s.tileFolder = extra.path() + "/";
    s.tilesFromInternet = false;
    const blk tile = mapnikTile(9, 9);
    const QByteArray cached = imageBytes("PNG");
    ASSERT_TRUE(writeFile(tile.path, cached));
    answers.yesNo = [](const QString&, const QString&) { return true; };
    EXPECT_FALSE(getFile("x", tile.url, tile.path));
    EXPECT_EQ(readFile(tile.path), cached);

    // With a copy in the extra tree the copy replaces it, nothing is fetched.
    const QByteArray shared = imageBytes("PNG", Qt::cyan);
    ASSERT_TRUE(writeFile(extra.path() + "/cache/o3/05/x9y9.png", shared));
    // False although the file is replaced, because getFile() is true for Stored and a copy ends as
    // Copied.
    EXPECT_FALSE(getFile("x", tile.url, tile.path));
    EXPECT_EQ(readFile(tile.path), shared);
    EXPECT_EQ(server.requests().size(), 0);
}

// Watches a run of three tiles from outside, with a redraw handler that adds entries to the
// caller's queue while the run goes on.
TEST_F(TileDownloadTest, QueueDownloadRunsThroughAndEmptiesTheQueue)
{
    TileQueue queue;
    for (int x = 10; x < 13; ++x) {
        server.serveBytes(mapnikPath(x, 1), imageBytes("PNG"), "image/png");
        queue.append(mapnikTile(x, 1));
    }
    QList<int> progress;
    int maximum = -1;
    bool ended = false;
    QObject::connect(&dl, &TileDownloader::progressStarted, [&](int max) { maximum = max; });
    QObject::connect(&dl, &TileDownloader::progressMoved, [&](int pos) { progress << pos; });
    QObject::connect(&dl, &TileDownloader::progressEnded, [&] { ended = true; });
    bool downloadingSeen = false;
    QObject::connect(&dl, &TileDownloader::redrawRequested, [&] {
        downloadingSeen = downloadingSeen || dl.downloading();
        // The entry has no usable address. If the run took it up, maximum, progress and the
        // request count below would no longer be 3.
        if (dl.downloading())
            queue.append(blk{"late", "late", 0, 0});  // redraws may add entries meanwhile
    });

    // Called directly and not through runQueue(), so that the state between the click and the end
    // of the run can be checked.
    dl.btDownloadClick(queue);
    EXPECT_TRUE(dl.downloading()) << "the run goes on after the click has returned";
    waitIdle();
    // The entries added meanwhile are not fetched; the closing redraw
    // builds the view's queue afresh.
    EXPECT_EQ(queue.size(), 6);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(downloadingSeen);
    EXPECT_FALSE(dl.downloading());
    EXPECT_EQ(redraws, 4);  // one per tile, one at the end
    EXPECT_EQ(server.requests().size(), 3);
    for (int x = 10; x < 13; ++x)
        EXPECT_TRUE(QFile::exists(root + QString("cache/o3/05/x%1y1.png").arg(x)));

    // An empty queue runs through at once and redraws.
    redraws = 0;
    // One redraw, the closing one, as there are no tiles to cause others.
    runQueue(TileQueue());
    EXPECT_EQ(redraws, 1);
}

// Keeps the status line readable when a server is down: the first failure is given with its
// address, the others go into one count at the end.
TEST_F(TileDownloadTest, QueueDownloadWithoutAnswersLogsTheFirstFailureAndTheCount)
{
    // No tile is served: a view's worth of failures is two status lines.
    TileQueue queue;
    for (int x = 10; x < 14; ++x)
        queue.append(mapnikTile(x, 1));
    runQueue(queue);
    ASSERT_EQ(statusLines.size(), 2) << statusLines.join('\n').toStdString();
    EXPECT_TRUE(statusLines[0].startsWith(QStringLiteral("Блок карты не загружен: ")));
    EXPECT_TRUE(statusLines[0].contains(QString::fromLatin1(mapnikPath(10, 1))));
    EXPECT_EQ(statusLines[1], QStringLiteral("Не загружено блоков карты: 4 из 4"));
    // One request for each tile: a path that is not served is not tried again.
    EXPECT_EQ(server.requests().size(), 4);

    // One failure among stored tiles is its own line and no count; the next
    // download counts afresh.
    statusLines.clear();
    server.serveBytes(mapnikPath(10, 1), imageBytes("PNG"), "image/png");
    server.serveBytes(mapnikPath(11, 1), imageBytes("PNG"), "image/png");
    // Tiles 10 and 11 are stored and 12 fails. A count left over from the run before would add a
    // second line.
    queue = {mapnikTile(10, 1), mapnikTile(11, 1), mapnikTile(12, 1)};
    runQueue(queue);
    ASSERT_EQ(statusLines.size(), 1) << statusLines.join('\n').toStdString();
    EXPECT_TRUE(statusLines[0].contains(QString::fromLatin1(mapnikPath(12, 1))));
}

// All three ways to start a download are tried from inside a running one, and each must be turned
// away. Two requests for two tiles show that none of them got through.
TEST_F(TileDownloadTest, StartDuringARunDoesNotFetchTheQueueAgain)
{
    TileQueue queue;
    for (int x = 10; x < 12; ++x) {
        server.serveBytes(mapnikPath(x, 2), imageBytes("PNG"), "image/png");
        queue.append(mapnikTile(x, 2));
    }
    // The window goes on during the run: a button pressed then would start
    // the same download again, and so would the single-tile item.
    int starts = 0;
    QObject::connect(&dl, &TileDownloader::progressMoved, [&] {
        // True on the first of the two progress signals, when one tile is still to come. The
        // increment happens on both, hence starts is 2 at the end.
        if (starts++ == 0) {
            dl.btDownloadClick(queue);
            dl.itDownloadClick(37.6173, 55.7558, 5);
            dl.get_file_from_inet("x", mapnikTile(10, 2).url, mapnikTile(10, 2).path);
        }
    });
    runQueue(queue);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(dl.downloading());
}

// The flag belongs to the test and the downloader holds its address. The first tile gets a page,
// browserWanted sets the flag, and the run ends without the retry and without tiles 2 and 3.
TEST_F(TileDownloadTest, BreakInTheBrowserWindowSkipsTheRetryAndTheRest)
{
    bool breakFlag = true;  // left set by an earlier operation: cleared at the start
    dl.setBreakFlag(&breakFlag);
    server.setHandler([](const corvane::test::HttpRequest&) -> std::optional<HttpReply> {
        return HttpReply::bytes("<html>captcha</html>", "text/html");
    });
    QObject::connect(&dl, &TileDownloader::browserWanted, [&] { breakFlag = true; });  // "Прервать"
    TileQueue queue{mapnikTile(1, 3), mapnikTile(2, 3), mapnikTile(3, 3)};
    runQueue(queue);
    // One and not zero: had the flag left set not been cleared at the start, the run would have
    // stopped before its first request.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(dl.downloading());
    EXPECT_TRUE(breakFlag);
    // No tile was stored, so this is the redraw that closes the run; a break does not leave it
    // out.
    EXPECT_EQ(redraws, 1);
}

// Both download commands ask for the right once and stop there. Not even the closing redraw
// follows, which an empty queue does get.
TEST_F(TileDownloadTest, MissingRightRefusesBeforeAnything)
{
    QList<Right> rightsAsked;
    answers.right = [&](Right right) {
        rightsAsked << right;
        return false;
    };
    TileQueue queue{mapnikTile(1, 1)};
    runQueue(queue);
    runSingleTile(37.6173, 55.7558, 5);
    EXPECT_EQ(rightsAsked, (QList<Right>{RightManualDownload, RightManualDownload}));
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(redraws, 0);
}

// The base and the two overlays are fetched by one command, each with the row of its own
// projection, so the Google overlay uses 640 though the base map uses 642.
TEST_F(TileDownloadTest, SingleTileVisitsEveryLayerOnItsOwnGrid)
{
    // Moscow at zoom 12: spherical row 640, ellipsoidal row 642 (the
    // ellipsoidal grid lies further south); column 1238 on both.
    const double lon = 37.6173, lat = 55.7558;
    const int z = 12;
    s.baseMapType = 6;  // Yandex satellite: an ellipsoidal base
    s.yandexSatUrl = base() + "/y1?x=";
    s.yandexMapLayer = true;
    s.yandexMapUrl = base() + "/y3?x=";
    s.googleHybridLayer = true;  // a spherical overlay left on
    s.googleHybridUrl = base() + "/tt?x=";
    const QByteArray png = imageBytes("PNG");
    const QByteArray jpeg = imageBytes("JPEG");
    server.setHandler([&](const corvane::test::HttpRequest& r) -> std::optional<HttpReply> {
        // The y1 layer is stored as .jpg and the other two as .png, so the replies match the files
        // checked below.
        return HttpReply::bytes(r.path() == "/y1" ? jpeg : png);
    });
    urls.setMirrorIndex(0);

    runSingleTile(lon, lat, z);
    QList<QByteArray> targets;
    for (const auto& r : server.requests())
        targets << r.target;
    // Also the order of the visits: base, Yandex overlay, Google overlay. Zoom 12 becomes z=11 in
    // the Yandex links and zoom=6 in the Google one, which counts downwards, 18-12.
    EXPECT_EQ(targets, (QList<QByteArray>{"/y1?x=1238&y=642&z=11", "/y3?x=1238&y=642&z=11",
                                          "/tt?x=1238&y=640&zoom=6&s=Ga"}));
    EXPECT_TRUE(QFile::exists(root + "cache/y1/12/x1238y642.jpg"));
    EXPECT_TRUE(QFile::exists(root + "cache/y3/12/x1238y642.png"));
    EXPECT_TRUE(QFile::exists(root + "cache/tt/12/" + GetBlockName(1238, 640, 12) + ".png"));
    // The index moves on even though SetUp() has switched both kinds of mirror off.
    EXPECT_EQ(urls.mirrorIndex(), 2);  // once before the Yandex group, once before Google
    // Three files are stored but the map is redrawn once, after the last.
    EXPECT_EQ(redraws, 1);
}

}  // namespace
