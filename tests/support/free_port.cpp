/*
 * Finds a port by listening on random ones until a bind succeeds, and recognises a taken port by
 * fixed pieces of error text.
 */
#include "tests/support/free_port.h"

#include <QRandomGenerator>
#include <QTcpServer>

namespace corvane::test {

int freeLoopbackPort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The upper bound is exclusive, so the picks run from 20000 to 31999.
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        // Closes when it goes out of scope, which frees the port for the caller.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

bool portWasTaken(const QString& startError)
{
    return startError.contains(QStringLiteral("Address already in use"))
           || startError.contains(QStringLiteral("Bind on TCP/IP port"));
}

}  // namespace corvane::test
