/*
 * Paints the picture held by the renderer and hands mouse input to a MapMouse once one is set. Two
 * transient states, a pan offset and a zoom scale, exclude each other: setting one clears the
 * other, and the next repaint picks its drawing path from them. In the other direction the
 * renderer asks through signals for a repaint or for the widget to hide or show. A resize gives
 * the renderer the new size first and then requests the refresh. The screenshot takes the
 * renderer's picture, so neither transient state shows in it.
 */
#include "map/windows/map_view.h"

#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "map/map_renderer.h"
#include "map/mouse_interaction.h"
#include "map/screenshot.h"
#include "platform/appdir.h"

namespace corvane {

MapView::MapView(MapRenderer& renderer, QWidget* parent) : QWidget(parent), renderer_(renderer)
{
    setObjectName(QStringLiteral("Image"));
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // dirty area itself, which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    connect(&renderer_, &MapRenderer::pictureChanged, this, qOverload<>(&QWidget::update));
    connect(&renderer_, &MapRenderer::visibilityRequested, this, [this](bool visible) {
        // isHidden() tells whether this widget itself is hidden, unlike isVisible(), which is also
        // false under a hidden parent. A request for true acts only on a hidden widget, one for
        // false only on a widget that is not.
        if (isHidden() == visible)
            setVisible(visible);
    });
}

void MapView::setMouse(MapMouse* mouse)
{
    mouse_ = mouse;
    setMouseTracking(mouse != nullptr);
    // The popup menu opens after the release steps, not on the press.
    setContextMenuPolicy(mouse ? Qt::PreventContextMenu : Qt::DefaultContextMenu);
}

namespace {

MouseButton buttonOf(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return MouseButton::Right;
    if (b == Qt::MiddleButton)
        return MouseButton::Middle;
    return MouseButton::Left;
}

}  // namespace

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (!mouse_) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    mouse_->ImageMouseDown(buttonOf(event->button()), p.x(), p.y());
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouse_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    HeldButtons held;
    held.left = event->buttons().testFlag(Qt::LeftButton);
    held.right = event->buttons().testFlag(Qt::RightButton);
    held.middle = event->buttons().testFlag(Qt::MiddleButton);
    mouse_->ImageMouseMove(held, p.x(), p.y());
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mouse_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const MouseButton button = buttonOf(event->button());
    // Compared before ImageMouseUp, so the test uses the press position as it stood when the
    // release arrived. A press at (40, 30) released at (41, 30) gives no clicked().
    const bool atPress = p.x() == mouse_->pressX && p.y() == mouse_->pressY;
    const QPoint global = event->globalPosition().toPoint();
    mouse_->ImageMouseUp(button, p.x(), p.y());
    if (button == MouseButton::Left && atPress)
        emit clicked();
    if (button == MouseButton::Right)
        emit contextMenuRequested(global);
}

void MapView::visible_screen(bool visible) { renderer_.visible_screen(visible); }

void MapView::setPan(QPoint delta)
{
    pan_ = delta;
    zoomFrame_ = 0;
    update();
}

void MapView::setZoomFrame(double s)
{
    // Zero, negative and NaN scales all become 0, the mark for no zoom frame.
    zoomFrame_ = s > 0 ? s : 0;
    pan_ = QPoint();
    update();
}

void MapView::clearTransient()
{
    pan_ = QPoint();
    zoomFrame_ = 0;
    update();
}

void MapView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    // The off-screen picture only for a frame of a zoom or a drag: asking
    // for it fills in light-blue surroundings kept as their middle alone.
    const QImage noBig;
    const QImage& big = zoomFrame_ > 0 || !pan_.isNull() ? renderer_.bigBitmap() : noBig;
    const QRect target(QPoint(0, 0), renderer_.viewSize());
    if (zoomFrame_ > 0 && !big.isNull()) {
        p.drawImage(target, big, renderer_.zoomSourceRect(zoomFrame_));
    } else if (!pan_.isNull() && !big.isNull()) {
        p.drawImage(QPoint(0, 0), big, renderer_.panSourceRect(pan_));
    } else {
        // Also the fallback when the off-screen picture is null: a pan then moves the plain
        // picture, so with pan_ at (20, 0) the left 20 columns stay black.
        p.drawImage(pan_, renderer_.image());
    }
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    renderer_.setViewSize(event->size());
    renderer_.requestRefresh();
}

void MapView::TeButton5Click()
{
    const QString folder = screenshotFolder(appDir());
    QDir().mkpath(folder);
    const QString chosen = askScreenshotFile
                               ? askScreenshotFile(folder)
                               : QFileDialog::getSaveFileName(this, screenshotDialogTitle(), folder,
                                                              screenshotDialogFilter());
    if (chosen.isEmpty())
        return;
    QString error;
    if (!saveScreenshot(renderer_.image(), chosen, &error))
        renderer_.status(QStringLiteral("Скриншот не сохранён: ") + error);
}

}  // namespace corvane
