#pragma once
// What the lamp tick shows over the map, painted in the paint event from
// the tick's last LampFrame: the link-failure lamp in the top-left corner,
// the processing box, the markers of security-program events and of the
// checked positions, the car sprite, the bookmark flags and the glow of the
// selected primitive. A transparent child of the map view that follows its
// size and lets the mouse through.
#include "monitor/lamp_tick.h"

#include <QPointF>
#include <QWidget>

#include <memory>

namespace corvane {

// Where a longitude/latitude falls in the map view's pixels (its world
// pixel minus the view's origin, plus the drag offset).
class ViewProjection {
public:
    virtual ~ViewProjection() = default;
    virtual QPointF screenPoint(const GeoPoint& g) const = 0;
};

class LampOverlay : public QWidget {
    Q_OBJECT
public:
    LampOverlay(const LampTick& tick, std::unique_ptr<ViewProjection> projection, QWidget* mapView);

    // Paints the frame onto any painter of the view's size (the paint event,
    // tests).
    void paintFrame(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const LampTick& tick_;
    std::unique_ptr<ViewProjection> projection_;
};

}  // namespace corvane
