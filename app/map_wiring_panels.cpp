#include "app/map_wiring_panels.h"

#include <QDockWidget>
#include <QTabWidget>
#include <QTimer>

#include "shell/windows/tform1.h"

namespace corvane {

void wireDockPanelRedraw(TForm1& form1, QTimer& Timer1)
{
    QTimer* timer = &Timer1;
    if (!form1.panels || !form1.dkPanels)
        return;
    // The timer's own handler redraws; it runs once per close.
    timer->setSingleShot(true);
    QObject::connect(form1.panels, &QTabWidget::tabCloseRequested, timer, [timer] { timer->start(); });
    QObject::connect(form1.dkPanels, &QDockWidget::visibilityChanged, timer, [timer](bool visible) {
        if (!visible)
            timer->start();
    });
}

}  // namespace corvane
