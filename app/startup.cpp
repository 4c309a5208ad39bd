#include "app/startup.h"

#include "app/creation_table.h"
#include "app/data_wiring.h"
#include "app/entry_checks.h"
#include "data/early_server_start.h"
#include "app/program.h"
#include "app/startup_splash.h"
#include "app/wired_program.h"
#include "shell/app.h"
#include "shell/language.h"
#include "platform/termination_signals.h"
#include "shell/shutdown.h"
#include "shell/startup_clock.h"
#include "shell/message_balloon.h"
#include "shell/windows/balloon_dialog.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tfmsplash.h"
#include "shell/windows/screen_keeper.h"
#include "platform/close_while_modal.h"
#include "shell/windows/tform1.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <cstdio>

namespace corvane {
namespace {

// The box of a second copy: "ВНИМАНИЕ!", "Уже запущена одна копия программы...".
constexpr int kSecondCopyTitle = 6;
constexpr int kSecondCopyText = 7;

}  // namespace

void createAllWindows(App& app, const std::function<void(const QString&)>& onStep)
{
    app.session.formsCreated = false;
    const auto& table = creationTable();
    for (int i = 0; i < kWindowCount; ++i) {
        const WindowRow& row = table[i];
        if (row.step && onStep)
            onStep(QString::fromUtf8(row.step));
        QObject* window = row.create(app, app.mainWindow());
        app.addWindow(window);
        // Capture the window's Russian texts before anything changes them, so
        // switching language can translate it and switch back.
        if (auto* widget = qobject_cast<QWidget*>(window))
            Language::instance().registerWindow(widget);
        if (i == 1)
            if (auto* form1 = app.forms.Form1.data())
                form1->version = app.programVersion;
        if (i == 77)
            if (auto* about = qobject_cast<TfmAbout*>(window))
                about->Label7->setText(QStringLiteral("v ") + app.programVersion);
    }
}

int runEntry(App& app, EntryChecks checks)
{
    // No application display name: X11 would append it to every dialog's
    // caption (" — Tarvisk"); the main window carries the title itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window fits the available area of its screen, its frame on it.
    ScreenKeeper::install();
    if (!checks.halfSwap.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(checks.halfSwap));
        if (QApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("Tarvisk"), checks.halfSwap);
        return 1;
    }
    // A second copy shows its box and nothing else (on the offscreen
    // platform, where no one could answer it, only the line).
    if (!checks.single.alone) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(checks.single.why));
        if (QApplication::platformName() != QLatin1String("offscreen")) {
            app.balloon.setPresenter([](BalloonMessage& message) { return BalloonDialog::present(message, nullptr); });
            app.balloon.ask(restr(kSecondCopyTitle), restr(kSecondCopyText), BalloonKind::Warning,
                            BalloonButtons::Ok);
            app.balloon.setPresenter(nullptr);
        }
        return 0;
    }
    // The private server gets ready while the splash and the windows are
    // made; the start-up sequence takes it over with the settings.
    checks.applicationMade();
    EarlyServerStart& earlyServer = *checks.server;
    const std::future<void> waitingFrames = drawWaitingFramesAhead();
    app.statusLog.createLogFile();
    QObject::connect(&Language::instance(), &Language::logLine, &app.statusLog,
                     [&app](const QString& line) { app.Memo_Lines_Add(line); });
    Language::instance().start();
    startup_clock::mark("language files");

    TfmSplash splash;
    splash.Label2->setText(QStringLiteral("v ") + app.programVersion);
    splash.indPB->setMaximum(kSplashSteps);
    splash.centreOnScreen();
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    startup_clock::mark("splash shown");

    createAllWindows(app, [&splash](const QString& text) { splash.step(text); });
    startup_clock::mark("windows created");

    QApplication::processEvents();
    auto* form1 = app.forms.Form1.data();
    if (!form1)
        return 1;
    ProgramOptions options;
    options.earlyServer = &earlyServer;
    options.copiesCountedAtEntry = true;
    WiredProgram wired(app, *form1, std::move(options));
    Program& program = wired.program();
    startup_clock::mark("program wired");
    // A termination request from the session or a terminal takes the same
    // orderly way out as the exit button, without the confirmation.
    TerminationSignals terminate;
    QObject::connect(&terminate, &TerminationSignals::received, &terminate,
                     [&program](int) { program.shutdown().terminationRequested(); });
    QObject::connect(form1, &TForm1::closeAccepted, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    app.session.formsCreated = true;
    // The frame's close button is answered while a start-up question or
    // dialog is open too.
    CloseWhileModal::install(form1);
    form1->show();
    // The splash stays until the login dialog, a message or the main window
    // after the login: making the database on a new data root takes seconds.
    StartupSplash keep(splash, app.statusLog, form1);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &keep, &StartupSplash::finish);
    startup_clock::mark("main window shown");
    const int code = QApplication::exec();
    // A request kept for the waits to unwind when the loop was ended
    // another way: nothing is open any more.
    program.shutdown().runPending();
    return code;
}

}  // namespace corvane
