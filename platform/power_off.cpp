/*
 * Runs external commands one after another until one exits with code 0, and collects a reason for
 * each that fails. The caller is blocked meanwhile, for up to about 37 s per command: 5 to start,
 * 30 to finish and 2 after a kill. The reasons reach *error only when no command succeeds; on
 * success it is left untouched.
 */
#include "platform/power_off.h"

#include <QProcess>

namespace corvane {

QList<SystemPowerOff::Command> SystemPowerOff::defaultCommands()
{
    return {{QStringLiteral("systemctl"), QStringLiteral("poweroff")},
            {QStringLiteral("shutdown"), QStringLiteral("-h"), QStringLiteral("now")}};
}

SystemPowerOff::SystemPowerOff(QList<Command> commands)
    : m_commands(std::move(commands))
{
}

bool SystemPowerOff::powerOff(QString* error)
{
    QStringList failures;
    for (const Command& command : m_commands) {
        if (command.isEmpty())
            continue;
        QProcess p;
        // Merged so that readAll() below also returns what the command writes to its error
        // channel.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A command that reads its standard input gets end of file at once instead of waiting for
        // an answer.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(command.first(), command.mid(1));
        if (!p.waitForStarted(5000)) {
            failures << QStringLiteral("%1: %2").arg(command.join(QLatin1Char(' ')), p.errorString());
            continue;
        }
        if (!p.waitForFinished(30000)) {
            p.kill();
            // Lets the killed process be collected before `p` is destroyed and the next command
            // starts.
            p.waitForFinished(2000);
            failures << QStringLiteral("%1: no answer within 30 s").arg(command.join(QLatin1Char(' ')));
            continue;
        }
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
        failures << QStringLiteral("%1: exit code %2%3")
                        .arg(command.join(QLatin1Char(' ')))
                        .arg(p.exitCode())
                        .arg(output.isEmpty() ? QString() : QStringLiteral(" (") + output + QLatin1Char(')'));
    }
    if (error)
        *error = failures.isEmpty() ? QStringLiteral("No power-off command is configured")
                                    : QStringLiteral("Cannot power off: ") + failures.join(QStringLiteral("; "));
    return false;
}

}  // namespace corvane
