/*
 * Adds checkable buttons to the main form's ribbon groups and turns their clicks into signals of
 * this object. A click changes just the button it hit; bringing the three "Все ТС" buttons to one
 * state is left to whoever handles allClicked() and calls setAllDown(). The buttons are held
 * through QPointer, since the ribbon may destroy them before this object goes.
 */
#include "monitor/windows/views_buttons.h"

#include "shell/windows/tform1.h"
#include "shell/windows/tool_buttons.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace corvane {

namespace {

QToolButton* viewButton(QGroupBox* group, const char* name, const QString& caption, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    QToolButton* b = ribbonToolButton(group, name, caption, hint, icon);
    b->setCheckable(true);
    b->setMinimumWidth(64);
    return b;
}

}  // namespace

ViewsButtons::ViewsButtons(TForm1& form) : QObject(&form)
{
    const TForm1::RibbonGroup groups[3] = {TForm1::RibbonGroup::ToolsMain, TForm1::RibbonGroup::SatMain,
                                           TForm1::RibbonGroup::MapsMain};
    const char* names[3] = {"btAll", "btAll_2", "btAll_3"};
    for (int tag = 0; tag < 3; ++tag) {
        QGroupBox* group = form.ribbonGroup(groups[tag]);
        // Without this group the entry in all_ stays null: allButton() returns null for that tag
        // and setAllDown() steps over it.
        if (!group)
            continue;
        QToolButton* b = viewButton(group, names[tag], QStringLiteral("Все ТС"),
                                    QStringLiteral("Показать все транспортные средства"), QStyle::SP_ComputerIcon);
        b->setProperty("Tag", tag);
        // Bound to clicked rather than toggled, so setChecked() from code emits no allClicked().
        connect(b, &QToolButton::clicked, this, [this, tag](bool down) { emit allClicked(tag, down); });
        all_[size_t(tag)] = b;
    }
    if (QGroupBox* group = form.ribbonGroup(TForm1::RibbonGroup::SatMain)) {
        QToolButton* b = viewButton(group, "btGPS", QStringLiteral("Приборы"), QStringLiteral("Приборы"),
                                    QStyle::SP_DesktopIcon);
        connect(b, &QToolButton::clicked, this, &ViewsButtons::gpsClicked);
        // On a click Qt changes the check state first, so gpsToggled() goes out before
        // gpsClicked().
        connect(b, &QToolButton::toggled, this, &ViewsButtons::gpsToggled);
        gps_ = b;
    }
}

ViewsButtons::~ViewsButtons()
{
    // The pointer is null if the button is already gone, and deleting null does nothing.
    delete gps_.data();
    for (auto& b : all_)
        delete b.data();
}

void ViewsButtons::setAllDown(bool down)
{
    for (auto& b : all_)
        if (b) {
            const QSignalBlocker block(b.data());
            b->setChecked(down);
        }
}

void ViewsButtons::releaseGps()
{
    if (!gps_)
        return;
    // Holds back toggled as well, so gpsToggled() does not report this release.
    const QSignalBlocker block(gps_.data());
    gps_->setChecked(false);
}

}  // namespace corvane
