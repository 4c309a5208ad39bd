#include "data/main_link.h"

#include "data/connection.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <mysql.h>

#include <cerrno>
#include <sys/socket.h>

namespace corvane {

namespace {

QString lockWaitAssignment() { return QStringLiteral("lock_wait_timeout=%1").arg(kMainLockWaitSeconds); }

}  // namespace

bool prepareMainSession(QSqlDatabase& db, QString* error)
{
    return prepareSession(db, error, lockWaitAssignment());
}

bool limitLockWait(QSqlDatabase& db, QString* error, QSqlError* failure)
{
    const QString sql = QStringLiteral("SET SESSION ") + lockWaitAssignment();
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = sql + QStringLiteral(": ") + q.lastError().text();
        if (failure)
            *failure = q.lastError();
        return false;
    }
    return true;
}

bool mainLinkDropped(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return false;
    MYSQL* mysql = handle.value<MYSQL*>();
    if (!mysql)
        return true;
    // The client library closes its socket when it meets a lost link.
    const my_socket fd = mysql_get_socket(mysql);
    if (fd == MARIADB_INVALID_SOCKET)
        return true;
    // Between two statements nothing is due from the server: an end of the
    // stream means it has closed its side. Bytes waiting are a result still
    // being read; they are left to their reader.
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true;
    if (n < 0)
        return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    return false;
}

bool reopenMainLink(QSqlDatabase& db, QString* error)
{
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("no connection");
        return false;
    }
    db.close();
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!prepareMainSession(db, error)) {
        db.close();
        return false;
    }
    return true;
}

}  // namespace corvane
