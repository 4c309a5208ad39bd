#pragma once
// The program's own part of the orderly shutdown (ShutdownProgram): the
// objects' states saved, the tracker server button released, the database
// links closed, the workers awaited, the private server stopped, and the
// end of the process; and the options dialog's shutdown for a restart.
// Every step that waits on a database server waits within the close's
// bounds (Shutdown::savesDeadline() and the others), never on the main
// connection.
#include "shell/options_apply.h"
#include "shell/shutdown.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace corvane {

class App;
class ClosingStatesSave;
class LinkCutTimer;
class Program;

class ProgramShutdown : public ShutdownProgram, public OptionsProgram {
public:
    ProgramShutdown(App& app, Program& program);
    ~ProgramShutdown() override;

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
    // Waits, keeping the events running, until the close's saves on the
    // object-state and settings writers have landed or the saves' bound has
    // passed; what has not landed by then goes into unsaved_.
    void finishSaves();
    // Something was given up at its bound: the links still open are cut,
    // so that no thread waits on the server any longer.
    void giveUp();

    App& app_;
    Program& program_;
    // What the shutdown could not save, said in a message before the end.
    QStringList unsaved_;
    // The close's objects save, started and awaited.
    std::unique_ptr<ClosingStatesSave> objectsSave_;
    bool gaveUp_ = false;
    // Cuts the links still open once the workers' bound has passed, while
    // the close runs.
    std::unique_ptr<LinkCutTimer> linkCut_;
};

}  // namespace corvane
