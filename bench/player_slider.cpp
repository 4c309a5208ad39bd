// The track player's slider over a selection of 1,000,000 records: a move
// of the track bar finds its record through the player's index. Prints the
// time of moving the slider across the whole track (1,000 moves from the
// oldest position to the newest, the index built once for the selection)
// as a ratio to one linear scan of the records for a single position, both
// measured in this run.
#include "monitor/track_player.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

namespace {

using namespace corvane;

// A player host that draws nothing: the map is not part of the measure.
class QuietHost : public PlayerHost {
public:
    QImage picture{16, 16, QImage::Format_RGB32};
    QImage* mapPicture() override { return &picture; }
    qint64 originX() override { return 0; }
    qint64 originY() override { return 0; }
    bool worldPixel(double lon, double lat, qint64& x, qint64& y) override
    {
        x = qint64(lon * 1000);
        y = qint64(lat * 1000);
        return true;
    }
    void animate_screen(double, double) override {}
    void setCurrentPoint(double, double) override {}
    void refresh_screen() override {}
    void repaintMap() override {}
    void dropHint() override {}
    void selectListRow(int) override {}
    void refresh_speedometer() override {}
    void refresh_fuel_level() override {}
    void drawTrack(QPainter&, qint64, qint64) override {}
    QImage carPicture() override { return QImage(); }
    void save_params() override {}
};

// The record of a position by counting from the newest record.
int scanRecord(const TrackPoints& pts, bool extended, qint64 target)
{
    const auto& recs = pts.records();
    const int n = int(recs.size());
    qint64 count = 0;
    int i = 0;
    while (count != target && i < n) {
        if (recs[size_t(i)].isPositionLike(extended))
            ++count;
        ++i;
    }
    return i - 1;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kRecords = 1000000;
    constexpr int kMoves = 1000;
    Settings settings;
    Session session;
    Selection selection;
    auto& recs = selection.trackPoints.records();
    recs.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        TrackPoint p;
        p.t = 45000.0 + double(kRecords - i) / 86400.0;
        p.lon = 37.0 + i * 1e-6;
        p.lat = 55.0;
        p.speed = 20;
        // Every tenth record a device message, every hundredth a stop.
        p.message = i % 10 == 3 ? 121 : (i % 100 == 7 ? 253 : 255);
        recs.push_back(p);
    }
    selection.changed();
    int positions = 0;
    for (const TrackPoint& p : recs)
        if (p.isPositionLike(settings.extendedPositions))
            ++positions;

    // The baseline: one scan of the records for the oldest position.
    double scan = 1e9;
    volatile int sink = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        sink = scanRecord(selection.trackPoints, settings.extendedPositions, positions);
        scan = std::min(scan, seconds(std::chrono::steady_clock::now() - t0));
    }

    double moves = 1e9;
    for (int round = 0; round < 5; ++round) {
        QuietHost host;
        TrackPlayer player(selection, settings, session);
        player.host = &host;
        const auto t0 = std::chrono::steady_clock::now();
        player.playerRange(positions);  // a new selection: the index is built on the first move
        for (int k = 0; k < kMoves; ++k)
            player.setPosition(1 + int(qint64(positions - 1) * k / (kMoves - 1)));
        moves = std::min(moves, seconds(std::chrono::steady_clock::now() - t0));
        if (player.currentRecord() != scanRecord(selection.trackPoints, settings.extendedPositions, 1)) {
            std::fprintf(stderr, "the index disagrees with the scan\n");
            return 1;
        }
    }
    (void)sink;
    std::printf("records: %d, positions: %d\n", kRecords, positions);
    std::printf("one linear scan: %.3f ms\n", scan * 1e3);
    std::printf("%d slider moves across the track (index built once): %.3f ms\n", kMoves, moves * 1e3);
    std::printf("ratio moves / one scan: %.2f (per move: %.4f)\n", moves / scan, moves / scan / kMoves);
    return 0;
}
