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

class FrameWait : public QObject {
public:
    FrameWait(QWidget& window, const char* kind, std::function<void()> then)
        : QObject(&window), window_(&window), then_(std::move(then))
    {
        setObjectName(QLatin1String(kind));
        QTimer::singleShot(kWaitForFrameMs, this, [this] { deleteLater(); });
        QTimer::singleShot(0, this, [this] { look(); });
    }

private:
    void look()
    {
        if (!window_ || !window_->isVisible()) {
            deleteLater();
            return;
        }
        if (!frameKnown(*window_)) {
            QTimer::singleShot(kPollMs, this, [this] { look(); });
            return;
        }
        deleteLater();
        then_();
    }

    QPointer<QWidget> window_;
    std::function<void()> then_;
};

// Puts the frame at `topLeft` once the window manager has added it.
void placeWhenFramed(QWidget& window, QPoint topLeft)
{
    QPointer<QWidget> guard(&window);
    whenFrameKnown(window, "corvaneFramePlacer", [guard, topLeft] {
        if (guard->pos() != topLeft)
            guard->move(topLeft);
        ScreenKeeper::fit(*guard);
    });
}

// Waits for the showing of a window placed before it was shown, then for
// its frame.
class ShowWait : public QObject {
public:
    ShowWait(QWidget& window, QPoint topLeft) : QObject(&window), window_(&window), topLeft_(topLeft)
    {
        setObjectName(QStringLiteral("corvaneFramePlacer"));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            placeWhenFramed(*window_, topLeft_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint topLeft_;
};

}  // namespace

void whenFrameKnown(QWidget& window, const char* kind, std::function<void()> then)
{
    for (QObject* old : window.children())
        if (old->objectName() == QLatin1String(kind))
            old->deleteLater();
    new FrameWait(window, kind, std::move(then));
}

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
    if (!window.testAttribute(Qt::WA_WState_Created) || frameKnown(window))
        return;
    // Already shown, its frame still to come: the window manager may frame
    // it without moving it, so no event says when; otherwise after the
    // showing.
    if (window.isVisible())
        placeWhenFramed(window, window.pos());
    else
        new ShowWait(window, window.pos());
}

}  // namespace corvane
