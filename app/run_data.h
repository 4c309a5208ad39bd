#pragma once
// The run's data layer as the track and the remote download ask for it:
// the connections and the data steps of the start-up, the objects
// directory and the objects. In the program the data module and the
// program's parts answer it (programRunData); tests answer it on their
// private server. database() is the main thread's connection.
#include "data/connection.h"
#include "shell/database_connection.h"

#include <memory>
#include <optional>

namespace corvane {

class Program;

class RunData : public DatabaseConnection {
public:
    // The local connection's parameters (the workers open their own).
    virtual ConnectionParams localParams() const = 0;
    // The remote database's; none: those of the remote database settings.
    virtual std::optional<ConnectionParams> remoteParams() const { return std::nullopt; }
    // `refresh_bads`: the future-stamped points cleaned (default: nothing).
    virtual void refresh_bads() {}
    // Objects another workstation added to the directory join the list
    // (default: nothing).
    virtual void pickUpNewObjects() {}
    // save_all_objects on the connection in use (default: nothing).
    virtual void save_all_objects() {}
};

// The program's data module and parts; `program` outlives the answer.
std::shared_ptr<RunData> programRunData(Program& program);

}  // namespace corvane
