#pragma once
// The map view widget: shows the picture the map renderer keeps. While the
// map is dragged it shows the off-screen picture moved by the drag; during
// an animated zoom it shows a part of it stretched over the view. Neither
// draws tiles; the full redraw follows when the move ends.
//
// The frame puts it into the map area (TForm1::setMapView); its object name
// is "Image", the name of the map picture.
#include <QPoint>
#include <QWidget>

#include <functional>

namespace corvane {

class MapMouse;
class MapRenderer;

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(MapRenderer& renderer, QWidget* parent = nullptr);

    MapRenderer& renderer() const { return renderer_; }

    // Shows or hides the map picture (long operations hide it); see
    // MapRenderer::visible_screen.
    void visible_screen(bool visible);

    // Dragging: the picture's content moved by `delta` pixels.
    void setPan(QPoint delta);
    // A frame of the animated zoom: scale s > 1 shows s times the extent.
    void setZoomFrame(double s);
    // Back to the picture as drawn.
    void clearTransient();
    QPoint pan() const { return pan_; }
    double zoomFrame() const { return zoomFrame_; }

    // "Сделать скриншот": the save dialog, then the picture as JPEG.
    void TeButton5Click();
    // The save dialog of the screenshot, opened in `folder`; returns the
    // chosen file or an empty text when cancelled. Unset: the file dialog.
    std::function<QString(const QString& folder)> askScreenshotFile;

    // The mouse logic that receives the picture's press, move and release
    // (null: none). Moves arrive also with no button held.
    void setMouse(MapMouse* mouse);

signals:
    // ImageClick: after the release of a left click (released where pressed).
    void clicked();
    // The popup menu is to open: after the release steps of a right button.
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MapRenderer& renderer_;
    MapMouse* mouse_ = nullptr;
    QPoint pan_;
    double zoomFrame_ = 0;  // 0: no zoom frame
};

}  // namespace corvane
