/*
 * Empties or changes an account on the remote service, and sends or fetches an object's device
 * settings. exchange() picks the path by the configured source: commands over a ServiceSock
 * (service_delete, service_change) or statements on the remote database (remote_delete,
 * remote_change). Both paths give an AccountOutcome, which report() turns into a box, a log line
 * or the lamp's failure flag. The methods copy what they need from the settings before the work
 * starts and run it through inWorker(), whose running_ flag makes the entry points refuse a second
 * exchange meanwhile.
 */
#include "intake/service_account.h"

#include "data/bound_statement.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "intake/remote_unreachable_text.h"
#include "intake/service_frames.h"
#include "intake/service_link.h"
#include "intake/service_login.h"
#include "intake/service_outcome.h"
#include "intake/service_sock.h"
#include "intake/settings_upload.h"
#include "intake/tracker_packet.h"
#include "shell/app.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/options_sources.h"
#include "shell/rights_blob.h"
#include "shell/settings.h"

#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace corvane {

namespace {

constexpr int kDemoCleanTitle = 1147, kDemoClean = 1148;
constexpr int kSureTitle = 1149, kSure = 1150;
constexpr int kNoUserTitle = 1151, kNoUser = 1152;
constexpr int kBadPasswordTitle = 1153, kBadPassword = 1154;
constexpr int kCleaned = 1155;
constexpr int kDemoChangeTitle = 1156, kDemoChange = 1157;
constexpr int kChangeNoUserTitle = 1174, kChangeNoUser = 1175;
constexpr int kChangeBadTitle = 1176, kChangeBad = 1177;
constexpr int kChanged = 1178;

}  // namespace

// Returns the number of the text for the first check that fails, or 0 when all pass; the caller
// takes the box's title from the number just below. Each pair is compared before its first field
// is tested for emptiness, so one empty test covers both fields: new passwords "a" and "" give
// 1163, two empty ones give 1167.
int firstFailingCheck(const CredentialChange& c, const QString& servicePassword, const QString& devicePassword)
{
    if (c.oldPassword != servicePassword)
        return 1159;
    if (c.oldDevicePassword != devicePassword)
        return 1161;
    if (c.newPassword1 != c.newPassword2)
        return 1163;
    if (c.newLogin1 != c.newLogin2)
        return 1165;
    if (c.newPassword1.isEmpty())
        return 1167;
    if (c.newLogin1.isEmpty())
        return 1169;
    if (c.newDevice1 != c.newDevice2)
        return 1171;
    if (c.newDevice1.isEmpty())
        return 1173;
    return 0;
}

AccountOutcome service_delete(ServiceSock& sock, ServiceReport& report, int seconds)
{
    if (!aut_service(sock, report))
        return linkFailure<AccountOutcome>(sock, {});
    // The payload is a field of the socket object and outlasts a command, so it is emptied here
    // for DEL, which takes none.
    sock.txPayload.clear();
    if (!sock.send_buf("DEL"))
        return linkFailure<AccountOutcome>(sock, QStringLiteral("запрос удаления не отправлен"));
    const QByteArray reply = sock.read_bytes(false, seconds);
    sock.serviceReplyText = getstr(reply);
    // Silence within `seconds` counts the same as a refusal: without DELY the outcome is a link
    // failure and `done` stays unset.
    if (reply.isEmpty() || !replyIs(reply, "DELY"))
        return linkFailure<AccountOutcome>(sock, QStringLiteral("сервис не подтвердил удаление"));
    sock.close_sock();
    AccountOutcome o;
    o.done = true;
    return o;
}

AccountOutcome service_change(ServiceSock& sock, ServiceReport& report, const QString& login,
                              const QString& password, const QString& devicePassword, int seconds)
{
    if (!aut_service(sock, report))
        return linkFailure<AccountOutcome>(sock, {});
    QByteArray payload = aut_payload(login, password);
    // The length goes into a single byte, so the text is cut to 255 after the conversion, when one
    // character is one byte. A password of six characters becomes the byte 6, its six bytes and
    // the closing zero.
    const QByteArray device = toCp1251(devicePassword).left(255);
    payload.append(char(device.size()));
    payload.append(device);
    payload.append(char(0));
    sock.txPayload = payload;
    if (!sock.send_buf("CHA"))
        return linkFailure<AccountOutcome>(sock, QStringLiteral("запрос смены не отправлен"));
    const QByteArray reply = sock.read_bytes(false, seconds);
    sock.serviceReplyText = getstr(reply);
    if (reply.isEmpty() || !replyIs(reply, "CHAY"))
        return linkFailure<AccountOutcome>(sock, QStringLiteral("сервис не подтвердил смену"));
    sock.close_sock();
    AccountOutcome o;
    o.done = true;
    return o;
}

// Early returns that set only `why` leave the verdict at its initial value; acceptedServiceUser()
// passes `why` on for Verdict::Failed alone. The name is bound, and only the first row found is
// looked at.
ServiceUserCheck checkServiceUser(QSqlDatabase& db, const QString& login, const QString& password,
                                  bool unreadPasswordFails)
{
    using Verdict = ServiceUserCheck::Verdict;
    ServiceUserCheck c;
    QSqlQuery q(db);
    if (const BoundResult r = execBound(q, QStringLiteral("SELECT uid, pwd FROM service_users WHERE name=?"), {login});
        !r.ok) {
        c.why = r.error;
        return c;
    }
    if (!q.next()) {
        c.verdict = Verdict::NoUser;
        return c;
    }
    // A NULL password reads as an empty string, so without this test it would match an empty
    // `password` and count as a wrong one otherwise. Callers that pass false accept that.
    if (unreadPasswordFails && q.value(1).isNull()) {
        c.why = QStringLiteral("пароль пользователя не прочитан");
        return c;
    }
    if (q.value(1).toString() != password) {
        c.verdict = Verdict::BadPassword;
        return c;
    }
    bool ok = false;
    c.uid = q.value(0).toLongLong(&ok);
    if (!ok) {
        c.why = QStringLiteral("номер пользователя не разобран");
        // A failed toLongLong() gives 0, which could pass for a real account number, so the uid is
        // put back to -1.
        c.uid = -1;
        return c;
    }
    c.verdict = Verdict::Ok;
    return c;
}

// Fills title and text for an unknown user or a wrong password, and `why` for a failed check,
// leaving the others as they were. report() relies on this split: a title leads to a box, a lone
// `why` to the log.
bool acceptedServiceUser(const ServiceUserCheck& user, const ServiceUserTexts& texts, int& title, int& text,
                         QString& why)
{
    switch (user.verdict) {
    case ServiceUserCheck::Verdict::Ok: return true;
    case ServiceUserCheck::Verdict::Failed: why = user.why; return false;
    case ServiceUserCheck::Verdict::NoUser:
        title = texts.noUserTitle;
        text = texts.noUser;
        return false;
    case ServiceUserCheck::Verdict::BadPassword:
        title = texts.badPasswordTitle;
        text = texts.badPassword;
        return false;
    }
    return false;
}

AccountOutcome remote_delete(QSqlDatabase& db, const QString& login, const QString& password)
{
    AccountOutcome o;
    const ServiceUserCheck user = checkServiceUser(db, login, password, false);
    if (!acceptedServiceUser(user, {kNoUserTitle, kNoUser, kBadPasswordTitle, kBadPassword}, o.title, o.text, o.why))
        return o;
    const qint64 uid = user.uid;
    QSqlQuery del(db);
    // A table name cannot be bound, so the number is put into the text; it has been parsed as an
    // integer, so no other text can get in. Account 7 gives DELETE FROM user7, which empties the
    // table but keeps it and the account's row in service_users.
    if (!del.exec(QStringLiteral("DELETE FROM user%1").arg(uid))) {
        o.why = del.lastError().text();
        return o;
    }
    o.done = true;
    return o;
}

AccountOutcome remote_change(QSqlDatabase& db, const QString& login, const QString& password,
                             const QString& newLogin, const QString& newPassword, const QString& newDevicePassword)
{
    AccountOutcome o;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT pwd FROM service_users WHERE name=?"));
    q.addBindValue(login);
    if (!q.exec()) {
        o.why = q.lastError().text();
        return o;
    }
    if (!q.next()) {
        o.title = kChangeNoUserTitle;
        o.text = kChangeNoUser;
        return o;
    }
    if (q.value(0).toString() != password) {
        o.title = kChangeBadTitle;
        o.text = kChangeBad;
        return o;
    }
    QSqlQuery up(db);
    // The name occurs twice: the second placeholder takes the new login, the last one the old
    // login that finds the row. Swapping these binds would look for an account under the new name.
    up.prepare(QStringLiteral("UPDATE service_users SET pwd=?, name=?, hard_pwd=? WHERE name=?"));
    up.addBindValue(newPassword);
    up.addBindValue(newLogin);
    up.addBindValue(newDevicePassword);
    up.addBindValue(login);
    if (!up.exec()) {
        o.why = up.lastError().text();
        return o;
    }
    o.done = true;
    return o;
}

ServiceAccount::ServiceAccount(App& app, ServiceLink& link, LinkState& lamp, DataModule* data)
    : app_(app), link_(link), lamp_(lamp), data_(data)
{
}

// The work passed in captures the caller's locals by reference, so runExchange() must not return
// before the work has ended. running_ is not tested here: each entry point has to do so before it
// calls.
void ServiceAccount::inWorker(const std::function<void()>& work)
{
    running_ = true;
    link_.runExchange(work);
    running_ = false;
}

bool ServiceAccount::send_tarvisk5(const obj& object, bool withDeviceSettings)
{
    if (running_)
        return false;
    const ServiceConfig config = link_.config();
    const std::shared_ptr<ServiceControl> control = link_.control();
    ServiceReport& report = link_.report();
    const ConnectionParams local = data_ ? data_->localParams() : ConnectionParams();
    // The work uses this copy, so it does not depend on the caller's object staying unchanged
    // during the exchange.
    const obj copy = object;
    bool sent = false;
    inWorker([&] {
        const QString name = ConnectionFactory::uniqueName(QStringLiteral("settings_upload"));
        {
            QSqlDatabase db = ConnectionFactory(local).openThreadConnection(name);
            ServiceSock sock(config, control);
            sent = corvane::send_tarvisk5(sock, db, copy, withDeviceSettings, report);
        }
        // Closed only after the block above has destroyed `db` and the socket: Qt requires that no
        // QSqlDatabase handle to a named connection is left when it is removed.
        ConnectionFactory::closeThreadConnection(name);
    });
    if (!sent)
        lamp_.linkFailed = true;
    return sent;
}

ProgrammerFetch ServiceAccount::load_options(const obj& object)
{
    ProgrammerFetch out;
    if (running_) {
        // A busy link is reported as a failed connection step, the one failure that leaves the
        // lamp alone.
        out.failed = ProgrammerStep::Connection;
        return out;
    }
    const ServiceConfig config = link_.config();
    const std::shared_ptr<ServiceControl> control = link_.control();
    ServiceReport& report = link_.report();
    const quint32 password = tracker_device_password(app_.settings.devicePassword);
    const obj copy = object;
    inWorker([&] {
        ServiceSock sock(config, control);
        out = fetch_device_settings(sock, copy, password, report, kReplySeconds);
    });
    if (out.failed != ProgrammerStep::None && out.failed != ProgrammerStep::Connection)
        lamp_.linkFailed = true;
    return out;
}

AccountOutcome ServiceAccount::exchange(bool deletion, const CredentialChange& change)
{
    // The account of the first generation: on the service's database or
    // through the service.
    const SourceKind& source = sourceKind(app_.settings.source());
    AccountOutcome outcome;
    // Other sources have no account to reach here, so nothing is sent and the outcome counts as
    // done; changeCredentials() then goes on to save the new values in the settings alone.
    if (source.serviceGeneration() != 1) {
        outcome.done = true;
        return outcome;
    }
    const ServiceConfig config = link_.config();
    const ConnectionParams remote = ConnectionParams::remote(app_.settings);
    const std::shared_ptr<ServiceControl> control = link_.control();
    ServiceReport& report = link_.report();
    const QString login = app_.settings.serviceLogin;
    const QString password = app_.settings.servicePassword;
    const bool throughService = source.channel() == SourceChannel::Service;
    inWorker([&] {
        if (throughService) {
            ServiceSock sock(config, control);
            outcome = deletion ? service_delete(sock, report, kReplySeconds)
                               : service_change(sock, report, change.newLogin1, change.newPassword1,
                                                change.newDevice1, kReplySeconds);
            return;
        }
        // When the connection does not open, neither function runs, and the outcome carries the
        // box for an unreachable database with the driver's reason in `why`.
        outcome = onRemoteDatabase<AccountOutcome>(remote, QStringLiteral("account_remote"), [&](QSqlDatabase& db) {
            return deletion ? remote_delete(db, login, password)
                            : remote_change(db, login, password, change.newLogin1, change.newPassword1,
                                            change.newDevice1);
        });
    });
    return outcome;
}

// A title number other than 0 selects the box, with `why` in brackets after its text; without a
// title, `why` goes to the log and the error panel. An outcome with neither shows nothing, which
// leaves the success message to the caller.
void ServiceAccount::report(const AccountOutcome& o)
{
    if (o.linkFailed)
        lamp_.linkFailed = true;
    if (o.title != 0) {
        QString text = restr(o.text);
        if (!o.why.isEmpty())
            text += QStringLiteral(" (") + o.why + QLatin1Char(')');
        app_.balloon.ask(restr(o.title), text, BalloonKind::Error, BalloonButtons::Ok);
    } else if (!o.why.isEmpty()) {
        const QString line = QStringLiteral("Операция на удаленном сервере не выполнена: ") + o.why;
        app_.Memo_Lines_Add(line);
        app_.errors_Lines_Add(line);
    }
}

void ServiceAccount::blCleanClick()
{
    if (running_ || app_.users.rightDenied(RightDeleteRemote))
        return;
    // The demo account is turned away before the question is asked, so its user never confirms a
    // deletion that would then be refused.
    if (app_.settings.serviceLogin == QLatin1String(kDemoLogin)) {
        app_.balloon.ask(restr(kDemoCleanTitle), restr(kDemoClean), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    if (!MessageBalloon::confirmed(
            app_.balloon.ask(restr(kSureTitle), restr(kSure), BalloonKind::Warning, BalloonButtons::YesNo)))
        return;
    const AccountOutcome o = exchange(true, {});
    report(o);
    if (o.done)
        app_.OperationComplete(restr(kCleaned));
}

bool ServiceAccount::changeAllowed()
{
    if (running_)
        return false;
    if (app_.settings.serviceLogin == QLatin1String(kDemoLogin)) {
        app_.balloon.ask(restr(kDemoChangeTitle), restr(kDemoChange), BalloonKind::Warning, BalloonButtons::Ok);
        return false;
    }
    return true;
}

bool ServiceAccount::changeCredentials(const CredentialChange& change)
{
    if (running_)
        return false;
    // The old passwords are compared with the saved settings, so a mistyped one is caught before
    // anything is sent.
    const int failing = firstFailingCheck(change, app_.settings.servicePassword, app_.settings.devicePassword);
    if (failing != 0) {
        // Titles sit one number below their texts: 1159, a wrong old password, is shown under
        // title 1158.
        app_.balloon.ask(restr(failing - 1), restr(failing), BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    const AccountOutcome o = exchange(false, change);
    report(o);
    if (!o.done)
        return false;
    // The settings take the new values only after the remote side has accepted them; set earlier,
    // a failed exchange would leave the program with credentials the account does not have. They
    // must be in place before save_params() is called.
    app_.settings.servicePassword = change.newPassword1;
    app_.settings.serviceLogin = change.newLogin1;
    app_.settings.devicePassword = change.newDevice1;
    app_.seams.shell.save_params();
    app_.OperationComplete(restr(kChanged));
    return true;
}

}  // namespace corvane
