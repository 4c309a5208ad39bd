/*
 * Ties the main window's life to the application: construction builds the controls and then
 * registers the window and its handlers, and destruction withdraws them. The first show queues the
 * start-up, a close request is put to the shell, and a resize refreshes the map and centres four
 * floating panels. The session's closing flag stops both the start-up and the resize work.
 */
#include "shell/windows/tform1.h"

#include "shell/app.h"
#include "shell/application.h"
#include "shell/windows/balloon_dialog.h"
#include "shell/windows/error_panel.h"
#include "shell/windows/modal_above.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/wheel_filter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QTimer>

#include <cmath>

namespace corvane {

TForm1::TForm1(App& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setMinimumSize(kMinWidth, kMinHeight);

    buildRibbon();
    buildDockPanels();
    buildMapArea();
    buildFloatingPanels();
    buildStatusBar();
    resize(kClientWidth, kClientHeight);

    // Needs the status bar built, because it sets panel widths through status.
    FormCreate();
    connectControlSignals();
}

TForm1::~TForm1()
{
    // The balloon presenter captures this window and the App holds it as its frame, so both are
    // cleared before the window is gone.
    Application::setExceptionHandler(nullptr);
    app_.setFrame(nullptr);
    app_.balloon.setPresenter(nullptr);
    // The dock hides while the base classes take the window apart; its
    // signal must not reach this half-destroyed window any more.
    if (dkPanels)
        dkPanels->disconnect(this);
}

// What creating the main window does for the frame: the run-time flags, the
// exception handler, the wheel filter and the two hidden status panels.
void TForm1::FormCreate()
{
    Session& s = app_.session;
    s.busy = true;
    s.startupPending = true;
    s.closing = false;
    s.noDatabase = false;

    App* app = &app_;
    Application::setExceptionHandler(
        [app](const QString& className, const QString& objectName, const QString& message) {
            app->MyExcept(className, objectName, message);
        });
    wheelFilter_ = new WheelFilter(this);
    qApp->installEventFilter(wheelFilter_);
    ModalAbove::install();

    app_.balloon.setPresenter(
        [this](BalloonMessage& message) { return BalloonDialog::present(message, this); });
    app_.setFrame(this);

    status->setPanelWidth(StatusPanel::Progress, 0);
    status->setPanelWidth(StatusPanel::Break, 0);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstShowDone_ || app_.session.closing)
        return;
    // Set before the call is queued, so hiding and showing the window again cannot start the
    // program twice.
    firstShowDone_ = true;
    // Runs once control returns to the event loop, after this show event; with the window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { app_.seams.shell.FormShow(true); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!app_.seams.shell.FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closeAccepted();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    if (app_.session.closing)
        return;
    try {
        app_.seams.map.clear_image();
        // Until the forms are created, the old image is cleared but nothing is redrawn.
        if (app_.session.formsCreated)
            app_.seams.map.refresh_screen();
    } catch (...) {
        // A failed redraw while resizing is dropped; the panels are still centred.
    }
    for (QWidget* panel : {static_cast<QWidget*>(paShut), static_cast<QWidget*>(paGlobus),
                           static_cast<QWidget*>(paPlan), static_cast<QWidget*>(paShed)})
        repos_panel(panel);
}

QPoint TForm1::repos_position(QSize outer, QSize panel)
{
    const double left = outer.width() / 2.0 - panel.width() / 2.0;
    const double top = outer.height() / 2.0 - panel.height() / 2.0;
    // In the default rounding mode, a width of 1016 with a panel of 301 gives 357.5 and so 358,
    // while a panel of 303 gives 356.5 and so 356. A panel larger than the window gets a negative
    // corner.
    return QPoint(static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top)));
}

void TForm1::repos_panel(QWidget* panel)
{
    if (!panel)
        return;
    panel->move(repos_position(frameGeometry().size(), panel->size()));
}

}  // namespace corvane
