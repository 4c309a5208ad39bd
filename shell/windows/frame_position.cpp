#include "shell/windows/frame_position.h"

#include "shell/windows/screen_keeper.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace corvane {
namespace {

constexpr int kWaitForFrameMs = 3000;
constexpr int kPollMs = 50;

bool frameKnown(const QWidget& w)
{
    return w.isVisible() && w.frameGeometry() != w.geometry();
}

// Waits for the first showing of a window whose frame was not known when it
// was placed, then moves the frame where it belongs.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, QPoint topLeft) : QObject(&window), window_(&window), topLeft_(topLeft)
    {
        setObjectName(QStringLiteral("corvaneFramePlacer"));
        window.installEventFilter(this);
        // Already shown, its frame still to come: no showing is left to wait
        // for, and the window manager may frame it without moving it.
        if (window.isVisible())
            QTimer::singleShot(0, this, [this] { tryPlace(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move))
            QTimer::singleShot(0, this, [this] { tryPlace(); });
        return false;
    }

private:
    void tryPlace()
    {
        if (!window_ || !window_->isVisible())
            return;
        if (!started_) {
            started_ = true;
            QTimer::singleShot(kWaitForFrameMs, this, [this] { deleteLater(); });
        }
        if (!frameKnown(*window_)) {
            // The window manager adds the frame a moment after the showing,
            // without moving the inner area: look again shortly.
            QTimer::singleShot(kPollMs, this, [this] { tryPlace(); });
            return;
        }
        if (window_->pos() != topLeft_)
            window_->move(topLeft_);
        ScreenKeeper::fit(*window_);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPoint topLeft_;
    bool started_ = false;
};

}  // namespace

void placeFrame(QWidget& window, QPoint topLeft)
{
    // A newer placement replaces one still waiting.
    for (QObject* old : window.children())
        if (old->objectName() == QLatin1String("corvaneFramePlacer"))
            old->deleteLater();
    // Not yet made native: Qt takes the point as the frame's position itself.
    // Shown with its frame known: move() places the frame.
    window.move(topLeft);
    // Wholly on a screen, whatever was saved.
    ScreenKeeper::fit(window);
    if (window.testAttribute(Qt::WA_WState_Created) && !frameKnown(window))
        new FramePlacer(window, window.pos());
}

}  // namespace corvane
