// What a hostile tile server costs the window and the automatic download
// run, against the fake HTTP server on 127.0.0.1:
// - the longest stop of the main thread while the run meets a 50 MiB answer
//   for a tile (said by Content-Length, and without one), beside the same
//   figure for a run of ordinary tiles measured in the same run;
// - how long a tile that trickles one byte every 100 ms holds up the run
//   (from the run's start to the end of that job; the tiles after it wait
//   that long);
// - the longest stop of the main thread while a trickling tile and a 50 MiB
//   one arrive at the same time (two runs, as the view's and another's);
// - the longest stop of the main thread while the web-camera viewer gets
//   and shows a snapshot near its 8 MiB cap: a photo-like JPEG, and a PNG of
//   few bytes that decodes to 5600 x 5600 pixels (within the 128 MB a
//   decode may take).
// A timed program: it prints its figures as goal lines.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "bench/support/goal_line.h"
#include "geo/windows/tfmwebcam.h"
#include "map/auto_download.h"
#include "map/inet_fetcher.h"
#include "shell/settings.h"
#include "tests/support/fake_http_server.h"

namespace {

using namespace corvane;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;

// The longest gap between the ticks of a 1 ms timer while `busy` holds.
class BlockMeter {
public:
    BlockMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = qMax(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        return qMax(longest_, clock_.elapsed() - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

QByteArray tilePng()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture in `format` of `size` pixels: noise (as a photo compresses) or
// one colour (few bytes, a large decode).
QByteArray picture(QSize size, bool noise, const char* format, int quality = -1)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    if (noise) {
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (seed >> 8);
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Runs the jobs; false when the run had not ended after `capMs`.
bool runJobs(AutoTileLoader& loader, const TileQueue& jobs, int capMs)
{
    if (!loader.start(jobs))
        return false;
    QElapsedTimer t;
    t.start();
    while (loader.downloading() && t.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !loader.downloading();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    Settings settings;
    settings.useAnonymizer = false;
    settings.tilesFromInternet = true;
    settings.tilesFromFolder = false;
    InetFetcher inet(settings);
    AutoTileLoader loader(settings, inet, root);
    FakeHttpServer server;
    const QByteArray png = tilePng();
    const auto url = [&](const QByteArray& path) { return server.url(path).toString(); };
    int n = 0;
    const auto file = [&] { return root + QStringLiteral("cache/o3/05/x%1y1.png").arg(++n); };

    // Ordinary tiles: the baseline.
    TileQueue normal;
    for (int i = 0; i < 20; ++i) {
        const QByteArray path = "/n" + QByteArray::number(i) + ".png";
        server.serve(path, HttpReply::bytes(png, "image/png"));
        normal.append(blk{url(path), file(), 0, 0});
    }
    BlockMeter meter;
    meter.start();
    runJobs(loader, normal, 60000);
    const qint64 baseline = meter.stop();
    std::printf("longest main-thread block, 20 ordinary %lld-byte tiles: %lld ms\n", qlonglong(png.size()),
                qlonglong(baseline));

    bool met = true;
    for (const bool lengthSaid : {true, false}) {
        HttpReply huge = HttpReply::bytes(png, "image/png");
        huge.generatedBytes = 50LL * 1024 * 1024;
        huge.noContentLength = !lengthSaid;
        const QByteArray path = lengthSaid ? "/huge.png" : "/huge-unsaid.png";
        server.serve(path, huge);
        meter.start();
        QElapsedTimer t;
        t.start();
        const bool ended = runJobs(loader, {blk{url(path), file(), 0, 0}}, 120000);
        const qint64 block = meter.stop();
        std::printf("50 MiB answer (%s): run %s after %lld ms, longest main-thread block %lld ms\n",
                    lengthSaid ? "Content-Length said" : "no Content-Length", ended ? "ended" : "not ended",
                    qlonglong(t.elapsed()), qlonglong(block));
        met &= print_goal(lengthSaid ? "longest main-thread block, 50 MiB tile answer with its length"
                                     : "longest main-thread block, 50 MiB tile answer without its length",
                          double(block), GoalKind::Below, 200, "ms");
    }

    // A trickling tile first, one ordinary tile after it.
    QList<QByteArray> bytes;
    for (int i = 0; i < 6000; ++i)
        bytes << QByteArray(1, char(i));
    server.serveSlow("/trickle.png", bytes, 100, "image/png");
    QElapsedTimer held;
    qint64 heldMs = -1;
    QObject::connect(&loader, &AutoTileLoader::progressMoved, [&](int done) {
        if (done == 1 && heldMs < 0)
            heldMs = held.elapsed();
    });
    held.start();
    const bool ended =
        runJobs(loader, {blk{url("/trickle.png"), file(), 0, 0}, blk{url("/n0.png"), file(), 0, 0}}, 60000);
    if (heldMs < 0)
        heldMs = held.elapsed();
    std::printf("trickling tile: held the run %lld ms (%s)\n", qlonglong(heldMs),
                ended ? "the run ended" : "the run had not ended after 60 s");
    met &= print_goal("time a trickling tile holds the automatic run", double(heldMs), GoalKind::AtMost,
                      AutoTileLoader::kJobDeadlineMs + 1000, "ms");

    // A trickling tile and a 50 MiB one at the same time, in two runs.
    {
        AutoTileLoader other(settings, inet, root);
        server.serveSlow("/trickle2.png", bytes, 100, "image/png");
        meter.start();
        QElapsedTimer t;
        t.start();
        const bool started = loader.start({blk{url("/trickle2.png"), file(), 0, 0}})
                             && other.start({blk{url("/huge-unsaid.png"), file(), 0, 0}});
        while (started && (loader.downloading() || other.downloading()) && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 block = meter.stop();
        std::printf("trickling and 50 MiB tiles at once: both runs %s after %lld ms, longest main-thread block "
                    "%lld ms\n",
                    started && !loader.downloading() && !other.downloading() ? "ended" : "not ended",
                    qlonglong(t.elapsed()), qlonglong(block));
        met &= print_goal("longest main-thread block, a trickling and a 50 MiB tile at once", double(block),
                          GoalKind::Below, 200, "ms");
    }

    // Web-camera snapshots near the picture cap.
    struct Snapshot {
        const char* name;
        QByteArray bytes;
        const char* type;
    };
    const Snapshot snapshots[] = {
        {"photo-like JPEG 2400 x 1800", picture({2400, 1800}, true, "JPG", 95), "image/jpeg"},
        {"one-colour PNG 5600 x 5600", picture({5600, 5600}, false, "PNG"), "image/png"},
    };
    for (const Snapshot& shot : snapshots) {
        const QByteArray path = "/snap" + QByteArray::number(&shot - snapshots) + ".jpg";
        server.serveBytes(path, shot.bytes, shot.type);
        TfmWebCam viewer;
        viewer.probe = [](const QString&) { return true; };
        viewer.link = url(path);
        bool refreshed = false;
        QObject::connect(&viewer, &TfmWebCam::refreshed, [&] { refreshed = true; });
        meter.start();
        QElapsedTimer t;
        t.start();
        viewer.show();
        while (!refreshed && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The picture's first paint, stretched to the window.
        viewer.repaint();
        QCoreApplication::processEvents();
        const qint64 block = meter.stop();
        std::printf("web camera, %s (%lld bytes): %s after %lld ms, picture %dx%d, longest main-thread block "
                    "%lld ms\n",
                    shot.name, qlonglong(shot.bytes.size()), refreshed ? "shown" : "not shown",
                    qlonglong(t.elapsed()), viewer.picture().width(), viewer.picture().height(), qlonglong(block));
        const QByteArray figure = QByteArray("longest main-thread block, web-camera snapshot, ") + shot.name;
        met &= print_goal(figure.constData(), double(block), GoalKind::Below, 200, "ms");
        viewer.close();
    }
    return met ? 0 : 1;
}
