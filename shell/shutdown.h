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
// What belongs to other subsystems is reached through the App's seams and
// the ShutdownHooks below (unset hooks do nothing).
#include <QString>

#include <functional>

namespace corvane {

class App;
class PowerOff;

struct ShutdownHooks {
    std::function<void()> save_all_objects;     // the status blob of every object the user sees
    std::function<bool()> serverButtonDown;     // btServer is down
    std::function<void()> releaseServerButton;  // set btServer up
    std::function<void()> get_pos_windows;      // window and panel layout into the settings
    std::function<void()> disconnect_base;      // the connection in use
    std::function<void()> disconnect_remote;    // sconnection
    std::function<void()> closeComPort;
    std::function<void()> stopPrerender;        // the pre-render thread, when mapRasterCache
    std::function<void()> stopWorkers;          // the database workers
    std::function<void()> stopPrivateServer;    // SHUTDOWN of the private server
    std::function<void()> processEvents;        // default QCoreApplication::processEvents()
    std::function<void()> endProcess;           // default QCoreApplication::exit(0)
};

class Shutdown {
public:
    // `powerOff` may be null (power-off requests are then logged and dropped).
    Shutdown(App& app, PowerOff* powerOff, ShutdownHooks hooks = {});

    ShutdownHooks& hooks() { return hooks_; }

    // The close request: "Вы уверены?" / "Закрыть программу?" (Yes/No).
    // Anything but No runs close_tarvisk(true, false). True when the window
    // may close.
    bool FormCloseQuery();

    void close_tarvisk(bool saveObjects, bool powerOff);

    // Stops the polling timers and pumps messages once.
    void timers_off();

    bool isRunning() const { return running_; }
    bool hasRun() const { return done_; }

private:
    // Runs one step; a failure is logged with the step's name.
    void step(const char* name, const std::function<void()>& fn);
    void pump();

    App& app_;
    PowerOff* powerOff_;
    ShutdownHooks hooks_;
    bool running_ = false;
    bool done_ = false;
};

}  // namespace corvane
