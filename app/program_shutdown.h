#pragma once
// The program's own part of the orderly shutdown (ShutdownProgram): the
// objects' states saved, the tracker server button released, the database
// links closed, the workers awaited, the private server stopped, and the
// end of the process.
#include "shell/shutdown.h"

namespace corvane {

class App;
class Program;

class ProgramShutdown : public ShutdownProgram {
public:
    ProgramShutdown(App& app, Program& program);

    void save_all_objects() override;
    bool serverButtonDown() override;
    void releaseServerButton() override;
    void disconnect_base() override;
    void disconnect_remote() override;
    void stopWorkers() override;
    void stopPrivateServer() override;
    void processEvents() override;
    void endProcess() override;

private:
    App& app_;
    Program& program_;
};

}  // namespace corvane
