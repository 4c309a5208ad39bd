// The whole program wired as the entry wires it, for the benchmarks that
// run it: the App with every window, the main window and the WiredProgram,
// in data-source mode 3 on a BenchDatabase's private server, the local
// connection open, the forms made and the program no longer busy. A balloon
// is printed on stderr and answered OK; the run is the only copy of the
// program and never ends the process.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app/program.h"
#include "app/wired_program.h"
#include "shell/app.h"

namespace corvane {

class BenchDatabase;
class TForm1;

class BenchProgram {
public:
    BenchProgram();
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // Sets the settings up (then `configure` may change them), makes the
    // windows and wires the program to `database`. False with *error.
    bool start(BenchDatabase& database, QString* error, const std::function<void(Settings&)>& configure = {});

    App app;
    TForm1* form1() const { return form1_; }
    WiredProgram& wired() { return *wired_; }

private:
    struct OneCopy final : ProgramProcess {
        int runningCopies() override { return 1; }
        void endProcess() override;
        bool startAgain(const StartCommand&) override { return false; }
    };
    OneCopy process_;
    TForm1* form1_ = nullptr;
    std::unique_ptr<WiredProgram> wired_;
};

}  // namespace corvane
