#include "shell/windows/modal_above.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace corvane {
namespace {

constexpr char kRaisedProperty[] = "corvaneModalAbove";

bool staysOnTop(const QWidget* w)
{
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return true;
    const QWindow* handle = w->windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

bool isModalWindow(const QWidget* w)
{
    return w->isWindow() && (w->isModal() || w->windowModality() != Qt::NonModal)
           && !w->windowFlags().testFlag(Qt::SplashScreen);
}

// Another visible window of the program that stays on top.
bool anotherWindowOnTop(const QWidget* self)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::SplashScreen)
            continue;
        if (staysOnTop(w))
            return true;
    }
    return false;
}

}  // namespace

ModalAbove::ModalAbove(QObject* parent) : QObject(parent) {}

void ModalAbove::install()
{
    static QPointer<ModalAbove> filter;
    if (filter || !qApp)
        return;
    filter = new ModalAbove(qApp);
    qApp->installEventFilter(filter);
}

QWidget* ModalAbove::ownerWindow(QWidget* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return fallback;
}

bool ModalAbove::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isModalWindow(w))
        return false;
    QWindow* handle = w->windowHandle();
    if (event->type() == QEvent::Hide) {
        // Back to the dialog's own flags for its next showing.
        if (handle && w->property(kRaisedProperty).toBool()) {
            handle->setFlags(w->windowFlags());
            w->setProperty(kRaisedProperty, false);
        }
        return false;
    }
    if (handle && !staysOnTop(w) && anotherWindowOnTop(w)) {
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        w->setProperty(kRaisedProperty, true);
    }
    w->raise();
    w->activateWindow();
    return false;
}

}  // namespace corvane
