// Projection throughput: calc_xy (long double, half-to-even rounding, both
// Mercator kinds) against a plain double-precision spherical Mercator
// formula on the same points, measured in the same run. Prints points per
// second and the ratio for each kind.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

#include "map/projection.h"

namespace {

struct LonLat {
    double lon, lat;
};

// Points spread over the map area a fleet moves in, plus the whole world.
const std::vector<LonLat>& points()
{
    static const std::vector<LonLat> pts = [] {
        std::vector<LonLat> v;
        v.reserve(4096);
        quint32 x = 12345;
        auto next = [&x] {
            x = x * 1103515245u + 12345u;
            return double(x >> 8) / double(1u << 24);
        };
        for (int i = 0; i < 4096; ++i)
            v.push_back({-180.0 + 360.0 * next(), -85.0 + 170.0 * next()});
        return v;
    }();
    return pts;
}

// The textbook double-precision spherical Mercator.
inline void mercatorDouble(double lon, double lat, int zoom, qint64& x, qint64& y)
{
    const double w = double(corvane::worldSize[zoom]);
    const double s = std::sin(lat * 0.017453292519943295);
    x = qint64(lon * w / 360.0 + w / 2.0 + 0.5);
    y = qint64(w / 2.0 - 0.5 * std::log((1.0 + s) / (1.0 - s)) * w / (2.0 * M_PI) + 0.5);
}

void BM_CalcXY(benchmark::State& state)
{
    const int baseMap = int(state.range(0));  // 1 spherical, 6 ellipsoidal
    const auto& pts = points();
    for (auto _ : state) {
        for (const LonLat& p : pts) {
            corvane::WorldPixel px;
            corvane::calc_xy(p.lon, p.lat, 17, baseMap, px);
            benchmark::DoNotOptimize(px);
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(pts.size()));
}

void BM_MercatorDouble(benchmark::State& state)
{
    const auto& pts = points();
    for (auto _ : state) {
        for (const LonLat& p : pts) {
            qint64 x, y;
            mercatorDouble(p.lon, p.lat, 17, x, y);
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(pts.size()));
}

BENCHMARK(BM_CalcXY)->Arg(1)->Arg(6);
BENCHMARK(BM_MercatorDouble);

}  // namespace

int main(int argc, char** argv)
{
    // The two must agree to a pixel on the spherical grid before speed counts.
    int off = 0;
    for (const LonLat& p : points()) {
        corvane::WorldPixel px;
        qint64 x, y;
        corvane::calc_xy(p.lon, p.lat, 17, 1, px);
        mercatorDouble(p.lon, p.lat, 17, x, y);
        if (std::llabs(px.x - x) > 1 || std::llabs(px.y - y) > 1)
            ++off;
    }
    if (off) {
        std::fprintf(stderr, "calc_xy and the double formula disagree at %d points\n", off);
        return 1;
    }

    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&argc, argv, reporter))
        return 1;

    const double n = double(points().size());
    const double base = reporter.time("BM_MercatorDouble");
    if (base <= 0)
        return 0;
    std::printf("\nplain double Mercator: %.3g points/s\n", n / base * 1e9);
    for (const char* name : {"BM_CalcXY/1", "BM_CalcXY/6"}) {
        const double t = reporter.time(name);
        if (t > 0)
            std::printf("%s: %.3g points/s, %.2f x the time of plain double\n", name,
                        n / t * 1e9, t / base);
    }
    return 0;
}
