#pragma once
#include <functional>
// The program's side of the remote service client, on the main thread:
// what an exchange copies before it starts in a worker (the settings and
// the session flags, the control shared with the client, the report to the
// status log, errors panel and balloon), the break button relayed to the
// running exchange, and the close at shutdown.
//
// The break button sets the session's flags on the main thread; while an
// exchange runs, a timer here copies a newly set flag into the control the
// worker reads, so read_bytes returns "BREAK" within a tick.
#include "intake/service_config.h"
#include "intake/service_report.h"
#include "intake/service_sock.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace corvane {

class ServiceLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kBreakRelayMs = 50;

    ServiceLink(const Settings& settings, Session& session, ServiceReport& report,
                QObject* parent = nullptr);

    // The service and proxy settings and the session flags of now.
    ServiceConfig config() const;
    const std::shared_ptr<ServiceControl>& control() const { return control_; }
    // Safe to call from the worker that runs the exchange.
    ServiceReport& report() { return report_; }

    // An exchange starts or ends (main thread). Starting clears the break
    // flags, as every long operation does, and relays the next press.
    void beginExchange();
    void endExchange();
    // Runs `work` in a worker thread of its own between beginExchange and
    // endExchange; the calling (main) thread waits with its events running.
    // False when the program's end cut it short (the link was closed to end
    // it): the caller then goes no further.
    bool runExchange(const std::function<void()>& work);
    bool exchangeRunning() const { return running_ > 0; }

    // Shutdown: every running exchange gives up its wait, none starts.
    void close_sock();

private:
    void relayBreak();

    const Settings& settings_;
    Session& session_;
    ServiceReport& report_;
    std::shared_ptr<ServiceControl> control_ = std::make_shared<ServiceControl>();
    QTimer breakRelay_;
    int running_ = 0;
    bool lastBreak_ = false;
};

}  // namespace corvane
