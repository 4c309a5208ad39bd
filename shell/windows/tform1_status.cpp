// The status bar of the main window, the break button of long operations
// and the lock of the selection controls.
#include "shell/app.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QSignalBlocker>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace corvane {

// Must run before the methods that write to the bar, because they use status without checking it.
void TForm1::buildStatusBar()
{
    status = new StatusPanels(this);
    setStatusBar(status);
    connect(status, &StatusPanels::panelClicked, this, &TForm1::statusPanelClick);
}

// Clicks on panels other than Break are ignored. The session gets the request first, then both
// panels fold to width 0, and breakClicked comes last, so directly connected slots find the
// request already made.
void TForm1::statusPanelClick(StatusPanel panel)
{
    if (panel != StatusPanel::Break)
        return;
    app_.session.requestBreak();
    status->setPanelWidth(StatusPanel::Break, 0);
    status->setPanelWidth(StatusPanel::Progress, 0);
    emit breakClicked();
}

// Despite the name, true shows the progress panel at its full width and false folds it to 0.
void TForm1::invisible(bool show)
{
    status->setPanelWidth(StatusPanel::Progress, show ? StatusPanels::kProgressWidth : 0);
}

void TForm1::showBreakButton(bool show)
{
    status->setPanelWidth(StatusPanel::Break, show ? StatusPanels::kBreakWidth : 0);
}

// Values outside 0..100 are clamped, so 130 shows as 100 and -5 as 0. Running the event loop here
// lets the bar repaint and a click on the break panel arrive while a long operation holds the
// thread. Other handlers can therefore run inside this call, and callers must expect state to have
// changed when it returns.
void TForm1::VCLUnZipFilePercentDone(int percent)
{
    status->progress()->setValue(std::clamp(percent, 0, 100));
    QApplication::processEvents();
}

void TForm1::setProgress(int percent)
{
    VCLUnZipFilePercentDone(percent);
}

// Activity text is stored first, because a link notice or a store fault may be covering it;
// showActivity decides what is seen. Other panels are written directly.
void TForm1::setStatusText(StatusPanel panel, const QString& text)
{
    if (panel == StatusPanel::Activity) {
        activityWritten_ = text;
        showActivity();
        return;
    }
    status->setPanelText(panel, text);
}

// For the activity panel this is the text last written, even while a notice covers it.
QString TForm1::statusText(StatusPanel panel) const
{
    return panel == StatusPanel::Activity ? activityWritten_ : status->panelText(panel);
}

void TForm1::setLinkNotice(const QString& notice)
{
    linkNotice_ = notice;
    showActivity();
}

// Handled by the status bar itself, so it takes no part in the ranking of showActivity.
void TForm1::setWriteWaitNotice(const QString& notice)
{
    status->setWaitNotice(notice);
}

void TForm1::setStoreFault(const QString& fault)
{
    storeFault_ = fault;
    showActivity();
}

void TForm1::showActivity()
{
    // An empty string means that its source has nothing to say. With both a link notice and a
    // store fault set, the notice is shown; clearing it uncovers the fault, and clearing that
    // brings back the written text.
    const QString& shown = !linkNotice_.isEmpty()  ? linkNotice_
                           : !storeFault_.isEmpty() ? storeFault_
                                                    : activityWritten_;
    status->setPanelText(StatusPanel::Activity, shown);
}

void TForm1::showBusyImage(bool busy)
{
    status->imagePanel()->setPixmap(busy ? style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16)
                                         : QPixmap());
}

void TForm1::setTrackingButton(bool down)
{
    // Without the blocker, setting the state from code would emit toggled and run its handlers as
    // if the user had pressed the button.
    const QSignalBlocker quiet(btAutoTracking);
    btAutoTracking->setChecked(down);
}

bool TForm1::trackingButtonDown() const
{
    return btAutoTracking->isChecked();
}

void TForm1::setServerButton(bool down)
{
    const QSignalBlocker quiet(btServer);
    btServer->setChecked(down);
}

bool TForm1::serverButtonDown() const
{
    return btServer->isChecked();
}

void TForm1::enablePeriodControls(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(btObjects), static_cast<QWidget*>(btDownRemote),
                       static_cast<QWidget*>(btSelect), static_cast<QWidget*>(btMenu)})
        w->setEnabled(enabled);
    // The pickers and the buttons other parts put beside them in their cell.
    QWidget* cell = dtpB_date->parentWidget();
    // Searching direct children only leaves the inner widgets of the pickers alone. Buttons are
    // found by type, so one added to the cell needs no entry here.
    for (QWidget* w : cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QDateTimeEdit*>(w) || qobject_cast<QToolButton*>(w))
            w->setEnabled(enabled);
}

void TForm1::enableObjectPicker(bool enabled)
{
    cbObjects->setEnabled(enabled);
}

void TForm1::showGlobe(bool show)
{
    paGlobus->setVisible(show);
}

// Also false while the window or another ancestor is hidden, even after showGlobe(true).
bool TForm1::globeVisible() const
{
    return paGlobus->isVisible();
}

bool TForm1::alarmButtonEnabled() const
{
    return btAlarm->isEnabled();
}

int TForm1::ribbonPage() const
{
    return MainPager->currentIndex();
}

void TForm1::expandRibbon()
{
    btExpandClick();
    setRibbonButtonsDown(false);
}

void TForm1::disable_controls(bool disable)
{
    const bool e = !disable;
    // During automatic tracking these four buttons keep their state, so the unlocking call cannot
    // enable them in the middle of it.
    if (!app_.session.autoTracking)
        for (QWidget* w : {static_cast<QWidget*>(btObjects), static_cast<QWidget*>(btDownRemote),
                           static_cast<QWidget*>(btSelect), static_cast<QWidget*>(btMenu)})
            w->setEnabled(e);
    for (QWidget* w : {static_cast<QWidget*>(cbObjects), static_cast<QWidget*>(btServer),
                       static_cast<QWidget*>(btGPS2), static_cast<QWidget*>(AdvGlowButton7),
                       static_cast<QWidget*>(btReports), static_cast<QWidget*>(btRaces)})
        w->setEnabled(e);
    // With lockFilters set the button stays disabled even when the other controls are unlocked.
    btFilterGps->setEnabled(e && !app_.settings.lockFilters);
}

}  // namespace corvane
