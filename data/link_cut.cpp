/*
 * Lets one thread break database connections that another thread is using. A Hold registers the
 * connection's socket by name and removes it when it goes; cut() sets a lasting flag and shuts
 * down the registered sockets. The mutex covers both the map and the flag.
 */
#include "data/link_cut.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QVariant>

#include <mysql.h>

#include <sys/socket.h>
#include <sys/stat.h>

namespace corvane {

int clientSocket(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return -1;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle's type tells whether the driver is the MySQL one; another driver's handle must
    // not be read as MYSQL*.
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return -1;
    MYSQL* mysql = handle.value<MYSQL*>();
    if (!mysql)
        return -1;
    const my_socket fd = mysql_get_socket(mysql);
    return fd == MARIADB_INVALID_SOCKET ? -1 : int(fd);
}

LinkCut::Hold::Hold(LinkCut* cut, const QSqlDatabase& db) : cut_(cut), name_(db.connectionName())
{
    if (!cut_)
        return;
    const int socket = clientSocket(db);
    // Clearing the pointer keeps the destructor from releasing a name that was never registered.
    if (socket < 0)
        cut_ = nullptr;
    else
        cut_->hold(name_, socket);
}

LinkCut::Hold::~Hold()
{
    if (cut_)
        cut_->release(name_);
}

void LinkCut::hold(const QString& name, int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    const Socket s{fd, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    QMutexLocker lock(&mutex_);
    sockets_[name] = s;
    // Recording and testing under one lock leaves no gap: either cut() finds this entry or the
    // flag is seen here.
    if (cut_)
        shut(s);
}

void LinkCut::shut(const Socket& s)
{
    struct stat st {};
    if (::fstat(s.fd, &st) == 0 && static_cast<unsigned long long>(st.st_dev) == s.device
        && static_cast<unsigned long long>(st.st_ino) == s.inode)
        ::shutdown(s.fd, SHUT_RDWR);
}

void LinkCut::release(const QString& name)
{
    QMutexLocker lock(&mutex_);
    sockets_.erase(name);
}

void LinkCut::cut()
{
    QMutexLocker lock(&mutex_);
    cut_ = true;
    for (const auto& entry : sockets_)
        shut(entry.second);
}

bool LinkCut::isCut() const
{
    QMutexLocker lock(&mutex_);
    return cut_;
}

}  // namespace corvane
