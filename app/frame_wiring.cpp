#include "app/frame_wiring.h"

#include "shell/windows/tform1.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace corvane {

namespace {
// The menu keeps its about item here once it has one.
constexpr char kAboutItem[] = "corvaneAboutItem";
}  // namespace

void wireFrame(TForm1& form, QMenu& pmMain)
{
    if (pmMain.property(kAboutItem).value<QObject*>())
        return;
    pmMain.addSeparator();
    QAction* about = pmMain.addAction(QStringLiteral("О программе..."));
    about->setObjectName(QStringLiteral("CustomItem6"));
    pmMain.setProperty(kAboutItem, QVariant::fromValue<QObject*>(about));
    QObject::connect(about, &QAction::triggered, &form, &TForm1::PrMenuMenuItems2Click);
}

}  // namespace corvane
