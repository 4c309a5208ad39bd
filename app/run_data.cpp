#include "app/run_data.h"

#include "app/program.h"
#include "data/data_module.h"
#include "data/new_objects_queue.h"
#include "shell/startup_sequence.h"

namespace corvane {

namespace {

class ProgramRunData final : public RunData {
public:
    explicit ProgramRunData(Program& program) : program_(program) {}

    QSqlDatabase database() const override { return program_.data().db(); }
    ConnectionParams localParams() const override { return program_.data().localParams(); }
    // The same cleaning of future-stamped points as the start-up's.
    void refresh_bads() override
    {
        if (StartupProgram* p = program_.startup().parts().program)
            p->refresh_bads();
    }
    // A device another seat's tracker server added joins through the queue
    // of new objects, like one of this seat's own server. The directory is
    // read on the queue's worker, never on the main thread.
    void pickUpNewObjects() override { program_.newObjects().pickUpNotLoaded(); }
    void save_all_objects() override { program_.saveObjectStates(); }

private:
    Program& program_;
};

}  // namespace

std::shared_ptr<RunData> programRunData(Program& program)
{
    return std::make_shared<ProgramRunData>(program);
}

}  // namespace corvane
