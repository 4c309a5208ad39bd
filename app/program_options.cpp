#include "app/program_options.h"

#include "app/first_run.h"
#include "app/program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "platform/private_db_server.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/settings_store.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {
namespace {

// restr1134: "Создание базы данных "" before the name of a made database.
constexpr int kBaseCreatedText = 1134;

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

bool ProgramOptionsDb::testConnection(const ServerValues& server, QString* error)
{
    ScopedConnection c(networkedServer(server), QStringLiteral("options_test"));
    if (!c.isOpen() && error)
        *error = QStringLiteral("Сервер %1:%2 не отвечает: %3").arg(server.host).arg(server.port).arg(c.error());
    return c.isOpen();
}

bool ProgramOptionsDb::createDatabase(const ServerValues& server, const QString& name)
{
    App& app = app_;
    PrivateDbServer* privateServer = program_.privateServer();
    const ConnectionParams params =
        app.settings.useEmbeddedServer
            ? ConnectionParams::local(app.settings, privateServer ? privateServer->socketPath() : QString())
            : networkedServer(server);
    const LogSink log = [&app](const QString& line, bool append) { app.statusLog.Memo_Lines_Add(line, append); };
    const FirstRunResult made = ensureProgramDatabase(params, name, settingsStartDataLines(app.settings), log);
    if (!made.ok) {
        const QString why = QStringLiteral("База данных %1 не создана: %2").arg(name, made.error);
        app.statusLog.Memo_Lines_Add(why);
        app.balloon.ask(QString::fromUtf8(kTitleErrorLower), why, BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    if (program_.data().isConnected())
        if (auto* options = app.forms.fmOptions.data())
            options->setBases(program_.data().FillBases());
    app.balloon.OperationComplete(restr(kBaseCreatedText) + name + u'"');
    return true;
}

void ProgramOptionsDb::resetRemoteUserId()
{
    app_.session.remoteUserId = -1;
}

void Program::wireOptionsApply()
{
    if (auto* options = app_.forms.fmOptions.data())
        if (OptionsApply* applier = options->applier())
            applier->parts.owed = optionsParts_.get();
}

void Program::unwireOptionsApply()
{
    if (auto* options = app_.forms.fmOptions.data())
        if (OptionsApply* applier = options->applier(); applier && applier->parts.owed == optionsParts_.get())
            applier->parts.owed = nullptr;
}

}  // namespace corvane
