#pragma once
// The planner's optimisation of the working database: its program tables
// compacted where they have free space, with the data controls locked and
// the busy globe shown meanwhile, and the start, each table and the end in
// the status log.
#include <QString>

namespace corvane {

class App;
class DataModule;

class BaseOptimization {
public:
    BaseOptimization(App& app, DataModule& data);

    // Nothing without a connection. False with *error (naming the table)
    // when it failed.
    bool optimize(QString* error = nullptr);

private:
    App& app_;
    DataModule& data_;
};

}  // namespace corvane
