#pragma once
// The orderly shutdown every way out of the program takes (close_tarvisk),
// the close request of the main window (FormCloseQuery) and timers_off.
//
// close_tarvisk, in this order: save the bookmark states and the objects
// (when asked), set closing and stop the polling timers, stop the tracker
// server, save the window layout and the settings (unless noDatabase),
// disconnect the database in use and the remote database, close the COM
// port and the remote-service client, stop the pre-render thread and the
// other workers, shut the private database server down, power the computer
// off (when asked), and end the process. Every step's failure is logged and
// the next step still runs, so the process always ends. It runs once: a
// second request while it runs or after it has run returns at once.
//
// Bounded whatever a database server does (the rule of platform/worker_call.h):
// counted from the request, the saves (check states, objects, settings) run
// on workers with connections of their own and land within kSavesBoundMs,
// the database workers end within kWorkersBoundMs, and the private server is
// gone within kServerBoundMs (killed when it does not stop by then), so that
// the process ends within kCloseBoundMs. The main thread waits for none of
// them without a bound, and keeps its events running while it waits. What
// did not land by its bound is given up, its links are cut and the log says
// so.
//
// It never runs inside a nested wait or a handler (the rule of
// platform/worker_call.h): a request made while an event loop runs sets
// closing, tells the waits to give up and is kept; the modal dialogs are
// dismissed, and once everything has unwound the shutdown runs from the
// main loop (an event loop about to wait for events with no wait or dialog
// open: never from inside a handler's processEvents). Until then the close
// request answers false (the window stays; the shutdown ends the process
// itself). A call with no event loop running runs it at once.
//
// What belongs to other subsystems is reached through the App's seams and
// the owners' interfaces below, handed over when the program is wired; the
// steps of a part that is not there are left out (without the program part
// messages are pumped with QCoreApplication::processEvents and the process
// ends with QCoreApplication::exit(0)).
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QObject>

#include <functional>

namespace corvane {

class App;
class PowerOff;

// The program itself: its objects, the tracker server button, the
// database links, the workers, the private server, the message pump and the
// end of the process.
class ShutdownProgram {
public:
    virtual ~ShutdownProgram() = default;
    // The status blob of every object the user sees: started here, landed
    // by Shutdown::savesDeadline() (waited for in disconnect_base).
    virtual void save_all_objects() = 0;
    virtual bool serverButtonDown() = 0;     // btServer is down
    virtual void releaseServerButton() = 0;  // set btServer up
    virtual void disconnect_base() = 0;      // the connection in use
    virtual void disconnect_remote() = 0;    // sconnection
    virtual void stopWorkers() = 0;          // the database workers
    virtual void stopPrivateServer() = 0;    // SHUTDOWN of the private server
    virtual void processEvents() = 0;
    virtual void endProcess() = 0;
    // The shutdown has begun: from now on the process shows itself as ending
    // to a new copy's single-instance test.
    virtual void endingBegins() {}
};

// The map: the window layout captured, the pre-render and downloads stopped.
class ShutdownMap {
public:
    virtual ~ShutdownMap() = default;
    virtual void get_pos_windows() = 0;  // window and panel layout into the settings
    virtual void stopPrerender() = 0;    // the pre-render thread and the tile downloads
};

// The COM port of data-source modes 2 and 5.
class ShutdownComPort {
public:
    virtual ~ShutdownComPort() = default;
    virtual void closeComPort() = 0;
};

struct ShutdownParts {
    ShutdownProgram* program = nullptr;
    ShutdownMap* map = nullptr;
    ShutdownComPort* comPort = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class Shutdown {
public:
    // The bounds of the close, from the request (see above).
    static constexpr int kCloseBoundMs = 10000;
    static constexpr int kSavesBoundMs = 4000;
    static constexpr int kWorkersBoundMs = 5500;
    static constexpr int kServerBoundMs = 7000;

    // `powerOff` may be null (power-off requests are then logged and dropped).
    Shutdown(App& app, PowerOff* powerOff, ShutdownParts parts = {});

    ShutdownParts& parts() { return parts_; }
    QStringList missingParts() const { return parts_.missing(); }

    // The close request: "Вы уверены?" / "Закрыть программу?" (Yes/No).
    // Anything but No runs close_tarvisk(true, false). True when the window
    // may close.
    bool FormCloseQuery();

    void close_tarvisk(bool saveObjects, bool powerOff);

    // A termination signal (SIGTERM from the session or a terminal): the
    // same orderly way out without the question. The main loop is ended
    // unless the shutdown is kept for the waits to unwind (it then ends the
    // process itself).
    void terminationRequested();

    // Stops the polling timers and pumps messages once.
    void timers_off();

    bool isRunning() const { return running_; }
    bool hasRun() const { return done_; }
    // A request is kept until the open waits have unwound.
    bool isPending() const { return pending_; }
    // Runs a kept request now: when the main loop has ended with one left.
    void runPending();

    // When each part of the close must be over, counted from the request
    // (from now when none was made).
    QDeadlineTimer savesDeadline() const { return deadline(kSavesBoundMs); }
    QDeadlineTimer workersDeadline() const { return deadline(kWorkersBoundMs); }
    QDeadlineTimer serverDeadline() const { return deadline(kServerBoundMs); }

private:
    void run(bool saveObjects, bool powerOff);
    // A wait, a modal dialog or a popup is open: the shutdown must not run now.
    static bool insideWait();
    static bool dialogOpen();  // a modal dialog or a popup
    // An event loop is about to wait: the kept request is looked at.
    void lookAtPending();
    // The kept request: dismisses the top popup or modal dialog, or runs
    // it once nothing is open any more.
    void checkPending();
    // Runs one step; a failure is logged with the step's name. Every step
    // is a lambda of shutdown.cpp, where this is defined.
    template <class Step>
    void step(const char* name, Step&& fn);
    void pump();
    // The close was asked for now, unless it was already.
    void requested();
    QDeadlineTimer deadline(int boundMs) const;

    App& app_;
    PowerOff* powerOff_;
    ShutdownParts parts_;
    bool running_ = false;
    bool done_ = false;
    bool pending_ = false;
    bool pendingSave_ = false;
    bool pendingPowerOff_ = false;
    bool looking_ = false;
    QObject pendingContext_;  // the connections of a kept request
    QElapsedTimer requestedAt_;  // the first request to end
};

}  // namespace corvane
