/*
 * Builds the GRANT that lets root log in from every host and runs it over a short-lived connection
 * of the calling thread. The password goes into the SQL text through sqlQuote().
 */
#include "data/private_server_grant.h"

#include "platform/private_db_server.h"
#include "shell/strings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace corvane {

QString privateServerGrantStatement(const QString& password)
{
    return QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO root@\"%\" IDENTIFIED BY ") + sqlQuote(password)
           + QLatin1Char(';');
}

bool grantPrivateServerAccess(const QString& socketPath, const QString& password, QString* error)
{
    // One name per thread: two threads never share a connection.
    const QString name = QStringLiteral("corvane_private_grant_%1")
                             .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
    // Stays false unless the statement itself succeeds; *error is written only on failure.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        PrivateDbServer::configureConnection(db, socketPath);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(privateServerGrantStatement(password));
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of this name alive at this point, so the block above
    // ends first and destroys db and q.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace corvane
