/*
 * Carries out the database requests of the options dialog's Apply and attaches the program's parts
 * to that dialog. Apply reaches the database object through the pointer set in wireOptionsApply,
 * and the page's buttons reach the base tools the same way. Both pointers are borrowed from
 * Program, so unwireOptionsApply has to run before those parts are destroyed.
 */
#include "app/program_options.h"

#include "app/program.h"
#include "app/program_bases.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "platform/private_db_server.h"
#include "shell/app.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {
namespace {

// Clearing privateServer marks these as parameters for a server reached by host and port, not the
// program's own.
ConnectionParams networkedServer(const ServerValues& server)
{
    ConnectionParams p;
    p.privateServer = false;
    p.host = server.host;
    p.port = server.port;
    p.user = server.user;
    p.password = server.password;
    return p;
}

}  // namespace

ProgramOptionsDb::ProgramOptionsDb(App& app, Program& program) : app_(app), program_(program) {}

// The trial uses a connection of its own, local to this call. The error text is written only on
// failure, and error may be null.
bool ProgramOptionsDb::testConnection(const ServerValues& server, QString* error)
{
    ScopedConnection c(networkedServer(server), QStringLiteral("options_test"));
    if (!c.isOpen() && error)
        *error = QStringLiteral("Сервер %1:%2 не отвечает: %3").arg(server.host).arg(server.port).arg(c.error());
    return c.isOpen();
}

// With the embedded server switched on, the values from the dialog are ignored and the local
// socket is used; its path is empty when no private server object exists.
bool ProgramOptionsDb::createDatabase(const ServerValues& server, const QString& name)
{
    App& app = app_;
    PrivateDbServer* privateServer = program_.privateServer();
    const ConnectionParams params =
        app.settings.useEmbeddedServer
            ? ConnectionParams::local(app.settings, privateServer ? privateServer->socketPath() : QString())
            : networkedServer(server);
    // Apply offers only names the server's program databases do not include.
    return program_.bases().creation().createBase(params, name, false);
}

void ProgramOptionsDb::resetRemoteUserId()
{
    app_.session.remoteUserId = -1;
}

void Program::wireOptionsApply()
{
    if (auto* options = app_.forms.fmOptions.data()) {
        if (OptionsApply* applier = options->applier())
            applier->parts.database = optionsParts_.get();
        options->setBaseTools(basesParts_.get());
    }
}

// Each pointer is cleared only if it is still this program's own, so parts that something else has
// set since stay in place.
void Program::unwireOptionsApply()
{
    if (auto* options = app_.forms.fmOptions.data()) {
        if (OptionsApply* applier = options->applier(); applier && applier->parts.database == optionsParts_.get())
            applier->parts.database = nullptr;
        if (options->baseTools() == basesParts_.get())
            options->setBaseTools(nullptr);
    }
}

}  // namespace corvane
