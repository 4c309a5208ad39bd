/*
 * Runs the programmer's conversation with the service as one straight sequence: connect if needed,
 * log in, then ask for two settings records over the same socket. Each stage that fails writes its
 * ProgrammerStep into the result and ends the sequence, so the caller learns where it stopped and
 * keeps what had already come. programmerStepText turns that step into a word for display.
 */
#include "intake/device_settings_exchange.h"

#include "data/objects.h"
#include "intake/device_program.h"
#include "intake/service_login.h"
#include "intake/service_sock.h"

namespace corvane {

QString programmerStepText(ProgrammerStep step)
{
    switch (step) {
    case ProgrammerStep::Connection:
        return QStringLiteral("подключение к сервису");
    case ProgrammerStep::Login:
        return QStringLiteral("авторизация");
    case ProgrammerStep::Send:
        return QStringLiteral("передача запроса");
    case ProgrammerStep::Reply:
        return QStringLiteral("ответ сервиса");
    case ProgrammerStep::None:
        break;
    }
    // None gives a null string, so a caller can tell "nothing failed" from a named step.
    return QString();
}

ProgrammerFetch fetch_device_settings(ServiceSock& sock, const obj& object, quint32 devicePassword,
                                      ServiceReport& report, int seconds)
{
    ProgrammerFetch out;
    // A socket that is already connected is used as it is.
    if (!sock.connected() && !sock.connect_service()) {
        sock.close_sock();
        out.failed = ProgrammerStep::Connection;
        return out;
    }
    if (!aut_service2(sock, object, false, report)) {
        out.failed = ProgrammerStep::Login;
        return out;
    }
    // The order matters: the reply to the first command decides whether the second is sent.
    for (const quint8 command : {kCommandUpdateSettings, kCommandActualSettings}) {
        QByteArray record;
        const SettingsFetch got = fetch_settings_record(sock, command, devicePassword, seconds, &record);
        if (got == SettingsFetch::NotSent || got == SettingsFetch::NoReply) {
            out.failed = got == SettingsFetch::NotSent ? ProgrammerStep::Send : ProgrammerStep::Reply;
            out.failedCommand = command;
            return out;
        }
        // A valid reply of another kind is no failure: its "came" flag stays false and the loop
        // goes on.
        if (got != SettingsFetch::Settings)
            continue;
        if (command == kCommandUpdateSettings) {
            // Filled before the check, so refused settings still reach the caller, with failed
            // left at None.
            out.updateCame = true;
            out.update = record;
            // Settings for update that fail the field check are neither
            // stored nor followed by the request for the actual settings.
            if (!updateSettingsPass(object.hard, record))
                return out;
        } else {
            out.actualCame = true;
            out.actual = record;
        }
    }
    return out;
}

}  // namespace corvane
