/*
 * Passes each layer's painter and canvas origin on to its TrackLayer, which does the drawing, so
 * the layers hold no drawing state themselves.
 */
#include "monitor/track_map_layers.h"

#include "monitor/track_drawing.h"

namespace corvane {

void TrackLegsLayer::draw(const LayerCanvas& c)
{
    track_.refresh_groute(c.painter, c.originX, c.originY, c.prerender);
}

void ParkingMarksLayer::draw(const LayerCanvas& c) { track_.refresh_p(c.painter, c.originX, c.originY); }

void CarMarkerLayer::draw(const LayerCanvas& c)
{
    track_.refresh_car(c.painter, c.originX, c.originY, !c.prerender);
}

}  // namespace corvane
