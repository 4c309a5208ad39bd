#pragma once
// The program's own part of the orderly shutdown (ShutdownProgram): the
// objects' states saved, the tracker server button released, the database
// links closed, the workers awaited, the private server stopped, and the
// end of the process; and the options dialog's shutdown for a restart.
#include "shell/options_apply.h"
#include "shell/shutdown.h"

#include <QStringList>

namespace corvane {

class App;
class Program;

class ProgramShutdown : public ShutdownProgram, public OptionsProgram {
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
    void endingBegins() override;

    // OptionsProgram: the orderly shutdown without saving.
    void shutdown() override;

private:
    App& app_;
    Program& program_;
    // What the shutdown could not save, said in a message before the end.
    QStringList unsaved_;
};

}  // namespace corvane
