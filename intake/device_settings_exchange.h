#pragma once
// The device programmer's whole exchange with the remote service: the
// connection, the object's login, then command 17 (settings for update)
// and command 1 (actual settings). It runs in a worker and hands back what
// came and where it stopped; the window shows the lines and the records.
#include "intake/device_settings_fetch.h"

#include <QByteArray>
#include <QString>

namespace corvane {

class ServiceReport;
class ServiceSock;
struct obj;

enum class ProgrammerStep { None, Connection, Login, Send, Reply };

struct ProgrammerFetch {
    ProgrammerStep failed = ProgrammerStep::None;
    quint8 failedCommand = 0;  // 17 or 1 for a failed send or reply
    bool updateCame = false;   // a settings frame answered command 17
    bool actualCame = false;   // ... command 1
    QByteArray update;
    QByteArray actual;
};

// The step's word for the error balloon.
QString programmerStepText(ProgrammerStep step);

// The exchange; the connection stays open when both replies came. Settings
// for update that fail the field check (updateSettingsPass over the
// object's record) end it before command 1.
ProgrammerFetch fetch_device_settings(ServiceSock& sock, const obj& object, quint32 devicePassword,
                                      ServiceReport& report, int seconds);

// What the programmer window asks of the service (the running program's
// service account; tests may give their own).
class ProgrammerService {
public:
    virtual ~ProgrammerService() = default;
    virtual ProgrammerFetch load_options(const obj& object) = 0;
    // send_tarvisk5 with the device settings; true when the service acknowledged.
    virtual bool upload_device_settings(const obj& object) = 0;
};

}  // namespace corvane
