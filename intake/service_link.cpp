#include "intake/service_link.h"

#include "platform/worker_call.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {

ServiceLink::ServiceLink(const Settings& settings, Session& session, ServiceReport& report, QObject* parent)
    : QObject(parent), settings_(settings), session_(session), report_(report)
{
    breakRelay_.setInterval(kBreakRelayMs);
    connect(&breakRelay_, &QTimer::timeout, this, &ServiceLink::relayBreak);
}

ServiceConfig ServiceLink::config() const { return ServiceConfig::from(settings_, session_); }

void ServiceLink::beginExchange()
{
    if (running_++ == 0) {
        session_.clearBreakFlags();
        lastBreak_ = false;
        breakRelay_.start();
    }
}

void ServiceLink::endExchange()
{
    if (running_ > 0 && --running_ == 0)
        breakRelay_.stop();
}

void ServiceLink::relayBreak()
{
    if (session_.breakRequested && !lastBreak_)
        control_->requestBreak();
    lastBreak_ = session_.breakRequested;
}

void ServiceLink::close_sock()
{
    breakRelay_.stop();
    control_->close();
}

bool ServiceLink::runExchange(const std::function<void()>& work)
{
    beginExchange();
    // The work fills the caller's variables: when the program is ending the
    // link is closed, which ends the exchange at once, and it is waited for.
    const bool ended = waitForWorkerStopping(work, [this] { control_->close(); });
    endExchange();
    return ended;
}

}  // namespace corvane
