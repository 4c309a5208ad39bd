/*
 * Carries out reads and writes of saved window state on live widgets, looking each one up by name
 * at every call, so no control pointer is cached. Control calls go through find(), window calls
 * through widget() and dock panel calls through dockPanel(); a name that finds nothing makes a
 * write do nothing and a read return an invalid or empty value. Widths given to setDockPanel() are
 * remembered for panels not currently shown. Geometry calls announce the main window's coming
 * width before they change it.
 */
#include "shell/windows/form_controls.h"

#include "shell/app.h"
#include "shell/windows/control_values.h"
#include "shell/windows/dock_width_on_resize.h"
#include "shell/windows/frame_position.h"
#include "shell/windows/screen_keeper.h"
#include "shell/windows/tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>

namespace corvane {

QObject* findBoundControl(const App& app, const QString& window, const QString& control)
{
    QObject* w = app.window(window);
    if (!w)
        return nullptr;
    // Widgets are searched first, at any depth, so a widget wins over an action of the same name.
    if (QObject* c = w->findChild<QWidget*>(control))
        return c;
    return w->findChild<QAction*>(control);
}

FormControls::FormControls(App& app, TForm1& form1) : app_(app), form1_(&form1) {}

void FormControls::write(const QString& window, const QString& control, ControlKind kind, const QVariant& value)
{
    if (QObject* o = find(window, control))
        writeControlValue(*o, kind, value);
}

QVariant FormControls::read(const QString& window, const QString& control, ControlKind kind) const
{
    const QObject* o = find(window, control);
    return o ? readControlValue(*o, kind) : QVariant();
}

void FormControls::setEnabled(const QString& window, const QString& control, bool enabled)
{
    if (auto* w = qobject_cast<QWidget*>(find(window, control)))
        w->setEnabled(enabled);
    else if (auto* a = qobject_cast<QAction*>(find(window, control)))
        a->setEnabled(enabled);
}

void FormControls::setVisible(const QString& window, const QString& control, bool visible)
{
    if (auto* w = qobject_cast<QWidget*>(find(window, control)))
        w->setVisible(visible);
}

void FormControls::runHandler(const QString& window, const QString& control)
{
    if (window == QLatin1String("Form1") && control == QLatin1String("paAlarm")) {
        // The alarm panel's handler with no sender: the panel closes.
        if (QWidget* alarms = dockPanel(control))
            form1_->setPanelOpen(alarms, false);
        return;
    }
    // The signal is emitted directly instead of calling click(): the handlers run with the state
    // the control already has, a checkable button is not turned over, and a disabled one still
    // runs its handler.
    if (auto* b = qobject_cast<QAbstractButton*>(find(window, control)))
        emit b->clicked(b->isChecked());
    else if (auto* c = qobject_cast<QComboBox*>(find(window, control)))
        emit c->currentIndexChanged(c->currentIndex());
    else if (auto* g = qobject_cast<QGroupBox*>(find(window, control)))
        emit g->clicked(g->isChecked());
}

void FormControls::setDockPanel(const QString& panel, bool open, int width)
{
    QWidget* p = dockPanel(panel);
    if (!p)
        return;
    // Remembered even when the panel is being closed, so dockPanelWidth() can still answer for it.
    widths_[panel] = width;
    form1_->setPanelOpen(p, open);
}

QVariant FormControls::dockPanelOpen(const QString& panel) const
{
    QWidget* p = dockPanel(panel);
    // An invalid QVariant means there is no such panel, which differs from false for a closed one.
    return p ? QVariant(form1_->isPanelOpen(p)) : QVariant();
}

QVariant FormControls::dockPanelWidth(const QString& panel) const
{
    QWidget* p = dockPanel(panel);
    if (!p)
        return QVariant();
    // The panels share one dock: its width belongs to the panel shown.
    if (const int shown = form1_->shownDockWidth(p); shown >= 0)
        return shown;
    const auto it = widths_.find(panel);
    return it != widths_.end() ? QVariant(it->second) : QVariant();
}

QRect FormControls::windowGeometry(const QString& window) const
{
    QWidget* w = widget(window);
    if (!w)
        return QRect();
    // pos() is the frame's corner while size() leaves the frame out; setWindowGeometry() takes the
    // same mix, so a rectangle read here can be passed back unchanged. A child's geometry is
    // relative to its parent.
    if (w->isWindow())
        return QRect(w->pos(), w->size());
    return w->geometry();
}

void FormControls::setWindowGeometry(const QString& window, const QRect& geometry)
{
    QWidget* w = widget(window);
    if (!w)
        return;
    // A maximised window's place is the window manager's: a resize would
    // take the window out of that state (the options' apply pass restores
    // the geometry it has just saved).
    if (w->isWindow() && (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Has to come before resize(), which can deliver the resize event at once on a visible window.
    if (w == form1_ && geometry.width() > 0)
        expectMainWidth(geometry.width());
    // An empty size, such as 0 x 0, keeps the present size; the position is applied all the same.
    if (geometry.width() > 0 && geometry.height() > 0)
        w->resize(geometry.size());
    // A window's position is its frame's, as windowGeometry reads it.
    if (w->isWindow())
        placeFrame(*w, geometry.topLeft());
    else
        w->move(geometry.topLeft());
}

void FormControls::setWindowMaximized(const QString& window)
{
    QWidget* w = widget(window);
    if (!w || !w->isWindow() || w->isMaximized())
        return;
    if (w == form1_)
        expectMainWidth(ScreenKeeper::availableArea(*w).width());
    // Adding the flag keeps the other state bits, such as minimised.
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool FormControls::windowMaximized(const QString& window) const
{
    const QWidget* w = widget(window);
    return w && w->isWindow() && w->isMaximized();
}

void FormControls::expectMainWidth(int width)
{
    if (!form1_)
        return;
    // The QPointer turns null when the watcher is destroyed, so a later call makes a new one;
    // while it lives, it is just given the newer width.
    if (!expected_)
        expected_ = new DockWidthOnResize(*form1_);
    expected_->expect(width);
}

void FormControls::setWindowVisible(const QString& window, bool visible)
{
    if (QWidget* w = widget(window))
        w->setVisible(visible);
}

std::vector<QRect> FormControls::screens() const
{
    return availableScreenAreas();
}

void FormControls::setRibbonExpanded(bool expanded)
{
    if (!form1_)
        return;
    form1_->setRibbonExpanded(expanded);
}

QWidget* FormControls::widget(const QString& window) const
{
    // This frame is taken from the main window and is not looked up in the App.
    if (window == QLatin1String("pGPS"))
        return form1_ ? &form1_->instrumentsPanel() : nullptr;
    return qobject_cast<QWidget*>(app_.window(window));
}

QObject* FormControls::find(const QString& window, const QString& control) const
{
    return findBoundControl(app_, window, control);
}

QWidget* FormControls::dockPanel(const QString& panel) const
{
    if (!form1_)
        return nullptr;
    return form1_->findChild<QWidget*>(panel);
}

}  // namespace corvane
