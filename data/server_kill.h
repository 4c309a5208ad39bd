#pragma once
// Ends sessions of this program on their server, from a connection of its
// own whose every wait (the connect, the send, each read) is bounded by
// kSeconds. A statement whose link this process cut, or whose thread it
// gave up on, goes on in its session on the server: waiting there for a
// table another workstation holds, it would still run once the table is
// let go, after the program has said it was not saved. KILL CONNECTION ends
// it there. A server that does not answer within the bound is left as it
// is: what its sessions do then is truly unknown.
#include "data/connection.h"

#include <QList>

namespace corvane {

class ServerKill {
public:
    static constexpr int kSeconds = 1;

    // Kills the sessions `ids` (server thread ids; 0 is skipped) on the
    // server of `params`. True when every KILL reached the server (a session
    // already gone counts: it runs nothing); false when the server could not
    // be reached or did not answer within the bound.
    static bool killSessions(const ConnectionParams& params, const QList<qint64>& ids);
};

}  // namespace corvane
