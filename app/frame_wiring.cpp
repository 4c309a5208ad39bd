#include "app/frame_wiring.h"

#include "shell/windows/tform1.h"

#include <QAction>
#include <QMenu>

namespace corvane {

void wireFrame(TForm1& form)
{
    auto* pmMain = form.findChild<QMenu*>(QStringLiteral("pmMain"));
    if (!pmMain || pmMain->findChild<QAction*>(QStringLiteral("CustomItem6")))
        return;
    pmMain->addSeparator();
    QAction* about = pmMain->addAction(QStringLiteral("О программе..."));
    about->setObjectName(QStringLiteral("CustomItem6"));
    QObject::connect(about, &QAction::triggered, &form, &TForm1::PrMenuMenuItems2Click);
}

}  // namespace corvane
