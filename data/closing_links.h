#pragma once
// The connections the program opens while it closes (the close's saves,
// and any worker started meanwhile): every wait on the server is bounded,
// the connect, the send and each read, so that a server that stopped
// answering costs the close no more than these few seconds per connection
// (the close's own bounds are in shell/shutdown.h).
#include "data/connection.h"

namespace corvane {

inline constexpr int kClosingLinkSeconds = 3;

inline ConnectionParams closingParams(ConnectionParams params)
{
    params.connectTimeoutSeconds = qMin(params.connectTimeoutSeconds, kClosingLinkSeconds);
    params.writeTimeoutSeconds = qMin(params.writeTimeoutSeconds, kClosingLinkSeconds);
    params.readTimeoutSeconds = kClosingLinkSeconds;
    params.limitReads = true;
    return params;
}

}  // namespace corvane
