#pragma once
// One run of the whole program for tests: the App with every window and the
// Program wired to it as the program entry wires them, the balloon answered,
// the monitor's timers and the process end recorded.
#include "app/program.h"
#include "app/startup.h"
#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_wiring.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>

namespace corvane {

// One run of the program on a data root: the App with every window and the
// Program wired to it, the balloon answered, the process end recorded.
struct ProgramRun {
    // early: the entry's early server start to take over; copies: the
    // running copies the single-instance test counts.
    explicit ProgramRun(PrivateDbServer* server, EarlyServerStart* early = nullptr, int copies = 1)
    {
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        createAllWindows(app, {});
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.earlyServer = early;
        process.copies = copies;
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        frame = std::make_unique<test::FrameOverride>(program->startup());
        frame->onServiceLogin = [this](bool, bool, QString*, QString*) {
            ++servicePrompts;
            return false;
        };
        // The monitor's tracking and lamp timers, which start-up starts.
        lamps = std::make_unique<LampWiring>(app, *app.window<TForm1>(u"Form1"), sourceState, link);
        lamps->soundSink = [](int) {};
        lampsPart.lamps = lamps.get();
        program->startup().parts().monitor = &lampsPart;
    }

    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    }

    App app;
    test::FakePowerOff power;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> frame;
    SourceState sourceState;
    LinkState link;
    std::unique_ptr<LampWiring> lamps;
    // Start-up starts the monitor's timers; the rest of its part is not
    // under test here.
    struct LampsPart : StartupMonitor {
        LampWiring* lamps = nullptr;
        void resetLamps() override {}
        void startTimers() override { lamps->startTimers(); }
        void clearStatusBoardBusy() override {}
    } lampsPart;
    QList<BalloonMessage> shown;
    test::FakeProgramProcess process;
    int servicePrompts = 0;
};

// Shows the main window as the program entry does; its show handler runs
// the first pass. Waits until the pass has ended or the run has.
inline void start(ProgramRun& run)
{
    run.app.session.formsCreated = true;
    run.app.mainWindow()->show();
    QElapsedTimer t;
    t.start();
    while (run.app.session.startupPending && !run.app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace corvane
