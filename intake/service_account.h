#pragma once
// The account operations of the remote service, behind the options
// dialog's buttons: the deletion of every message of the account on the
// remote side and the change of its login, password and device password.
// Mode 0 works on the remote database (service_users, user<uid>), mode 1
// through the service (DEL, CHA); other modes only change the local
// settings. The demonstration account is refused before anything is
// contacted.
//
// The exchanges run in a worker thread of their own (the service client
// and the remote connection are made there); the main thread waits in an
// event loop, so the window stays alive.
#include "intake/device_settings_exchange.h"
#include "shell/options_service.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace corvane {

class App;
class DataModule;
class ServiceLink;
class ServiceReport;
class ServiceSock;
struct LinkState;
struct obj;

// The first of the eight checks that fails: the number of its text (1159,
// 1161, ... 1173), or 0 when all pass.
int firstFailingCheck(const CredentialChange& c, const QString& servicePassword, const QString& devicePassword);

// What an exchange came to: done, or the balloon to show (title and text
// numbers), or a failed link.
struct AccountOutcome {
    bool done = false;
    bool linkFailed = false;
    int title = 0;  // a refusal's balloon, 0: none
    int text = 0;
    QString why;    // a failure not in the named texts
};

// Mode 1: login, then DEL or CHA; the connection is closed at the end.
AccountOutcome service_delete(ServiceSock& sock, ServiceReport& report, int seconds);
AccountOutcome service_change(ServiceSock& sock, ServiceReport& report, const QString& login,
                              const QString& password, const QString& devicePassword, int seconds);
// An account of the service's own database (mode 0): the `service_users`
// row of `login`, its password compared with `password`. A NULL password
// counts as empty unless `unreadPasswordFails`, when it is a failure.
struct ServiceUserCheck {
    enum class Verdict { Ok, Failed, NoUser, BadPassword };
    Verdict verdict = Verdict::Failed;
    qint64 uid = -1;
    QString why;  // Failed: the driver's text, or what could not be read
};
ServiceUserCheck checkServiceUser(QSqlDatabase& db, const QString& login, const QString& password,
                                  bool unreadPasswordFails);
// The balloon texts (numbers) of a refused account.
struct ServiceUserTexts {
    int noUserTitle = 0;
    int noUser = 0;
    int badPasswordTitle = 0;
    int badPassword = 0;
};
// False when `user` was not accepted: the refusal's balloon in `title` and
// `text`, or the failure in `why`.
bool acceptedServiceUser(const ServiceUserCheck& user, const ServiceUserTexts& texts, int& title, int& text,
                         QString& why);

// Mode 0 on an open connection to the service's database, bound values.
AccountOutcome remote_delete(QSqlDatabase& db, const QString& login, const QString& password);
AccountOutcome remote_change(QSqlDatabase& db, const QString& login, const QString& password,
                             const QString& newLogin, const QString& newPassword, const QString& newDevicePassword);

class ServiceAccount : public OptionsService, public ProgrammerService {
public:
    static constexpr int kReplySeconds = 5;

    // `data` gives the local connection's parameters (send_tarvisk5 reads
    // the object's row).
    ServiceAccount(App& app, ServiceLink& link, LinkState& lamp, DataModule* data = nullptr);

    // The object's settings record to the service (command 35), in a
    // worker; the link lamp lights when it failed. True when accepted.
    bool send_tarvisk5(const obj& object, bool withDeviceSettings);

    // The device programmer: both settings records of the object fetched
    // in a worker (the link lamp lights when the exchange failed), and the
    // upload of its settings with the device settings.
    ProgrammerFetch load_options(const obj& object) override;
    bool upload_device_settings(const obj& object) override { return send_tarvisk5(object, true); }

    void blCleanClick() override;
    bool changeAllowed() override;
    bool changeCredentials(const CredentialChange& change) override;

    bool running() const { return running_; }

private:
    // Runs `work` in a worker thread and waits for it with window messages.
    void inWorker(const std::function<void()>& work);
    AccountOutcome exchange(bool deletion, const CredentialChange& change);
    void report(const AccountOutcome& o);

    App& app_;
    ServiceLink& link_;
    LinkState& lamp_;
    DataModule* data_ = nullptr;
    bool running_ = false;
};

}  // namespace corvane
