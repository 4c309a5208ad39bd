/*
 * Turns the values of the options controls into settings changes, or into a shutdown for a
 * restart. apply() runs the checks in a fixed order and returns at the first one that refuses.
 * settings_ stays untouched until no refusal is possible any more, so StayOpen leaves nothing to
 * undo. A changed server kind or database name ends in restart(), and everything else goes through
 * takeValues(). The pointers in parts may be null and are tested before each use, so the order of
 * the remaining calls holds without them.
 */
#include "shell/options_apply.h"
#include "shell/status_log.h"

#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {
namespace {

// A control that is not in the map gives an empty text, which looks the same as a control left
// empty. Callers that must tell the two apart test contains() first.
QString textOf(const OptionValues& values, const char* name)
{
    return values.value(QString::fromLatin1(name)).toString();
}

}  // namespace

bool isValidDatabaseName(const QString& name)
{
    // The empty test has to come first, because at(0) needs at least one character.
    if (name.isEmpty() || (name.at(0) >= u'0' && name.at(0) <= u'9'))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Compared by code unit rather than with QChar::isLetter, which would also accept Cyrillic
        // letters. So "base1" passes, while "my_base" and "1base" do not.
        const bool latin = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        const bool digit = u >= u'0' && u <= u'9';
        if (!latin && !digit)
            return false;
    }
    return true;
}

QStringList OptionsApplyParts::missing() const
{
    QStringList out;
    if (!shell)
        out << QStringLiteral("OptionsShell");
    if (!map)
        out << QStringLiteral("OptionsMap");
    if (!program)
        out << QStringLiteral("OptionsProgram");
    if (!database)
        out << QStringLiteral("OptionsDatabase");
    return out;
}

// The settings, session and balloon are held by reference and must outlive this object.
OptionsApply::OptionsApply(Settings& settings, Session& session, MessageBalloon& balloon, StatusLog* log)
    : settings_(settings), session_(session), balloon_(balloon), log_(log)
{
}

void OptionsApply::log(const QString& line) const
{
    if (log_)
        log_->Memo_Lines_Add(line);
}

void OptionsApply::restart(const QString& text)
{
    // Both flags must be set before save_params(), which skips the table params only while
    // noDatabase is set.
    session_.noDatabase = true;  // only the connection file is written
    session_.startAgain = true;  // the program starts itself again when it has ended
    if (parts.shell)
        parts.shell->save_params();
    // The closing flag is up and the timers are stopped before the balloon, which is modal and may
    // stay open for as long as the user likes. shutdown() comes last, once the balloon has
    // returned.
    session_.closing = true;
    if (parts.shell)
        parts.shell->timers_off();
    balloon_.ask(restr(kRestartTitle), text, BalloonKind::Warning, BalloonButtons::Ok);
    if (parts.program)
        parts.program->shutdown();
}

void OptionsApply::noteLocalTcp(const QString& host, int port) const
{
    // Only writes a log line; host and port stay as they are. " LocalHost" with port 3307 is
    // reported, the same host with 3306 is not.
    if (!settings_.useEmbeddedServer && port != 3306
        && host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        log(QStringLiteral("Сервер localhost с портом %1: подключение по TCP к 127.0.0.1").arg(port));
}

ApplyOutcome OptionsApply::apply(const OptionValues& values, const QStringList& knownBases)
{
    // Cleared first, so that after an early return the accessors don't show the results of the
    // previous Apply.
    errors_.clear();
    fallbacks_.clear();

    // 1. The kind of database server changed: nothing else is taken.
    const bool embedded = values.value(QStringLiteral("chEmbedMysql"), settings_.useEmbeddedServer).toBool();
    // Past this block embedded equals settings_.useEmbeddedServer, so the later steps may use
    // either.
    if (embedded != settings_.useEmbeddedServer) {
        switchServerKind(values, embedded);
        return ApplyOutcome::Restart;
    }

    // 2. Every field before anything is taken, then the database name.
    if (!fieldsValid(values))
        return ApplyOutcome::StayOpen;
    // Trimmed once here; the same text is then checked, looked up in knownBases and compared with
    // the current name.
    const QString name = textOf(values, "cbBase_name").trimmed();
    if (!isValidDatabaseName(name)) {
        balloon_.ask(restr(kBadBaseNameTitle), restr(kBadBaseNameText), BalloonKind::Error,
                     BalloonButtons::Ok);
        return ApplyOutcome::StayOpen;
    }

    // 3. The server values; a changed networked server must answer first.
    ServerValues server;
    // A control missing from the map falls back to the current setting, so it doesn't count as a
    // server change.
    server.host = values.value(QStringLiteral("edHost_Name"), settings_.dbHost).toString();
    server.user = values.value(QStringLiteral("edHost_User"), settings_.dbUser).toString();
    server.password = values.value(QStringLiteral("edHost_Password"), settings_.dbPassword).toString();
    server.port = values.contains(QStringLiteral("edHost_Port"))
                      ? textOf(values, "edHost_Port").trimmed().toInt()
                      : settings_.dbPort;
    if (!embedded && !serverAnswers(server))
        return ApplyOutcome::StayOpen;

    // 4. A database the server does not have.
    if (!knownBases.contains(name) && !createDatabase(server, name))
        return ApplyOutcome::StayOpen;

    // 5. Another database: restart with the first user offered.
    if (name != settings_.dbName) {
        // Server, name and user must be in settings_ before restart(), which saves them.
        takeServer(server);
        settings_.dbName = name;
        settings_.lastUser = QStringLiteral("0");
        restart(restr(kBaseChangedText));
        return ApplyOutcome::Restart;
    }

    // 6. and 7.
    takeValues(values, name, server);
    return ApplyOutcome::Accepted;
}

void OptionsApply::switchServerKind(const OptionValues& values, bool embedded)
{
    // Returns no refusal: a typed value that can't be used is skipped and the old setting stays. A
    // port text of "70000" or "abc" leaves dbPort alone, and so does a missing port field.
    settings_.useEmbeddedServer = embedded;
    // The networked server's values typed beside the switch are kept for
    // the restart (they are written with the connection file).
    if (values.contains(QStringLiteral("edHost_Name")))
        settings_.dbHost = textOf(values, "edHost_Name").trimmed();
    if (values.contains(QStringLiteral("edHost_User")))
        settings_.dbUser = textOf(values, "edHost_User");
    if (values.contains(QStringLiteral("edHost_Password")))
        settings_.dbPassword = textOf(values, "edHost_Password");
    bool portOk = false;
    const int port = textOf(values, "edHost_Port").trimmed().toInt(&portOk);
    if (portOk && port > 0 && port <= 65535)
        settings_.dbPort = port;
    const QString name = textOf(values, "cbBase_name").trimmed();
    if (isValidDatabaseName(name))
        settings_.dbName = name;
    noteLocalTcp(settings_.dbHost, settings_.dbPort);
    restart(restr(kServerChangedText));
}

bool OptionsApply::fieldsValid(const OptionValues& values)
{
    errors_ = validateOptionValues(values);
    if (errors_.isEmpty())
        return true;
    QStringList lines;
    // Each refusal gets its own log line, but the user sees them all in one balloon.
    for (const OptionFieldError& e : errors_) {
        log(e.text);
        lines << e.text;
    }
    balloon_.ask(QString::fromUtf8(kTitleErrorLower), lines.join(QLatin1Char('\n')),
                 BalloonKind::Error, BalloonButtons::Ok);
    return false;
}

bool OptionsApply::serverAnswers(const ServerValues& server)
{
    const ServerValues current{settings_.dbHost, settings_.dbUser, settings_.dbPassword, settings_.dbPort};
    // Any difference in host, user, password or port calls for a test.
    if (server == current || !parts.database)
        return true;
    QString why;
    if (parts.database->testConnection(server, &why))
        return true;
    if (!why.isEmpty())
        log(why);
    balloon_.ask(restr(kServerFailedTitle), restr(kServerFailedText), BalloonKind::Error,
                 BalloonButtons::Ok);
    return false;
}

bool OptionsApply::createDatabase(const ServerValues& server, const QString& name)
{
    const int answer = balloon_.ask(restr(kCreateBaseTitle), restr(kCreateBaseText),
                                    BalloonKind::Confirmation, BalloonButtons::YesNo);
    // Only Yes goes on; a balloon that could not be shown returns 0 and so creates nothing.
    if (!MessageBalloon::confirmed(answer))
        return false;
    if (!parts.database) {
        log(QStringLiteral("База данных %1 не создана: создание недоступно").arg(name));
        return false;
    }
    return parts.database->createDatabase(server, name);
}

void OptionsApply::takeServer(const ServerValues& server)
{
    settings_.dbHost = server.host;
    settings_.dbUser = server.user;
    settings_.dbPassword = server.password;
    settings_.dbPort = server.port;
}

void OptionsApply::takeValues(const OptionValues& values, const QString& name, const ServerValues& server)
{
    // 6. Everything into the settings, with the side effects. A number
    // field out of range takes its default, and the user hears why.
    fallbacks_ = numberEditFallbacks(values);
    // The fields are marked before the balloon opens, so the user sees them while reading the
    // reasons.
    if (!fallbacks_.isEmpty()) {
        if (parts.shell)
            parts.shell->fellBack(fallbacks_);
        QStringList lines;
        for (const OptionFieldError& f : fallbacks_) {
            log(f.text);
            lines << f.text;
        }
        balloon_.ask(QString::fromUtf8(kTitleNotice), lines.join(QLatin1Char('\n')), BalloonKind::Warning,
                     BalloonButtons::Ok);
    }
    takeServer(server);
    // Works on a copy because values is const. The copy carries the trimmed name that passed the
    // check, so " base1 " is handed on as "base1".
    OptionValues rest = values;
    rest.insert(QStringLiteral("cbBase_name"), name);
    copyOptionValues(rest, settings_);
    if (parts.database)
        parts.database->resetRemoteUserId();  // chIgnore and spTimeOut change what the remote side is asked
    // From here the switches are read from settings_, not from values, so these calls must follow
    // copyOptionValues().
    if (parts.shell)
        parts.shell->alarmsSwitched(settings_.useAlarms);
    if (parts.map)
        parts.map->scrollBars(settings_.scrollButtons);
    if (parts.map)
        parts.map->dopInfo(settings_.scaleExtraInfo);
    if (parts.shell)
        parts.shell->player(settings_.showPlayer);

    // 7. Language, save, filters, map picture.
    if (parts.shell)
        parts.shell->setlanguage(int(settings_.language));
    if (parts.shell)
        parts.shell->save_params();
    if (parts.shell)
        parts.shell->refresh_filters();
    if (parts.shell)
        parts.shell->clear_image();
    if (parts.database)
        parts.database->resetRemoteUserId();
}

}  // namespace corvane
