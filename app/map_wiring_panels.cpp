#include "app/map_wiring_panels.h"

#include <QTimer>

#include "shell/windows/tform1.h"

namespace corvane {

void wireDockPanelRedraw(TForm1& form1, QTimer& Timer1)
{
    QTimer* timer = &Timer1;
    // The timer's own handler redraws; it runs once per close.
    timer->setSingleShot(true);
    QObject::connect(&form1, &TForm1::dockPanelsClosed, timer, [timer] { timer->start(); });
}

}  // namespace corvane
