/*
 * Sends one KILL CONNECTION per session id over a short-lived connection, using a copy of the
 * caller's parameters with the timeouts replaced.
 */
#include "data/server_kill.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {
namespace {

// The server's "Unknown thread id": the session has ended already.
constexpr int kUnknownThread = 1094;

}  // namespace

bool ServerKill::killSessions(const ConnectionParams& params, const QList<qint64>& ids)
{
    QList<qint64> live;
    for (qint64 id : ids)
        if (id > 0)
            live << id;
    // With no positive id there is nothing to end, so the answer is true without connecting.
    if (live.isEmpty())
        return true;
    ConnectionParams p = params;
    p.connectTimeoutSeconds = kSeconds;
    p.readTimeoutSeconds = kSeconds;
    p.writeTimeoutSeconds = kSeconds;
    p.limitReads = true;
    const QString name = ConnectionFactory::uniqueName(QStringLiteral("server_kill"));
    bool delivered = true;
    {
        // db and the queries live in this inner block so that no handle is left when
        // closeThreadConnection gets the name.
        QSqlDatabase db = ConnectionFactory(p).openThreadConnection(name);
        if (!db.isOpen())
            return false;
        for (qint64 id : live) {
            QSqlQuery kill(db);
            // A failed KILL does not end the loop; the remaining ids are still tried.
            if (!kill.exec(QStringLiteral("KILL CONNECTION %1").arg(id))
                && kill.lastError().nativeErrorCode().toInt() != kUnknownThread)
                delivered = false;
        }
    }
    ConnectionFactory::closeThreadConnection(name);
    return delivered;
}

}  // namespace corvane
