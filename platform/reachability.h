#pragma once
// Whether a host answers: what the Windows program learns from an ICMP echo
// before it connects somewhere. Tried in order: an ICMP echo through an
// unprivileged datagram socket; when the system does not permit those, a TCP
// connection to a port (a refused connection proves the host is there as
// well as an accepted one); when that gives no answer, the ping program.
#include <QString>

#include <functional>

namespace corvane {

class Reachability {
public:
    enum class Answer { Reachable, Unreachable, NotPermitted };

    // True when `host` (a name or an IPv4/IPv6 address) answers within about
    // `timeoutMs` per step. A name that does not resolve is unreachable;
    // a name that is not a well-formed host name is not even looked up.
    static bool ping(const QString& host, int timeoutMs = 1000, quint16 tcpPort = 80);

    // The answer of `probe` for `host`, asked on a worker thread while the
    // calling thread goes on with its events (timers, painting), for a
    // caller that must have the answer before it goes on: the probe may take
    // seconds. The calling thread returns only after the worker has ended.
    static bool askKeepingEventsAlive(const std::function<bool(const QString& host)>& probe,
                                      const QString& host);

    // The single steps, on an address in numeric form.
    static Answer icmpEcho(const QString& address, int timeoutMs);
    static Answer tcpProbe(const QString& address, quint16 port, int timeoutMs);
    static Answer pingProgram(const QString& address, int timeoutMs);

    // The first address of `host` in numeric form (IPv4 preferred); empty when
    // it does not resolve or is not a valid host name.
    static QString resolve(const QString& host);

    // Letters, digits, '-' and '_' in dot-separated labels of 1..63 characters, 253 at most.
    static bool isValidHostName(const QString& host);
};

}  // namespace corvane
