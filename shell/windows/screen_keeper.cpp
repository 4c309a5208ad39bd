#include "shell/windows/screen_keeper.h"

#include "shell/windows/frame_position.h"
#include "shell/windows/scroll_body.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace corvane {
namespace {

// Where a hidden window's frame was, and its pos() then.
constexpr char kHiddenFrame[] = "corvaneHiddenFrame";
constexpr char kHiddenPos[] = "corvaneHiddenPos";

bool kept(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

// The frame's margins around the window's inner area (none while unknown).
QMargins frameMargins(const QWidget& w)
{
    const QRect frame = w.frameGeometry();
    const QRect inner = w.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// The least size the window's layout allows.
QSize leastSize(const QWidget& w)
{
    QSize least = w.minimumSize();
    if (const QLayout* l = w.layout(); l && l->sizeConstraint() != QLayout::SetNoConstraint)
        least = least.expandedTo(l->totalMinimumSize());
    return least;
}

}  // namespace

ScreenKeeper::ScreenKeeper(QObject* parent) : QObject(parent) {}

void ScreenKeeper::install()
{
    static QPointer<ScreenKeeper> filter;
    if (filter || !qApp)
        return;
    filter = new ScreenKeeper(qApp);
    qApp->installEventFilter(filter);
}

std::vector<QRect> availableScreenAreas()
{
    std::vector<QRect> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            out.push_back(s->availableGeometry());
    return out;
}

QRect ScreenKeeper::availableArea(const QWidget& window)
{
    const QRect frame(window.pos(), window.frameGeometry().size());
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect i = s->geometry().intersected(frame);
        const qint64 area = i.isEmpty() ? 0 : qint64(i.width()) * i.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void ScreenKeeper::fit(QWidget& window, bool keepPosition)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QMargins m = frameMargins(window);
    const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
    QSize least = leastSize(window);
    if ((least.width() > room.width() || least.height() > room.height())
        && qobject_cast<QDialog*>(&window) && putContentInScrollArea(window)) {
        // The content scrolls now; as wide as it wants when that fits, so
        // that only a tall content scrolls (and only down).
        if (auto* scroll = qobject_cast<QScrollArea*>(contentScrollArea(window))) {
            const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const int wide = scroll->widget()->minimumSizeHint().width() + bar + 2;
            const int others = leastSize(window).width() - scroll->minimumSizeHint().width();
            scroll->setMinimumWidth(std::min(wide, room.width() - std::max(0, others)));
        }
        least = leastSize(window);
    }
    const QSize wanted = window.size().boundedTo(room).expandedTo(least);
    if (wanted != window.size())
        window.resize(wanted);
    if (keepPosition)
        return;
    const QSize outer = wanted.grownBy(m);
    QPoint at = window.pos();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (at != window.pos())
        window.move(at);
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!kept(w) || event->spontaneous())
        return false;
    // A window shown again comes back where its frame was. A dialog is
    // centred anew at each showing, counting the frame it now knows, and the
    // window manager places the frame of a window mapped again by its own
    // rule: the print preview came back a title bar lower. The place is set
    // here, before the window is mapped, so the window manager gets it with
    // the mapping. A window the program moved while hidden goes where it was
    // moved.
    if (type == QEvent::Hide) {
        if (w->frameGeometry() != w->geometry()) {
            w->setProperty(kHiddenFrame, w->frameGeometry().topLeft());
            w->setProperty(kHiddenPos, w->pos());
        }
        return false;
    }
    if (const QVariant hiddenFrame = w->property(kHiddenFrame); hiddenFrame.isValid()) {
        // A dialog's own centring leaves it unmarked as moved.
        const bool unmoved = w->property(kHiddenPos).toPoint() == w->pos()
                             || (qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved));
        w->setProperty(kHiddenFrame, QVariant());
        w->setProperty(kHiddenPos, QVariant());
        if (unmoved)
            w->move(hiddenFrame.toPoint());
    }
    // A dialog not placed by anyone is centred over its parent by its own
    // showing (which keeps it on the screen): only its size is fitted here.
    const bool centred = qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved);
    fit(*w, centred);
    // Once shown the frame is known: look again.
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, w, [guard] {
        if (guard && guard->isVisible())
            fit(*guard);
    });
    // A window manager adds the frame a moment after the showing, around the
    // inner area as it was placed: this fit could not count the title bar,
    // which may now lie above the screen. Fit once more with it.
    if (w->frameGeometry() == w->geometry())
        whenFrameKnown(*w, "corvaneFrameFit", [guard] { fit(*guard); });
    return false;
}

}  // namespace corvane
