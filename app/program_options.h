#pragma once
// The program's database work for the options dialog's Apply (OptionsDatabase):
// a changed networked server is tried before it is taken, a missing
// database is made on the server the dialog names (logged, reported, the
// list of databases refilled), and the remote user id is forgotten.
#include "shell/options_apply.h"

namespace corvane {

class App;
class Program;

class ProgramOptionsDb : public OptionsDatabase {
public:
    ProgramOptionsDb(App& app, Program& program);

    bool testConnection(const ServerValues& server, QString* error) override;
    bool createDatabase(const ServerValues& server, const QString& name) override;
    void resetRemoteUserId() override;

private:
    App& app_;
    Program& program_;
};

}  // namespace corvane
