#pragma once
// The window state's controls over the real windows of the App: a control
// is found by its window's variable name and its object name; the floating
// instruments frame is the window "pGPS", and the dock panels are the main
// window's, found by their names.
#include "shell/window_state.h"

#include <QPointer>
#include <QString>

#include <map>

class QObject;
class QWidget;

namespace corvane {

class App;
class TForm1;
class DockWidthOnResize;

// The control a window-state binding names: a widget or an action of the
// window with that variable name; null when either does not exist.
QObject* findBoundControl(const App& app, const QString& window, const QString& control);

class FormControls : public WindowControls {
public:
    FormControls(App& app, TForm1& form1);

    void write(const QString& window, const QString& control, ControlKind kind, const QVariant& value) override;
    QVariant read(const QString& window, const QString& control, ControlKind kind) const override;
    void setEnabled(const QString& window, const QString& control, bool enabled) override;
    void setVisible(const QString& window, const QString& control, bool visible) override;
    void runHandler(const QString& window, const QString& control) override;
    void setDockPanel(const QString& panel, bool open, int width) override;
    QVariant dockPanelOpen(const QString& panel) const override;
    QVariant dockPanelWidth(const QString& panel) const override;
    QRect windowGeometry(const QString& window) const override;
    void setWindowGeometry(const QString& window, const QRect& geometry) override;
    void setWindowMaximized(const QString& window) override;
    bool windowMaximized(const QString& window) const override;
    void setWindowVisible(const QString& window, bool visible) override;
    std::vector<QRect> screens() const override;
    void setRibbonExpanded(bool expanded) override;

private:
    QWidget* widget(const QString& window) const;
    QObject* find(const QString& window, const QString& control) const;
    QWidget* dockPanel(const QString& panel) const;
    // The main window is being made `width` wide by the restore (placed or
    // maximised; the window manager answers later). The dock panels were
    // opened before, their saved widths cut to the narrower window of then:
    // once the window is that wide, the panel in front is opened again at
    // its saved width (the map still keeping three fifths).
    void expectMainWidth(int width);

    App& app_;
    QPointer<TForm1> form1_;
    std::map<QString, int> widths_;
    QPointer<DockWidthOnResize> expected_;
};

}  // namespace corvane
