#pragma once
// A loopback port on which nothing listens now, for a server a test starts
// itself (a database server, a child tracker server, gpsd). It is taken
// below the kernel's ephemeral range (32768 and up on Linux), so neither the
// outgoing connections of tests running alongside nor their listeners on
// port 0 can take it between this probe and the server's bind. Two such
// picks can still meet; a caller whose server failed to bind picks again.
// 0 when no port was found.
#include <QString>

namespace corvane::test {

int freeLoopbackPort();

// Whether a server's start error says that its port was taken.
bool portWasTaken(const QString& startError);

}  // namespace corvane::test
