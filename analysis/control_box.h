#pragma once
// The capture box of a control-point pass: half a width and half a height in
// degrees around the pass's first candidate, each the smallest whole number
// of millionths of a degree (at least one) whose distance from that point
// along its parallel or meridian reaches the capture radius. A radius that
// no step along the parallel (or meridian) reaches gives the whole world
// in that direction (360 or 180 degrees), so every point lies in the box.
namespace corvane {

struct CaptureBox {
    double halfLon = 0;         // degrees
    double halfLat = 0;         // degrees
    double cornerDistance = 0;  // metres from the reference point to (lon + halfLon, lat + halfLat)
};

CaptureBox captureBox(double lon0, double lat0, double radiusMetres);

}  // namespace corvane
