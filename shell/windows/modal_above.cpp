#include "shell/windows/modal_above.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace corvane {
namespace {

constexpr char kRaisedProperty[] = "corvaneModalAbove";
// The window the modal one belonged to before it was put above another.
constexpr char kOwnTransientProperty[] = "corvaneModalOwnTransient";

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

// Another visible window of the program that stays on top: the active one
// when it is such a window, else the first.
QWidget* anotherWindowOnTop(const QWidget* self)
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::SplashScreen)
            continue;
        if (staysOnTop(w) && (!found || w->isActiveWindow()))
            found = w;
    }
    return found;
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
            handle->setTransientParent(w->property(kOwnTransientProperty).value<QPointer<QWindow>>());
            w->setProperty(kRaisedProperty, false);
            w->setProperty(kOwnTransientProperty, QVariant());
        }
        return false;
    }
    QWidget* onTop = handle ? anotherWindowOnTop(w) : nullptr;
    if (onTop && onTop->windowHandle() && !w->property(kRaisedProperty).toBool()) {
        if (!staysOnTop(w))
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        // A window manager keeps a dialog above the window it belongs to, but
        // among windows that stay on top it may map a new one below the
        // window that has the focus: it belongs to the on-top window while
        // it is up.
        w->setProperty(kOwnTransientProperty, QVariant::fromValue(QPointer<QWindow>(handle->transientParent())));
        handle->setTransientParent(onTop->windowHandle());
        w->setProperty(kRaisedProperty, true);
    }
    w->raise();
    w->activateWindow();
    return false;
}

}  // namespace corvane
