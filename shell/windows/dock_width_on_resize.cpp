#include "shell/windows/dock_width_on_resize.h"

#include "shell/windows/tform1.h"

#include <QEvent>
#include <QTabWidget>

namespace corvane {

DockWidthOnResize::DockWidthOnResize(TForm1& form1) : QObject(&form1), form1_(form1)
{
    form1.installEventFilter(this);
}

void DockWidthOnResize::expect(int width)
{
    width_ = width;
    take();
}

bool DockWidthOnResize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &form1_ && event->type() == QEvent::Resize)
        take();
    return QObject::eventFilter(watched, event);
}

void DockWidthOnResize::take()
{
    // The frame's borders may take a few pixels of the width asked for.
    constexpr int kFrameSlack = 16;
    if (width_ <= 0 || form1_.width() + kFrameSlack < width_)
        return;
    width_ = 0;
    // Once the window's layout has its new width too.
    QMetaObject::invokeMethod(this, [this] { reopenFront(); }, Qt::QueuedConnection);
}

void DockWidthOnResize::reopenFront()
{
    const auto* tabs = form1_.findChild<QTabWidget*>(QStringLiteral("panels"));
    if (QWidget* front = tabs ? tabs->currentWidget() : nullptr; front && form1_.isPanelOpen(front))
        form1_.setPanelOpen(front, true);
}

}  // namespace corvane
