/*
 * Simulates a drive over a street grid as a position (crossing, direction, fraction of a block)
 * advanced once per record, and adds noise only when the point is written. Each random choice
 * draws from one seeded generator, so an added or removed draw changes the rest of the track.
 */
#include "bench/support/city_track.h"

#include <random>
#include <tuple>
#include <utility>

#include "shell/daycount.h"

namespace corvane {

void makeCityTrack(TrackPoints& pts, int points)
{
    constexpr double kLat0 = CityTrack::kLat0, kLon0 = CityTrack::kLon0;
    constexpr double kStreetLat = CityTrack::kStreetLat, kStreetLon = CityTrack::kStreetLon;
    constexpr int kRows = CityTrack::kRows, kCols = CityTrack::kCols;
    pts = TrackPoints();
    std::mt19937 rng(2024);
    std::normal_distribution<double> noise(0.0, 0.00004);
    std::uniform_real_distribution<double> uni(0, 1);
    pts.reserve(size_t(points));
    int row = kRows / 2, col = kCols / 2, dr = 0, dc = 1;
    double frac = 0;  // along the current block
    double t = EncodeDate(2024, 3, 1) + 120;
    int standing = 0;
    for (int i = 0; i < points; ++i) {
        TrackPoint p;
        p.id_obj = 7;
        p.t = t;
        t -= 10.0 / 86400.0;  // newest first
        p.message = 255;
        p.satellite = 9;
        p.online = 1;
        if (standing > 0) {
            --standing;
            p.speed = 0;
        } else {
            p.speed = 10 + qint64(uni(rng) * 30);
            // Knots to metres in 10 s, as a share of a block: 30 knots is about 154 m, or 0.48.
            frac += double(p.speed) * 1.852 / 3.6 * 10 / 320.0;  // blocks of about 320 m
            while (frac >= 1) {
                frac -= 1;
                row += dr;
                col += dc;
                // Half the draws go straight on. Heading (0, 1), 0 turns to (1, 0) and 1 to (-1,
                // 0).
                const int turn = int(uni(rng) * 4);
                if (turn == 0)
                    std::tie(dr, dc) = std::pair(dc, -dr);
                else if (turn == 1)
                    std::tie(dr, dc) = std::pair(-dc, dr);
                // At the edge the reversed direction always leads back inside.
                if (row + dr < 0 || row + dr > kRows || col + dc < 0 || col + dc > kCols) {
                    dr = -dr;
                    dc = -dc;
                }
            }
            // Starts after 250 moving records on average and lasts 20 to 219 records.
            if (uni(rng) < 0.004)
                standing = 20 + int(uni(rng) * 200);
        }
        p.lat = kLat0 + (row + dr * frac) * kStreetLat + noise(rng);
        p.lon = kLon0 + (col + dc * frac) * kStreetLon + noise(rng);
        pts.push_back(p);
    }
}

}  // namespace corvane
