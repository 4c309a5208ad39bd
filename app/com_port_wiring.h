#pragma once
// The COM port of data-source modes 2 and 5 joined to the program: the
// data-source switch opens it (SourceComPort), `btCOM` reopens it, the
// shutdown closes it, its timers stop with the other polling timers, and
// the receiver's fix goes into the labels lb1 .. lb5 of the panel
// paGPS_ext (ReceiverLines). Rows are stored for the object selected in
// the objects tree, on a connection of the port's writer made with the data
// module's parameters; their lines go to the
// incoming-messages window while it takes entries.
#include "intake/com_port.h"
#include "app/run_data.h"
#include "shell/shutdown.h"

#include <functional>
#include <memory>

namespace corvane {

class App;
class ReceiverLines;
class SourceModeButtons;
class TForm1;

class ComPortWiring : public ComPortHost, public ShutdownComPort {
public:
    struct Parts {
        std::function<int()> selectedObject;    // get_select_object
        std::function<IntakeObjects*()> objects;
        RunData* data = nullptr;  // where rows are stored (localParams)
        std::function<void()> refresh_bads;
        Shutdown* shutdown = nullptr;            // closes the port at the end
    };

    ComPortWiring(App& app, TForm1& form, SourceModeButtons& sources, Parts parts);
    ~ComPortWiring() override;
    ComPortWiring(const ComPortWiring&) = delete;
    ComPortWiring& operator=(const ComPortWiring&) = delete;

    ComPort& port() { return *port_; }

    // ComPortHost.
    int selectedObject() override;
    IntakeObjects* objects() override;
    ConnectionParams connection() override;
    bool messageLogOn() override;
    void addtotable(const mess_auto_array& entries) override;
    void refresh_bads() override;
    void status(const QString& line) override;
    void showFix(const NmeaPanel& panel) override;
    void showError(const QString& title, const QString& text) override;
    double localNow() override;

    // ShutdownComPort.
    void closeComPort() override;

private:
    App& app_;
    SourceModeButtons& sources_;
    Parts parts_;
    std::unique_ptr<ReceiverLines> lines_;
    std::unique_ptr<ComPort> port_;
};

}  // namespace corvane
