// Stops and parkings of 1,000,000 positions holding 10,000 standstills,
// merged (dupStops on) as the selection does it: refresh_stops_and_parkings
// against one plain pass over the same points (each point's time, speed,
// code and place read and summed), measured in the same run. Also
// prints what comparing every standing point with every record of its
// class (the merge as first written) costs on the same records.
//
// Usage: bench_stops_merge [points] [standstills]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QElapsedTimer>

#include "analysis/stops.h"
#include "shell/daycount.h"
#include "tests/support/stops_merge_oracle.h"

namespace {

using namespace corvane;

using test::mergeAgainstEveryRecord;

template <typename F>
double bestMs(int runs, F f)
{
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int standstills = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int every = std::max(4, count / std::max(1, standstills));

    // Newest first, one message every 10 s while moving; each standstill is
    // a run of three positions at speed 0, every other one with messages
    // 10 s apart (stops) or 2 minutes apart (parkings).
    TrackPoints pts;
    pts.reserve(count);
    const double newest = EncodeDate(2024, 3, 1);
    double lat = 55.7, lon = 37.6;
    double t = newest;
    for (int i = 0; i < count; ++i) {
        TrackPoint p;
        p.id_obj = 7;
        const bool standing = i % every < 3;
        t -= (standing && (i / every) % 2 ? 120.0 : 10.0) / 86400.0;
        p.t = t;
        p.speed = standing ? 0 : 60;
        if (!standing) {
            lat += 0.0001;
            lon += ((i / 1000) % 2 ? 1 : -1) * 0.0001;
        }
        p.lat = lat;
        p.lon = lon;
        p.message = 255;
        p.satellite = 8;
        pts.setContr(p, QStringLiteral("NOP"));
        pts.push_back(p);
    }

    StopsContext ctx;
    ctx.minStopSeconds = 60;  // in 1e-5 day: 51.84 s
    ctx.nowLocal = newest + 0.01;
    ctx.dupStops = true;
    const double periodStart = t - 0.01;

    std::size_t records = 0, parkings = 0;
    const double merged = bestMs(3, [&] {
        arrayof_stops r;
        refresh_stops_and_parkings(pts, r, periodStart, newest, ctx);
        records = r.parkings.size() + r.stops.size();
        parkings = r.parkings.size();
    });

    volatile double sink = 0;
    const double pass = bestMs(3, [&] {
        double sum = 0;
        for (const TrackPoint& p : pts.records())
            sum += p.t + double(p.speed) + p.message + p.lat + p.lon;
        sink = sum;
    });

    // The same records merged the first way.
    StopsContext apart = ctx;
    apart.dupStops = false;
    arrayof_stops found;
    refresh_stops_and_parkings(pts, found, periodStart, newest, apart);
    std::size_t oldRecords = 0;
    const double quadratic = bestMs(1, [&] {
        std::vector<crd_st> parkings, stops;
        for (const crd_st& r : found.parkings)
            mergeAgainstEveryRecord(parkings, r);
        for (const crd_st& r : found.stops)
            mergeAgainstEveryRecord(stops, r);
        oldRecords = parkings.size() + stops.size();
    });

    std::printf("%d points, %zu standstill records (%zu parkings; %zu by the first merge)\n", count, records,
                parkings, oldRecords);
    std::printf("one pass over the points: %.1f ms\n", pass);
    std::printf("refresh_stops_and_parkings with merging: %.1f ms\n", merged);
    std::printf("the merge alone, each standstill against every record: %.1f ms\n", quadratic);
    std::printf("ratio stops / one pass: %.2f\n", merged / pass);
    return 0;
}
