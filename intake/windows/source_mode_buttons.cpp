/*
 * Joins the source modes to the main window in both directions. Clicks on the form and on the
 * messages button go into the modes, and the modes' signals come back as changes to the form's
 * controls, the countdown text and the messages window. Form, button and window are held by
 * guarded pointers, as each may go before this object. Other parts of the program reach the modes
 * through the intake seam, set last in the constructor and cleared in the destructor.
 */
#include "intake/windows/source_mode_buttons.h"

#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace corvane {
namespace {

// The controls the tracking switch locks, by objectName.

}  // namespace

// The modes receive link and state, which are declared before them and so are built earlier and
// destroyed later; keep that order. The lambda captures the parameter because app_ is not bound
// yet.
SourceModeButtons::SourceModeButtons(App& app, TForm1& form, QObject* parent)
    : QObject(parent),
      modes(app.settings, app.session, app.balloon, link, state,
            [&app](const QString& line, bool append) { app.Memo_Lines_Add(line, append); }),
      app_(app),
      form_(&form)
{
    {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("btMessGPS"));
        b->setText(QStringLiteral("Сообщения"));
        b->setToolTip(QStringLiteral("Окно загрузчика сообщений"));
        b->setIcon(b->style()->standardIcon(QStyle::SP_FileDialogListView));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(64);
        form.addSourceButton(b);
        btMessGPS_ = b;
    }

    connect(&modes, &SourceModes::trackingButtonChanged, this, [this](bool down) {
        if (form_)
            form_->setTrackingButton(down);
    });
    connect(&modes, &SourceModes::periodControlsEnabled, this, &SourceModeButtons::enablePeriodControls);
    connect(&modes, &SourceModes::countdownPanelChanged, this, [this](const QString& text) {
        if (form_)
            form_->setStatusText(StatusPanel::Countdown, text);
    });
    connect(&modes, &SourceModes::objectPickerEnabled, this, [this](bool enabled) {
        if (form_)
            form_->enableObjectPicker(enabled);
    });
    connect(&modes, &SourceModes::messagesWindowShown, this, [this](bool shown) {
        // Without a window the signal has no effect here.
        if (!window_)
            return;
        if (shown) {
            // Qt hides a window when its flags change, so this has to come before showIn, which
            // shows it. Without a form the area stays invalid, and showIn then does no placing.
            window_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            // The map area: below the ribbon and its menu, beside the panels.
            QRect mapArea;
            if (const QWidget* map = form_ ? form_->centralWidget() : nullptr)
                mapArea = QRect(map->mapToGlobal(QPoint(0, 0)), map->size());
            window_->showIn(mapArea);
        } else {
            window_->close();
        }
    });

    connect(&form, &TForm1::autoTrackingClicked, this, [this](bool down) { modes.btAutoTrackingClick(down); });
    // A manual download is ignored while the session is tracking.
    connect(&form, &TForm1::downRemoteClicked, this, [this] {
        if (!app_.session.autoTracking)
            modes.btDownRemoteClick();
    });
    // toggled also reports setChecked, so the modes hear of it when closing the window releases
    // the button.
    if (btMessGPS_)
        connect(btMessGPS_, &QToolButton::toggled, this, [this](bool down) { modes.btMessGPSClick(down); });

    Seams& seams = app.seams;
    seams.intake.modes = this;
}

SourceModeButtons::~SourceModeButtons()
{
    // Another object may have taken the seam since; its entry must stay.
    if (app_.seams.intake.modes == this)
        app_.seams.intake.modes = nullptr;
}

void SourceModeButtons::btAutoTrackingClick(bool down)
{
    // Callers here did not press the form's button, so it is set to match before the modes act.
    if (form_)
        form_->setTrackingButton(down);
    modes.btAutoTrackingClick(down);
}

bool SourceModeButtons::connect_remote2() { return modes.connect_remote2(); }

QToolButton* SourceModeButtons::btMessGPS() const
{
    return btMessGPS_;
}

void SourceModeButtons::setMessagesWindow(TfmMessGps* window)
{
    window_ = window;
    if (window)
        connect(window, &TfmMessGps::closed, this, [this] {
            // If the button is already up, its release caused the close and there is nothing to
            // pass on.
            if (btMessGPS_ && btMessGPS_->isChecked())
                btMessGPS_->setChecked(false);
        });
}

void SourceModeButtons::enablePeriodControls(bool enabled)
{
    if (form_)
        form_->enablePeriodControls(enabled);
}

}  // namespace corvane
