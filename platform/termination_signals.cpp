/*
 * Carries signals from the handler into the Qt event loop: onSignal() writes the signal number as
 * one byte into a socket pair, and a notifier on the other end runs readSignal(), which emits
 * received().
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {
namespace {

int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe work here: one byte into the pipe.
void onSignal(int sig)
{
    const unsigned char b = static_cast<unsigned char>(sig);
    const ssize_t n = ::write(g_fds[0], &b, 1);
    (void)n;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance stays uninstalled, so its destructor leaves the first one's handlers
    // alone.
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction sa {};
    sa.sa_handler = &corvane::onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    // Default handling returns before the descriptors close, so that no later signal writes to a
    // closed one.
    for (int sig : kSignals)
        ::signal(sig, SIG_DFL);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char b = 0;
    // Several signals may be waiting; the non-blocking read ends the loop once they are drained.
    while (::read(g_fds[1], &b, 1) == 1) {
        emit received(b);
    }
}

}  // namespace corvane
