#pragma once
// The work behind the remote-service buttons of the options dialog: the
// deletion of the account's messages on the remote side (blClean) and the
// change of the login, password and device password (btChange). The
// program implements it (it needs the service client and the remote
// database); the dialog shows its own change window and hands its fields
// over. A call returns when its exchange has ended; window messages run
// meanwhile.
#include <QString>

namespace corvane {

// The fields of the change window (TfmChangePassword).
struct CredentialChange {
    QString oldPassword;
    QString oldDevicePassword;
    QString newLogin1, newLogin2;
    QString newPassword1, newPassword2;
    QString newDevice1, newDevice2;
};

class OptionsService {
public:
    virtual ~OptionsService() = default;
    virtual void blCleanClick() = 0;
    // False (after the refusal) when the change may not start at all.
    virtual bool changeAllowed() = 0;
    // The checks, the exchange and the settings; true when the settings
    // took the new values.
    virtual bool changeCredentials(const CredentialChange& change) = 0;
};

}  // namespace corvane
